/*
 * Runs the arrival reminder. build lays out the kind, distance, bus-number and switch controls.
 * postBtnPressed hides the sheet, records the reminder under "Alert" and starts a Poll whose timer
 * thread sends one request per tick. Replies reach requestFinished, which stops polling once
 * "Alert" is gone and fires through newthread when a reply names a bus. The Poll reaches the sheet
 * only through a weak pointer and the timer reaches the Poll weakly, so neither keeps the other
 * alive.
 */
#include "lines/SXView.h"

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/LineRecords.h"
#include "services/SystemSound.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "shell/ToneTable.h"
#include "ui/Application.h"
#include "ui/ImageView.h"

using foundation::Value;

namespace {

// Action-sheet tags, read back in actionSheetDidDismiss to pick which button receives the chosen
// title.
constexpr int kDistanceSheet = 1;
constexpr int kKindSheet = 2;

const char* const kKinds[] = {"声音", "震动", "声音＋震动", "消息提醒"};
// A title's position in kDistances is the PreStaNum sent to the server: preStaNum("提前二站提醒")
// returns 2.
const char* const kDistances[] = {"本站提醒", "提前一站提醒", "提前二站提醒", "提前三站提醒", "提前四站提醒",
                                  "提前五站提醒"};

}  // namespace

// stopped and timer are read and written under mutex by both the main thread and the poll thread;
// url and sheet are set once, before the timer starts.
struct SXView::Poll {
    std::mutex mutex;
    std::string url;
    // One poll at a time: a tick waits until the one before was answered
    // (or dropped), its reply read included.
    net::ReplyOrder order;
    std::shared_ptr<ThreadTimer> timer;
    // Set by stop() and never cleared, so a stopped Poll sends nothing more; postBtnPressed never
    // makes a second Poll for the same sheet.
    bool stopped = false;
    std::weak_ptr<SXView> sheet;

    // On the poll thread: one request, unless the previous one is still out.
    void tick() {
        std::shared_ptr<net::HttpRequest> r;
        {
            std::lock_guard lock(mutex);
            // Checked under the lock, so once stop() has set stopped no later tick builds a
            // request.
            if (stopped || order.waiting()) return;
            foundation::logURL(url);
            r = net::HttpRequest::make(url);
            r->setTimeout(kPollTimeout);
            // What the reply names, found where it is read.
            r->setRowMaker([](std::optional<Value> reply) {
                Named named;
                if (!reply || !reply->isDictionary()) return named;
                const Value& busID = (*reply)["BusID"];
                if (busID.isNil() || busID.isNull()) return named;
                named.bus = true;
                named.busName = lines::idText((*reply)["BusName"]);
                named.expInfo = lines::idText((*reply)["ExpInfo"]);
                return named;
            });
            // order.track gets only a weak pointer, so a request still out does not keep the sheet
            // alive.
            std::weak_ptr<SXView> weak = sheet;
            order.track(r, weak, &SXView::requestFinished, &SXView::requestFailed);
        }
        // Started after the lock is released, so the mutex is not held while the request begins.
        r->startAsynchronous();
    }

    void stop() {
        std::shared_ptr<ThreadTimer> t;
        {
            std::lock_guard lock(mutex);
            stopped = true;
            // The timer is moved out under the lock and stopped after it is released, so t->stop()
            // never runs while holding the mutex that tick takes. A second stop() finds timer
            // empty and only repeats cancelAll.
            t = std::move(timer);
        }
        if (t) t->stop();
        // Also a reply whose transfer ended and that is still being read.
        order.cancelAll();
    }
};

SXView::SXView(ui::Rect frame) : ui::View(frame) { setTag(kTag); }

SXView::~SXView() {
    // The timer thread can still lock the Poll after the sheet is gone, so the Poll is stopped
    // here.
    if (poll_) poll_->stop();
}

void SXView::show(const std::shared_ptr<SXView>& sheet, ui::View& window) {
    if (!sheet) return;
    // Only a different sheet under kTag is replaced; showing the same sheet again just rebuilds
    // it.
    if (auto earlier = std::dynamic_pointer_cast<SXView>(window.viewWithTag(kTag)); earlier && earlier != sheet) {
        earlier->stop();
        earlier->removeFromSuperview();
    }
    sheet->setTag(kTag);
    sheet->build();
    window.addSubview(sheet);
}

