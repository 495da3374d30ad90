/*
 * The system settings page. It lays out the reminder switches, the tone, refresh and radius
 * pickers, the news-bar switch, an offline-map row and an embedded main-page settings view on one
 * scroll view, and stores each choice at once. Buttons and sheets are told apart by tag and come
 * back through buttonClick or actionSheet. The offline map downloads base.pvf and then jiangsu.pvf
 * into MapData/cn. Progress is kept under "MapData" as a five-item record of current size, stage,
 * percent, fraction and URL. isMapData reads that record together with the folder's entry count to
 * choose which map button shows.
 */
#include "shell/settings.h"

#include <filesystem>
#include <system_error>

#include "foundation/AppFolders.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "services/SystemSound.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodStore.h"
#include "shell/ServerBase.h"
#include "shell/ToneTable.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"

using foundation::Value;
namespace fs = std::filesystem;

namespace {

// The refresh and radius keys are read through getSetData, so their absent defaults of 30 and 1000
// apply.
constexpr char kVoiceOn[] = "isVoiceOP";
constexpr char kShockOn[] = "isShockOP";
constexpr char kVoiceFile[] = "VoiceFile";
constexpr char kRefreshInterval[] = "RefreshInterval";
constexpr char kRadius[] = "set_faiwei";
constexpr char kMapData[] = "MapData";

constexpr char kFirstFile[] = "base.pvf";
constexpr char kSecondFile[] = "jiangsu.pvf";
// The stage texts are stored as item 1 of the map record and shown in the total-size label.
constexpr char kStageFirst[] = "正在下载(1/2)...";
constexpr char kStageSecond[] = "正在下载(2/2)...";

constexpr char kSwitchOn[] = "check_true.png";
constexpr char kSwitchOff[] = "check_false.png";

// Sheet rows map by index to these lists: tapping row 2 of the refresh sheet stores 15.
const std::vector<int> kRefreshChoices = {5, 10, 15, 30};
const std::vector<int> kRadiusChoices = {100, 200, 500, 1000, 1500, 2000, 2500};

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// With {5, 10} and "%d秒", this gives "5秒" and "10秒".
std::vector<std::string> titles(const std::vector<int>& choices, const char* format) {
    std::vector<std::string> out;
    for (int c : choices) out.push_back(foundation::format(format, c));
    return out;
}

// Entries below the folder at any depth; none when it cannot be read.
int countEntries(const std::string& folder) {
    std::error_code ec;
    int n = 0;
    // An open or step error ends the count with what was counted so far. Subfolders and extra
    // files count as well, which matters because isMapData compares the total with 1 and 2.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

}  // namespace

// Points at the process-wide downloader rather than making one; the page keeps only its current
// transfer in sharedDownload.
settings::settings() : sharedDownloadManager(&net::FileDownloader::shared()) {}

std::string settings::firstFileURL() { return ServerBase::mapFiles() + kFirstFile; }

std::string settings::secondFileURL() { return ServerBase::mapFiles() + kSecondFile; }

std::string settings::downloadFolder() {
    return foundation::format("%@/MapData/cn", foundation::AppFolders::library());
}

// ---- Building the page

void settings::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "系统设置");
    const std::string folder = downloadFolder();
    foundation::logf("%@", folder);

    const ui::Rect screen = ui::Screen::main().bounds();
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, screen.height() - 64});
    scrollView->setPagingEnabled(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setScrollsToTop(false);
    scrollView->setBackgroundColor(ui::Color::clear());
    auto self = sharedAs<settings>();
    scrollView->setDelegate(self);
    view()->addSubview(scrollView);

    // Arrival reminder: sound (off unless "1"), tone, vibration (on unless another value).
    addLabel(10, 5, "到站提醒设置", true);
    addDivider(40);
    addLabel(10, 45, "开启声音", false);
    addLabel(10, 75, "到站提醒是否开启声音", false);
    addSwitch(67, kSoundSwitch, PublicMethod::getObjectForKey(kVoiceOn).stringValue() == "1");
    auto tone = addButton({160, 105, 140, 30}, kToneButton);
    tone->setBackgroundColor(ui::Color::clear());
    // indexFor turns any unknown stored text into row 1, so the title is always one of the
    // table's.
    const int toneIndex = ToneTable::indexFor(PublicMethod::getObjectForKey(kVoiceFile));
    tone->setTitle(ToneTable::tones()[std::size_t(toneIndex)].buttonTitle);
    tone->addTarget(self, &settings::ActionSheetbuttonPressed, ui::ControlEvent::TouchUpInside);
    addLabel(10, 135, "开启震动", false);
    addLabel(10, 165, "到站提醒是否开启震动", false);
    const Value shock = PublicMethod::getObjectForKey(kShockOn);
    addSwitch(157, kVibrationSwitch, shock.isNil() || shock.stringValue() == "1");

    // Refresh period.
    addLabel(10, 195, "刷新频率", false);
    addLabel(10, 225, "选择实时自动刷新时间", false);
    std::int64_t interval = PublicMethod::getSetData(kRefreshInterval).intValue();
    // A stored zero is shown as 30 seconds, the same as the absent default.
    if (interval == 0) interval = 30;
    auto refresh = addButton({160, 225, 140, 30}, kRefreshButton);
    refresh->setBackgroundColor(ui::Color::white());
    refresh->setTitle(foundation::format("%i秒", interval));
    refresh->addTarget(self, &settings::ActionSheetbuttonPressed, ui::ControlEvent::TouchUpInside);
    addDivider(265);

    // Nearby search radius.
    addLabel(10, 270, "周边搜索设置", true);
    addDivider(305);
    addLabel(10, 310, "搜索距离", false);
    addLabel(10, 340, "设置周边搜索距离", false);
    auto radius = addButton({160, 340, 140, 30}, kRadiusButton);
    radius->setBackgroundColor(ui::Color::white());
    // No zero check is needed here, because getSetData gives 1000 when the key is absent.
    radius->setTitle(foundation::format("%i米", PublicMethod::getSetData(kRadius).intValue()));
    radius->addTarget(self, &settings::ActionSheetbuttonPressed, ui::ControlEvent::TouchUpInside);

    // Offline map: four buttons in one place, the bar and three labels below.
    const std::pair<int, const char*> mapButtons[] = {
        {kStartButton, "下载离线地图"}, {kPauseButton, "暂停"}, {kResumeButton, "继续下载"}, {kDeleteButton, "清除离线地图"}};
    // All four buttons share one frame. showOnly keeps just one of them visible, and the start
    // button shows until isMapData decides otherwise.
    for (const auto& [tag, title] : mapButtons) {
        auto b = addButton({160, 400, 140, 30}, tag);
        b->setTitle(title);
        b->setHidden(tag != kStartButton);
        b->addTarget(self, &settings::buttonClick, ui::ControlEvent::TouchUpInside);
    }
    progressView = std::make_shared<ui::ProgressView>(ui::Rect{10, 440, 300, 4});
    scrollView->addSubview(progressView);
    auto smallLabel = [this](ui::Rect frame) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setFont(ui::Font::system(10));
        l->setTextColor(ui::Color::gray());
        l->setBackgroundColor(ui::Color::clear());
        scrollView->addSubview(l);
        return l;
    };
    currentSizeLabel = smallLabel({10, 450, 100, 20});
    progressLabel = smallLabel({100, 450, 50, 20});
    totalSizeLabel = smallLabel({200, 450, 100, 20});

    // News bar: the switch stores the choice for the next start.
    addLabel(10, 470, "显示资讯信息", false);
    // The switch reads on when the bar is not hidden, which is the inverse of the stored flag.
    addSwitch(462, kNewsSwitch, !PublicMethod::getHideNewsBar());

    mainPageSetting = std::make_shared<MainViewSettingController>();
    mainPageSetting->view()->setFrame({10, 500, screen.width() - 20, 249});
    scrollView->addSubview(mainPageSetting->view());

    // 799 is the bottom of the main-page settings view (500 plus its 249 height) plus 50 points
    // below it.
    scrollView->setContentSize({scrollView->frame().width(), 799});

    std::error_code ec;
    // The folder is made before isMapData counts it. A failure is only logged; the count then
    // reads 0 and the start button shows.
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) foundation::logf("cannot create %@: %@", folder, ec.message());
    }
    isMapData();
}

