#pragma once

// The settings page: how an arrival reminder alerts (sound, vibration, tone),
// how often the real-time pages refresh, how far the nearby search reaches,
// whether the news bar shows from the next start, the start-page choice, and
// the offline-map row that downloads "base.pvf" and then "jiangsu.pvf" into
// Library/MapData/cn. Every tap stores at once.
//
// The offline-map row shows exactly one of its four buttons: start (Empty),
// pause (Running), resume (Paused) or delete (Complete). Its progress survives
// leaving the page and restarts through the partial file and the record under
// "MapData" (five texts: size, stage, percent, fraction, target URL), which
// exists from the start of a file's transfer until the file is complete.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "net/FileDownload.h"
#include "services/AudioPlayer.h"
#include "shell/BasePage.h"
#include "shell/MainViewSettingController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"

class settings : public BasePage,
                 public ui::ScrollViewDelegate,
                 public ui::ActionSheetDelegate,
                 public net::FileDownloadListener {
public:
    // Tags of the page's controls.
    enum Tag {
        kSoundSwitch = 111,
        kToneButton = 112,
        kRefreshButton = 127,
        kRadiusButton = 128,
        kVibrationSwitch = 211,
        kStartButton = 322,
        kPauseButton = 323,
        kResumeButton = 324,
        kDeleteButton = 325,
        kNewsSwitch = 326,
    };
    // Tags of the action sheets.
    enum SheetTag { kToneSheet = 1120, kRefreshSheet = 1270, kRadiusSheet = 1280 };

    settings();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidClose() override;

    // The switches and the offline-map buttons.
    void buttonClick(ui::Button& sender);
    // The tone, refresh and radius buttons: opens the matching sheet.
    void ActionSheetbuttonPressed(ui::Button& sender);
    // A sheet's button was chosen: stores the choice (cancel stores nothing).
    void actionSheet(ui::ActionSheet& sheet, int buttonIndex);
    void actionSheetClickedButton(ui::ActionSheet& sheet, int index) override { actionSheet(sheet, index); }
    // The preview player for the app's own sound file of that name and type.
    void loadMusic(const std::string& name, const std::string& type);
    void goBackBtnPressed() { goBack(); }

    // ---- Offline map
    // The URL of "base.pvf" or "jiangsu.pvf" on the offline-map host.
    static std::string firstFileURL();
    static std::string secondFileURL();
    // Library/MapData/cn.
    static std::string downloadFolder();

    void beginDownload(const std::string& url);
    void pauseDownload();
    void resumeDownload();
    void removeDownloadFile();
    // Rebuilds the row from the folder's entries and the stored record.
    void isMapData();

    void downloadDidReceiveResponse(net::FileDownload&) override;
    void downloadProgress(net::FileDownload&, std::int64_t received, std::int64_t expected) override;
    void downloadFailed(net::FileDownload&, const net::HttpError&) override;
    void downloadFinished(net::FileDownload&, bool success, const std::string& path) override;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<MainViewSettingController> mainPageSetting;
    std::shared_ptr<ui::ProgressView> progressView;
    std::shared_ptr<ui::Label> currentSizeLabel;
    std::shared_ptr<ui::Label> progressLabel;
    std::shared_ptr<ui::Label> totalSizeLabel;
    std::string downloadPath;
    net::FileDownloader* sharedDownloadManager = nullptr;
    std::shared_ptr<net::FileDownload> sharedDownload;

    // The tone preview's player of the own sound (the last one made).
    std::shared_ptr<services::AudioPlayer> player() const { return player_; }

private:
    std::shared_ptr<ui::Label> addLabel(double x, double y, const std::string& text, bool sectionTitle);
    std::shared_ptr<ui::Button> addButton(ui::Rect frame, int tag);
    void addSwitch(double y, int tag, bool on);
    void addDivider(double y);
    void setSwitch(ui::Button& button, bool on);
    void previewTone(const foundation::Value& voiceFile);

    // Shows the one button of a state and hides the other three.
    void showOnly(int tag);
    void setProgressHidden(bool hidden);
    // The labels and bar as a record stores them.
    void showRecord(const foundation::Value& record);
    // A record for a file whose transfer begins now: nothing received yet.
    void storeFreshRecord(const std::string& url);

    std::shared_ptr<services::AudioPlayer> player_;
};