void SXView::build() {
    // Clearing first means a repeated build() rebuilds the controls instead of stacking a second
    // set.
    removeAllSubviews();
    setBackgroundColor(ui::Color::clear());
    auto self = std::static_pointer_cast<SXView>(shared_from_this());
    // The controls act on the sheet without keeping it alive.
    std::weak_ptr<SXView> weak = self;
    // act turns a member function into a control handler; each tap locks the weak pointer and does
    // nothing if the sheet is gone.
    auto act = [weak](void (SXView::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto s = weak.lock()) (s.get()->*method)();
        };
    };

    auto background = std::make_shared<ui::ImageView>(ui::Rect{5, 164, 310, 160});
    background->setImageNamed("tixingbg.png");
    addSubview(background);

    // upper selects the long button images for the top row and the short ones otherwise; a tag of
    // 0 leaves the button untagged.
    auto button = [&](int tag, ui::Rect frame, const std::string& title, bool upper) {
        auto b = std::make_shared<ui::Button>(frame);
        if (tag) b->setTag(tag);
        b->setTitle(title);
        b->setBackgroundImage(upper ? "long-button.png" : "short-button.png", ui::StateNormal);
        b->setBackgroundImage(upper ? "long-button-h.png" : "short-button-h.png", ui::StateHighlighted);
        b->setBackgroundColor(ui::Color::clear());
        b->setFont(ui::Font::system(14));
        addSubview(b);
        return b;
    };
    // The kind starts from the saved settings; the distance always starts at kDistances[0].
    kindButton_ = button(kKindButton, {10, 190, 140, 35}, kindFromSettings(), true);
    kindButton_->addAction(ui::ControlEvent::TouchUpInside, act(&SXView::ActionSheetalterModePressed));
    distanceButton_ = button(kDistanceButton, {170, 190, 140, 35}, kDistances[0], true);
    distanceButton_->addAction(ui::ControlEvent::TouchUpInside, act(&SXView::ActionSheetbuttonPressed));

    busField_ = std::make_shared<ui::TextField>(ui::Rect{10, 230, 300, 35});
    busField_->setTag(kBusField);
    busField_->setPlaceholder("车号");
    busField_->setText("");
    busField_->setFont(ui::Font::system(16));
    busField_->setBackgroundColor(ui::Color::white());
    busField_->setReturnKeyType(ui::ReturnKey::Done);
    busField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    addSubview(busField_);

    switchButton_ = button(kSwitchButton, {10, 275, 140, 35}, "打开", false);
    switchButton_->addAction(ui::ControlEvent::TouchUpInside, act(&SXView::postBtnPressed));
    auto close = button(0, {170, 275, 140, 35}, "取消", false);
    close->addAction(ui::ControlEvent::TouchUpInside, act(&SXView::cancel));
}

// ---- Choosing

std::string SXView::kindFromSettings() {
    // A tone needs isVoiceOP to read "1", but a missing isShockOP counts as vibration on. With
    // isVoiceOP "1" and no isShockOP the kind is 声音＋震动; with both "0" it is 消息提醒.
    const bool tone = lines::idText(PublicMethod::getObjectForKey("isVoiceOP")) == "1";
    const Value shock = PublicMethod::getObjectForKey("isShockOP");
    const bool vibration = shock.isNil() || lines::idText(shock) == "1";
    if (tone && vibration) return "声音＋震动";
    if (tone) return "声音";
    if (vibration) return "震动";
    return "消息提醒";
}

int SXView::preStaNum(const std::string& title) {
    // Only the first five titles are compared, so 提前五站提醒 and any unknown title fall through to 5.
    for (int i = 0; i < 5; ++i) {
        if (title == kDistances[i]) return i;
    }
    return 5;
}

// Before build() the buttons are null, so kind and distance fall back to the settings and
// kDistances[0].
std::string SXView::kind() const { return kindButton_ ? kindButton_->currentTitle() : kindFromSettings(); }
std::string SXView::distance() const { return distanceButton_ ? distanceButton_->currentTitle() : kDistances[0]; }

void SXView::ActionSheetalterModePressed() {
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(std::static_pointer_cast<SXView>(shared_from_this())),
        "取消", "", std::vector<std::string>(std::begin(kKinds), std::end(kKinds)));
    sheet->setTag(kKindSheet);
    sheet->showInView(shared_from_this());
}

void SXView::ActionSheetbuttonPressed() {
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(std::static_pointer_cast<SXView>(shared_from_this())),
        "取消", kDistances[0], std::vector<std::string>(std::begin(kDistances) + 1, std::end(kDistances)));
    sheet->setTag(kDistanceSheet);
    sheet->showInView(shared_from_this());
}

void SXView::actionSheetDidDismiss(ui::ActionSheet& sheet, int index) {
    // Negative indexes, the cancel button and indexes past the titles are ignored; otherwise the
    // title at index goes onto the button named by the sheet's tag.
    if (index < 0 || index == sheet.cancelButtonIndex()) return;
    const auto& titles = sheet.buttonTitles();
    if (std::size_t(index) >= titles.size()) return;
    if (sheet.tag() == kKindSheet && kindButton_) kindButton_->setTitle(titles[std::size_t(index)]);
    if (sheet.tag() == kDistanceSheet && distanceButton_) distanceButton_->setTitle(titles[std::size_t(index)]);
}

bool SXView::tapEnded(ui::Point) {
    // A tap anywhere on the sheet dismisses the bus field's keyboard.
    if (busField_) busField_->resignFirstResponder();
    return true;
}

// ---- Switching on and closing