std::shared_ptr<ui::Label> settings::addLabel(double x, double y, const std::string& text, bool sectionTitle) {
    auto l = std::make_shared<ui::Label>(ui::Rect{x, y, 215, 30});
    l->setFont(ui::Font::system(14));
    l->setTextAlignment(ui::TextAlignment::Left);
    l->setBackgroundColor(ui::Color::clear());
    l->setNumberOfLines(0);
    l->setTextColor(sectionTitle ? ui::Color::black() : ui::Color::gray());
    l->setText(text);
    scrollView->addSubview(l);
    return l;
}

std::shared_ptr<ui::Button> settings::addButton(ui::Rect frame, int tag) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTag(tag);
    b->setBackgroundImage("btn_bg.png");
    b->setFont(ui::Font::system(14));
    scrollView->addSubview(b);
    return b;
}

// Switches are image buttons: the selected state holds the value, and setSwitch makes the image
// follow it.
void settings::addSwitch(double y, int tag, bool on) {
    auto b = std::make_shared<ui::Button>(ui::Rect{270, y, 40, 40});
    b->setTag(tag);
    setSwitch(*b, on);
    b->addTarget(sharedAs<settings>(), &settings::buttonClick, ui::ControlEvent::TouchUpInside);
    scrollView->addSubview(b);
}

