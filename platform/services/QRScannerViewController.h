#pragma once

// The QR-code scanner, presented modally over the page that opened it. Here
// the camera is a picture handed in (a file dropped on the window or named by
// the program's script): the scanner reads it with the QR-code reader; a
// picture without a readable code leaves the scanner open, as a camera keeps
// looking, with a short hint. A read code plays the success sound and is
// handed to the delegate once, on the main run loop; "取消" reports a cancel.
// The delegate dismisses the scanner in both cases.

#include <memory>
#include <string>

#include "foundation/Timer.h"
#include "services/AudioPlayer.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

namespace services {

class QRScannerViewController;

class QRScannerDelegate {
public:
    virtual ~QRScannerDelegate() = default;
    virtual void qrScannerDidRead(QRScannerViewController& scanner, const std::string& text) = 0;
    virtual void qrScannerDidCancel(QRScannerViewController& scanner) = 0;
};

struct QRScannerSettings {
    bool showsCancelButton = true;
    bool oneDimensionalMode = false;
    bool qrReaderOnly = true;
    std::string successSoundURL;  // a file URL of the sound played on a read code
};

class QRScannerViewController : public ui::ViewController {
public:
    static constexpr const char* kPrompt = "请将二维码置于矩形取景器内扫描.";
    static constexpr const char* kNoCodeHint = "未找到二维码，请换一张图片再试";
    static constexpr double kHintSeconds = 2.0;

    QRScannerViewController(QRScannerSettings settings, std::weak_ptr<QRScannerDelegate> delegate);
    ~QRScannerViewController() override;

    const QRScannerSettings& settings() const { return settings_; }
    // The viewfinder, in the scanner's view.
    ui::Rect viewfinder() const;

    // The camera sees a picture (PNG or JPEG bytes) or the picture of a file.
    // True when a code was read (the delegate hears of it).
    bool takePicture(const std::string& bytes);
    bool takePictureFile(const std::string& path);
    // The hint shown while a picture had no readable code ("" when none shows).
    std::string hint() const;
    void cancel();

    // The scanner on screen now, or nullptr.
    static std::shared_ptr<QRScannerViewController> active();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidClose() override;

private:
    void showHint();

    QRScannerSettings settings_;
    std::weak_ptr<QRScannerDelegate> delegate_;
    std::shared_ptr<ui::Label> prompt_, hint_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<foundation::Timer> hintTimer_;
    std::unique_ptr<AudioPlayer> sound_;
    bool done_ = false;
};

}  // namespace services
