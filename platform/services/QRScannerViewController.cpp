/*
 * Drives the modal QR scanner: builds a dark view with a framed viewfinder, a prompt, an optional
 * cancel button and a hidden hint label, then treats each picture handed in as what the camera
 * sees. A miss shows the hint for kHintSeconds and leaves the scanner open. A read plays the
 * success sound and tells the delegate on the main run loop. The done_ flag is set by a read, a
 * cancel or the view closing; after that, pictures and cancels are ignored, so the delegate hears
 * at most one outcome. The scanner on screen is tracked through a weak static, so active() never
 * keeps it alive.
 */
#include "services/QRScannerViewController.h"

#include <fstream>
#include <sstream>

#include "foundation/Dispatch.h"
#include "services/QRDecoder.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"

namespace services {

namespace {

// Weak and set in viewWillAppear, so once nothing else holds a dismissed scanner, active() returns
// nullptr.
std::weak_ptr<QRScannerViewController>& activeScanner() {
    static std::weak_ptr<QRScannerViewController> s;
    return s;
}

// viewfinder() centres the square horizontally: on a 320-wide screen, x = (320 - 220) / 2 = 50.
constexpr double kFinderSide = 220;
constexpr double kFinderTop = 120;

// "file:///x/beep-beep.caf" -> {"beep-beep", "caf"}
std::pair<std::string, std::string> soundOf(const std::string& url) {
    // Keeps what follows the last slash (the whole text when there is none), then splits at the
    // last dot; a name without a dot gets an empty type.
    std::string file = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
    const auto dot = file.find_last_of('.');
    if (dot == std::string::npos) return {file, ""};
    return {file.substr(0, dot), file.substr(dot + 1)};
}

}  // namespace

QRScannerViewController::QRScannerViewController(QRScannerSettings settings, std::weak_ptr<QRScannerDelegate> delegate)
    : settings_(std::move(settings)), delegate_(std::move(delegate)) {
    const auto [name, type] = soundOf(settings_.successSoundURL);
    // A URL that is empty or ends in a slash gives an empty name, so no player is made and a read
    // plays nothing.
    if (!name.empty()) sound_ = std::make_unique<AudioPlayer>(name, type);
}

QRScannerViewController::~QRScannerViewController() {
    // Stops a pending hint timer from firing after the scanner is gone.
    if (hintTimer_) hintTimer_->invalidate();
}

ui::Rect QRScannerViewController::viewfinder() const {
    return {(ui::Screen::main().bounds().width() - kFinderSide) / 2, kFinderTop, kFinderSide, kFinderSide};
}

void QRScannerViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::white(0.1));
    setView(root);
    const ui::Rect finder = viewfinder();
    auto frame = std::make_shared<ui::View>(finder);
    frame->setBackgroundColor(ui::Color::white(0.25));
    frame->mutableLayer().borderColor = ui::Color::rgb255(60, 200, 90);
    frame->mutableLayer().borderWidth = 2;
    root->addSubview(frame);

    prompt_ = std::make_shared<ui::Label>(ui::Rect{0, finder.y() - 40, root->frame().width(), 30});
    prompt_->setText(kPrompt);
    prompt_->setFont(ui::Font::system(18));
    prompt_->setTextColor(ui::Color::white());
    prompt_->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(prompt_);

    cancelButton_ = std::make_shared<ui::Button>(
        ui::Rect{(root->frame().width() - 100) / 2, finder.y() + finder.height() + 20, 100, 50});
    cancelButton_->setTitle("取消");
    cancelButton_->setTitleColor(ui::Color::white());
    cancelButton_->setBackgroundImage("btn_bg.png");
    cancelButton_->setHidden(!settings_.showsCancelButton);
    // The action captures a weak pointer, because a strong one held by the button, which the view
    // holds, would keep the scanner alive.
    std::weak_ptr<QRScannerViewController> weak = sharedAs<QRScannerViewController>();
    cancelButton_->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->cancel();
    });
    root->addSubview(cancelButton_);

    // Sits 84 below the viewfinder, under the cancel button's 20 + 50, and wraps onto as many
    // lines as needed.
    hint_ = std::make_shared<ui::Label>(ui::Rect{20, finder.y() + finder.height() + 84, root->frame().width() - 40, 40});
    hint_->setFont(ui::Font::system(15));
    hint_->setTextColor(ui::Color::rgb255(255, 210, 80));
    hint_->setTextAlignment(ui::TextAlignment::Center);
    hint_->setNumberOfLines(0);
    hint_->setHidden(true);
    root->addSubview(hint_);
}

void QRScannerViewController::viewWillAppear(bool) {
    // The newest scanner to appear becomes active(), replacing any earlier one.
    activeScanner() = sharedAs<QRScannerViewController>();
}

void QRScannerViewController::viewDidClose() {
    done_ = true;
    if (hintTimer_) hintTimer_->invalidate();
    // Cleared only when it is this scanner, so closing an older scanner does not hide a newer
    // active one.
    if (activeScanner().lock().get() == this) activeScanner().reset();
}

std::shared_ptr<QRScannerViewController> QRScannerViewController::active() { return activeScanner().lock(); }

bool QRScannerViewController::takePicture(const std::string& bytes) {
    if (done_) return false;
    const QRReadResult read = readQRCode(bytes);
    // NotAPicture and NoCode show the same hint, and the scanner stays open for another picture.
    if (read.status != QRReadResult::Status::Read) {
        showHint();
        return false;
    }
    // Set before anything else, so a second picture that arrives before the delegate runs is
    // refused.
    done_ = true;
    if (hint_) hint_->setHidden(true);
    if (sound_) sound_->play();
    std::weak_ptr<QRScannerViewController> weak = sharedAs<QRScannerViewController>();
    const std::string text = read.text;
    // The delegate is told later on the main run loop, never inside takePicture; if the scanner or
    // delegate is gone by then, nothing is reported even though true was returned.
    foundation::dispatchMain([weak, text] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->qrScannerDidRead(*self, text);
    });
    return true;
}

bool QRScannerViewController::takePictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    // A file that cannot be opened becomes empty bytes, which readQRCode reports as not a picture,
    // so it shows the hint.
    return takePicture(in ? bytes.str() : std::string());
}

void QRScannerViewController::showHint() {
    // loadView creates hint_, and view() is called before hint_ is used.
    view();
    hint_->setText(kNoCodeHint);
    hint_->setHidden(false);
    // A new miss restarts the timer, so the hint stays the full kHintSeconds after the latest
    // miss.
    if (hintTimer_) hintTimer_->invalidate();
    std::weak_ptr<ui::Label> weak = hint_;
    hintTimer_ = foundation::dispatchMainAfter(kHintSeconds, [weak] {
        if (auto h = weak.lock()) h->setHidden(true);
    });
}

std::string QRScannerViewController::hint() const {
    // Empty both when no hint was ever shown and after the timer or a read has hidden it.
    return hint_ && !hint_->isHidden() ? hint_->text() : std::string();
}

void QRScannerViewController::cancel() {
    // Does nothing after a read, a close or an earlier cancel.
    if (done_) return;
    done_ = true;
    if (auto d = delegate_.lock()) d->qrScannerDidCancel(*this);
}

}  // namespace services