void settings::addDivider(double y) {
    auto line = std::make_shared<ui::ImageView>(ui::Rect{0, y, 320, 1});
    line->setImageNamed("list_line1.png");
    scrollView->addSubview(line);
}

void settings::setSwitch(ui::Button& button, bool on) {
    button.setSelected(on);
    button.setImage(on ? kSwitchOn : kSwitchOff);
}

// ---- Switches, sheets and the tone preview

void settings::buttonClick(ui::Button& sender) {
    switch (sender.tag()) {
    case kSoundSwitch:
    case kVibrationSwitch: {
        // The new state is the opposite of the shown one. It is stored as "1" or "0", which is
        // what viewDidLoad compares against.
        const bool on = !sender.isSelected();
        setSwitch(sender, on);
        const char* key = sender.tag() == kSoundSwitch ? kVoiceOn : kShockOn;
        PublicMethod::setObject(foundation::format("%d", on ? 1 : 0), key);
        break;
    }
    case kNewsSwitch: {
        // Stored only: the running app keeps the bar it started with.
        const bool on = !sender.isSelected();
        setSwitch(sender, on);
        PublicMethod::setHideNewsBar(!on);
        break;
    }
    case kStartButton:
        // A fresh start always begins with base.pvf; the second file is begun from
        // downloadFinished.
        beginDownload(firstFileURL());
        showOnly(kPauseButton);
        break;
    case kPauseButton:
        showOnly(kResumeButton);
        pauseDownload();
        break;
    case kResumeButton:
        showOnly(kPauseButton);
        resumeDownload();
        break;
    case kDeleteButton: removeDownloadFile(); break;
    default: break;
    }
}

// Opens the sheet for the tapped button. The sheet's tag tells actionSheet which list its row
// indices refer to.
void settings::ActionSheetbuttonPressed(ui::Button& sender) {
    std::string title;
    std::vector<std::string> entries;
    int tag = 0;
    switch (sender.tag()) {
    case kRefreshButton:
        tag = kRefreshSheet;
        entries = titles(kRefreshChoices, "%d秒");
        break;
    case kRadiusButton:
        tag = kRadiusSheet;
        entries = titles(kRadiusChoices, "%d米");
        break;
    case kToneButton:
        tag = kToneSheet;
        title = "选择提醒铃声";
        for (const auto& t : ToneTable::tones()) entries.push_back(t.sheetEntry);
        break;
    default: return;
    }
    auto sheet = std::make_shared<ui::ActionSheet>(title, sharedAs<settings>(), "取消", "", entries);
    sheet->setTag(tag);
    sheet->showInView(view());
}

void settings::actionSheet(ui::ActionSheet& sheet, int buttonIndex) {
    // A negative index or cancel changes nothing, and each case also checks the index against its
    // own list.
    if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex()) return;
    const auto i = std::size_t(buttonIndex);
    switch (sheet.tag()) {
    case kRefreshSheet:
        if (i >= kRefreshChoices.size()) return;
        PublicMethod::setSetData(kRefreshInterval, kRefreshChoices[i]);
        if (auto b = scrollView->viewWithTag<ui::Button>(kRefreshButton)) {
            b->setTitle(foundation::format("%d秒", kRefreshChoices[i]));
        }
        break;
    case kRadiusSheet:
        if (i >= kRadiusChoices.size()) return;
        PublicMethod::setSetData(kRadius, kRadiusChoices[i]);
        if (auto b = scrollView->viewWithTag<ui::Button>(kRadiusButton)) {
            b->setTitle(foundation::format("%d米  ", kRadiusChoices[i]));
        }
        break;
    case kToneSheet: {
        if (i >= ToneTable::tones().size()) return;
        // Row 0 stores the empty text, the app's own sound; row 4 stores "sms-received4".
        const std::string value = ToneTable::valueFor(buttonIndex);
        PublicMethod::setObject(value, kVoiceFile);
        if (auto b = scrollView->viewWithTag<ui::Button>(kToneButton)) b->setTitle(ToneTable::tones()[i].buttonTitle);
        // The preview passes the stored text itself, so it plays exactly what a reminder would
        // play.
        previewTone(value);
        break;
    }
    default: break;
    }
}