void SXView::postBtnPressed() {
    if (poll_) return;  // once hidden the sheet is never switched again
    if (busField_) busField_->resignFirstResponder();
    setHidden(true);
    if (switchButton_) switchButton_->setTitle("关闭");
    PublicMethod::setAlertInfo("到站提醒设置成功", *this);
    // "Alert" holds this route and station. The panel's isArriveAlert compares against it, and
    // requestFinished stops the poll once it has been removed.
    PublicMethod::setObject(Value::dictionary({{"RouteID", RouteID}, {"StationID", StationID}}), "Alert");

    // The inputs are fixed now: the hidden sheet cannot be edited any more.
    poll_ = std::make_shared<Poll>();
    poll_->sheet = std::static_pointer_cast<SXView>(shared_from_this());
    // The configured base is followed by the query. With 提前二站提醒 chosen, PreStaNum is 2; an empty
    // bus field sends an empty Busselfid.
    poll_->url = foundation::format("%@RouteID=%@&StationID=%@&PreStaNum=%d&Busselfid=%@",
                                    PublicMethod::getDaoZhanTiXing(), URLEncodedString(RouteID),
                                    URLEncodedString(StationID), preStaNum(distance()),
                                    URLEncodedString(busField_ ? busField_->text() : std::string()));
    // The timer closure holds the Poll weakly, so once the Poll is released its ticks do nothing.
    std::weak_ptr<Poll> weakPoll = poll_;
    auto timer = ThreadTimer::start(
        kPollSeconds,
        [weakPoll] {
            if (auto p = weakPoll.lock()) p->tick();
        },
        "arrival reminder");
    {
        // Stored under the lock because stop() and timer() read it under the same lock.
        std::lock_guard lock(poll_->mutex);
        poll_->timer = timer;
    }
    // The opener redraws its reminder button from "Alert", which is already set.
    if (auto d = delegate) d->arriveAlertChanged();
}

// Closing only hides the sheet; a running poll continues until stop() or a firing ends it.
void SXView::cancel() {
    if (busField_) busField_->resignFirstResponder();
    setHidden(true);
    if (auto d = delegate) d->arriveAlertChanged();
}

void SXView::stop() {
    stopPoll();
    if (audioPlayer && audioPlayer->isPlaying()) audioPlayer->stop();
}

void SXView::stopPoll() {
    if (poll_) poll_->stop();
}

bool SXView::isPolling() const {
    if (!poll_) return false;
    std::lock_guard lock(poll_->mutex);
    // True from postBtnPressed until the first stop(), whatever triggered it.
    return !poll_->stopped;
}

std::shared_ptr<ThreadTimer> SXView::timer() const {
    if (!poll_) return nullptr;
    std::lock_guard lock(poll_->mutex);
    return poll_->timer;
}

void SXView::didMoveToWindow() {
    // No timer keeps a sheet that left the window.
    if (!window()) stopPoll();
}

// ---- The poll's replies

void SXView::requestFinished(net::HttpRequest& request) {
    foundation::log(request.responseForLog());
    // A reply that lands after the poll was stopped is ignored.
    if (!isPolling()) return;
    if (PublicMethod::getObjectForKey("Alert").isNil()) {
        // Ended elsewhere.
        stopPoll();
        return;
    }
    // takeRows yields the Named built by the row maker. If there is none, the default has bus
    // false and the reminder waits for the next tick.
    const Named named = request.takeRows<Named>().value_or(Named{});
    if (!named.bus) return;
    BusName = named.busName;
    ExpInfo = named.expInfo;
    newthread();
}

void SXView::requestFailed(net::HttpRequest& request) {
    foundation::logf("到站提醒请求失败 %@", foundation::urlForLog(request.url()));
}

// ---- Firing

void SXView::newthread() {
    // 消息提醒 sets neither flag, so only the notification is posted.
    const std::string k = kind();
    const bool vibration = k == "声音＋震动" || k == "震动";
    const bool tone = k == "声音＋震动" || k == "声音";
    // Stopped first: the notification's answer may push pages and run the main loop.
    stopPoll();
    // Earlier local notifications are cleared first, so this reminder's is the only one pending.
    ui::Application::shared().cancelAllLocalNotifications();
    createLocalNotificationWithContent(foundation::format("%@%@，请提前做好准备！", RouteName, ExpInfo));
    if (vibration) services::SystemSound::vibrate();
    if (tone) {
        // The own tone plays four times in a row; a system sound once.
        audioPlayer = ToneTable::play(PublicMethod::getObjectForKey("VoiceFile"), 3);
    }
    gomainthread();
}

void SXView::createLocalNotificationWithContent(const std::string& body) {
    ui::LocalNotification n;
    // fireDate is now, so the notification is due at once; userInfo carries the route and station
    // for whoever handles it.
    n.fireDate = foundation::wallNow();
    n.alertBody = body;
    n.alertAction = "打开";
    n.soundName = "default";
    n.userInfo = Value::dictionary({{"RouteID", RouteID}, {"RouteName", RouteName}, {"StationID", StationID}});
    ui::Application::shared().scheduleLocalNotification(std::move(n));
}

void SXView::gomainthread() {
    // Removing "Alert" ends the reminder everywhere: isArriveAlert then returns false, and the
    // poll is stopped again, which only repeats cancelAll.
    PublicMethod::removeObjectForKey("Alert");
    stopPoll();
}