void settings::loadMusic(const std::string& name, const std::string& type) {
    // The preview repeats the own sound once: the rider hears it twice.
    player_ = ToneTable::makePlayer(name, type, 1);
}

// A new preview replaces player_ in loadMusic, dropping the earlier player, so two previews of the
// own sound do not overlap.
void settings::previewTone(const Value& voiceFile) {
    if (const int sound = ToneTable::systemSoundFor(voiceFile)) {
        services::SystemSound::play(sound);
        return;
    }
    loadMusic(ToneTable::kOwnSoundName, ToneTable::kOwnSoundType);
    player_->play();
}

// ---- Leaving

void settings::viewWillDisappear(bool animated) {
    BasePage::viewWillDisappear(animated);
    // A download runs only while the page is open; its partial file stays,
    // and the row says so: paused, ready to resume.
    if (sharedDownload && sharedDownload->isExecuting()) {
        sharedDownload->stop(true);
        showOnly(kResumeButton);
    }
}

void settings::viewDidClose() {
    // Stops any transfer still running when the page closes, keeping its partial file as the pause
    // does, and drops the preview player.
    if (sharedDownload && sharedDownload->isExecuting()) sharedDownload->stop(true);
    // A preview still playing ends with the page.
    player_.reset();
}

// ---- Offline map

void settings::showOnly(int tag) {
    // Hides every map button except the one with this tag; a tag not found in the view is skipped.
    for (int t : {kStartButton, kPauseButton, kResumeButton, kDeleteButton}) {
        if (auto b = scrollView->viewWithTag(t)) b->setHidden(t != tag);
    }
}

void settings::setProgressHidden(bool hidden) {
    currentSizeLabel->setHidden(hidden);
    progressLabel->setHidden(hidden);
    totalSizeLabel->setHidden(hidden);
    progressView->setHidden(hidden);
}

// Shows items 0 to 3 of the map record: current size, stage or total text, percent and fraction.
// Item 4, the URL, is not shown.
void settings::showRecord(const Value& record) {
    currentSizeLabel->setText(record[0].stringValue());
    totalSizeLabel->setText(record[1].stringValue());
    progressLabel->setText(record[2].stringValue());
    progressView->setProgress(record[3].floatValue());
}

// A record at zero: no size yet, the stage named by which file the URL holds, 0%, fraction 0 and
// the URL.
void settings::storeFreshRecord(const std::string& url) {
    const char* stage = contains(url, kFirstFile) ? kStageFirst : kStageSecond;
    PublicMethod::setSetData(kMapData, Value::array({"", stage, foundation::format("%.0f%%", 0.0f),
                                                     foundation::format("%f", 0.0f), foundation::format("%@", url)}));
}

void settings::beginDownload(const std::string& url) {
    downloadPath = url;
    // The record is there from the start of the file's transfer, so that a
    // file that stops before its first progress report is not taken for a
    // complete one on the next visit. A resume keeps the record it has.
    if (PublicMethod::getSetData(kMapData).isNil()) storeFreshRecord(url);
    std::weak_ptr<net::FileDownloadListener> listener = sharedAs<settings>();
    // The listener is held weakly, so a transfer that outlives the page calls nothing on it.
    sharedDownload = sharedDownloadManager->start(url, downloadFolder(), listener);
}

void settings::pauseDownload() {
    if (sharedDownload) sharedDownload->stop(true);
}

// downloadPath is the file last begun, or the one isMapData chose from what is on disk.
void settings::resumeDownload() { beginDownload(downloadPath); }

void settings::removeDownloadFile() {
    const std::string folder = downloadFolder();
    bool gone = true;
    for (const char* name : {kFirstFile, kSecondFile}) {
        const fs::path file = fs::path(folder) / name;
        std::error_code ec;
        // Checking existence first keeps an already missing file from being treated as a failed
        // remove.
        if (fs::exists(file, ec)) fs::remove(file, ec);
        // A file whose state cannot be read counts as still there.
        if (fs::exists(file, ec) || ec) gone = false;
    }
    if (!gone) {
        // Show what is really left on disk.
        PublicMethod::setAlertInfo("离线地图删除失败", *view());
        isMapData();
        return;
    }
    setProgressHidden(true);
    progressView->setProgress(0);
    PublicMethod::setAlertInfo("离线地图删除成功", *view());
    showOnly(kStartButton);
}

// Two entries and no record means both files are complete, so only delete shows. One or two
// entries with a record means a transfer was cut off: with two, the first file is done and resume
// points at the second; with one, resume points at the first. One entry without a record means the
// first file is complete. Anything else starts over and drops the record.
void settings::isMapData() {
    const Value record = PublicMethod::getSetData(kMapData);
    const bool hasRecord = !record.isNil();
    const int entries = countEntries(downloadFolder());
    if (entries == 2 && !hasRecord) {
        showOnly(kDeleteButton);
        setProgressHidden(true);
        progressView->setProgress(0);
    } else if ((entries == 2 || entries == 1) && hasRecord) {
        downloadPath = entries == 2 ? secondFileURL() : firstFileURL();
        showRecord(record);
        showOnly(kResumeButton);
    } else if (entries == 1) {
        // The first file is complete and the second has not begun.
        progressView->setProgress(0);
        downloadPath = secondFileURL();
        showOnly(kResumeButton);
    } else {
        showOnly(kStartButton);
        PublicMethod::removeObjectForKey(kMapData);
        setProgressHidden(true);
    }
}

void settings::downloadDidReceiveResponse(net::FileDownload&) {
    setProgressHidden(false);
    // During the first file the total label shows the first stage; for the second,
    // downloadFinished has already set it.
    if (contains(downloadPath, kFirstFile)) totalSizeLabel->setText(kStageFirst);
    const Value record = PublicMethod::getSetData(kMapData);
    // A stored record refills the labels, so a resumed transfer shows where it stopped until its
    // first progress report arrives.
    if (!record.isNil()) showRecord(record);
}

void settings::downloadProgress(net::FileDownload&, std::int64_t received, std::int64_t expected) {
    // Without a known length there is no fraction to show.
    if (expected <= 0) return;
    // For 5242880 of 20971520 bytes, the fraction is 0.25, shown as "5.00M/20.00M" and "25%".
    const float fraction = float(received) / float(expected);
    const Value record = PublicMethod::getSetData(kMapData);
    // The shown progress never goes back, also when a resumed transfer counts from zero.
    if (!record.isNil() && fraction < record[3].floatValue()) return;
    const float mega = 1.0f / 1024;
    currentSizeLabel->setText(
        foundation::format("%.2fM/%.2fM", float(received) * mega * mega, float(expected) * mega * mega));
    progressLabel->setText(foundation::format("%.0f%%", fraction * 100));
    progressView->setProgress(fraction);
    // Saved after each report. The total label's stage text is stored as item 1, so the stage
    // carries over from the fresh record.
    PublicMethod::setSetData(kMapData,
                             Value::array({currentSizeLabel->text(), totalSizeLabel->text(), progressLabel->text(),
                                           foundation::format("%f", fraction), foundation::format("%@", downloadPath)}));
}

void settings::downloadFailed(net::FileDownload&, const net::HttpError&) {
    PublicMethod::setAlertInfo("网络连接不畅", *view());
}

void settings::downloadFinished(net::FileDownload& download, bool success, const std::string& path) {
    foundation::logf("FINISHED%d---%@", success ? 1 : 0, path);
    if (!success) {
        // The transfer has ended (a broken connection, an error status, a full
        // disk, or a pause): the row says so, and 继续下载 goes on from the
        // partial file. A transfer already replaced by a newer one has no say.
        if (&download == sharedDownload.get()) showOnly(kResumeButton);
        return;
    }
    // The finished path tells the stage. After base.pvf, the record is dropped and the second
    // transfer begun, and beginDownload then stores a fresh record for it.
    if (contains(path, kFirstFile)) {
        PublicMethod::removeObjectForKey(kMapData);
        beginDownload(secondFileURL());
        totalSizeLabel->setText(kStageSecond);
    } else if (contains(path, kSecondFile)) {
        // After jiangsu.pvf the map is complete: the record is dropped, the row is reset, and only
        // delete shows, as isMapData would for two entries without a record.
        PublicMethod::removeObjectForKey(kMapData);
        setProgressHidden(true);
        currentSizeLabel->setText("0M");
        totalSizeLabel->setText("0M");
        progressLabel->setText("0%");
        // A later start begins again from the first file.
        downloadPath = firstFileURL();
        showOnly(kDeleteButton);
    }
}
