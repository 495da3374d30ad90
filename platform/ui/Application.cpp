#include "ui/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/Utf8.h"
#include "ui/AlertView.h"
#include "net/Url.h"

namespace ui {

Application& Application::shared() {
    static Application app;
    return app;
}

void Application::reset() {
    cancelAllLocalNotifications();
    delegate_.reset();
    state_ = State::NotRunning;
    badge_ = 0;
    idleTimerDisabled_ = false;
    opened_.clear();
    exitHandler_ = nullptr;
    webAddressHandler_ = nullptr;
    tasks_.clear();
    delivered_.clear();
}

bool Application::launch() {
    auto d = delegate_;
    const bool ok = d ? d->didFinishLaunching() : true;
    state_ = State::Active;
    if (d) d->didBecomeActive();
    return ok;
}

void Application::resignActive() {
    if (state_ != State::Active) return;
    state_ = State::Inactive;
    if (auto d = delegate_) d->willResignActive();
}

void Application::enterBackground() {
    resignActive();
    if (state_ != State::Inactive) return;
    state_ = State::Background;
    if (auto d = delegate_) d->didEnterBackground();
}

void Application::leaveBackground() {
    if (state_ != State::Background) return;
    state_ = State::Inactive;
    if (auto d = delegate_) d->willEnterForeground();
}

void Application::becomeActive() {
    if (state_ != State::Inactive) return;
    state_ = State::Active;
    if (auto d = delegate_) d->didBecomeActive();
}

void Application::enterForeground() {
    if (state_ != State::Background) return;
    leaveBackground();
    becomeActive();
}

void Application::terminate() {
    if (state_ == State::NotRunning) return;
    state_ = State::NotRunning;
    if (auto d = delegate_) d->willTerminate();
}

bool Application::openURLFromOtherApp(const std::string& url, const std::string& sourceApplication,
                                      const foundation::Value& annotation) {
    auto d = delegate_;
    if (!d) return false;
    if (sourceApplication.empty() && annotation.isNil()) return d->openURL(url);
    return d->openURL(url, sourceApplication, annotation);
}

bool Application::supportsOrientation(InterfaceOrientation o) const {
    const unsigned mask = delegate_ ? delegate_->supportedInterfaceOrientations() : MaskAll;
    switch (o) {
    case InterfaceOrientation::Portrait: return mask & MaskPortrait;
    case InterfaceOrientation::PortraitUpsideDown: return mask & MaskPortraitUpsideDown;
    case InterfaceOrientation::LandscapeLeft: return mask & MaskLandscapeLeft;
    case InterfaceOrientation::LandscapeRight: return mask & MaskLandscapeRight;
    }
    return false;
}

void Application::exitProcess(int status) {
    // The rider chose to quit: the app hears that it will terminate, as when
    // its window closes, so that what it could not save yet is written now.
    terminate();
    if (exitHandler_) {
        exitHandler_(status);
        return;
    }
    std::exit(status);
}

namespace {

// The number of a phone-call address ("tel://0000-96000", "tel:110"), or
// nothing for any other address.
std::optional<std::string> dialledNumber(const std::string& url) {
    if (url.size() < 4) return std::nullopt;
    std::string scheme = url.substr(0, 4);
    for (auto& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "tel:") return std::nullopt;
    std::string number = url.substr(4);
    if (number.rfind("//", 0) == 0) number.erase(0, 2);
    return foundation::repairUtf8(number);
}

// A telephone number as people write one: digits, with "+", "-", spaces and
// parentheses between them, and the pauses and keys a dialler takes after
// the number ("," "*" "#"). Anything else after "tel:" is not a number to
// show on the call screen.
bool isTelephoneNumber(const std::string& text) {
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (std::string_view("+- ()*#,").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

}  // namespace

namespace {

// Only an absolute http or https address with a host, and no white space or
// control character in it, may be handed outside the app.
bool mayLeaveTheApp(const std::string& url) {
    if (!net::isWebAddress(url)) return false;
    // A host first: "http:///etc/passwd" names none.
    const char first = url[url.find("://") + 3];
    if (first == '/' || first == '?' || first == '#') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

}  // namespace

bool Application::openURL(const std::string& url) {
    opened_.push_back(url);
    // Nothing can dial here: an alert stands in for the phone's call screen
    // and shows the number the rider would have called.
    if (auto number = dialledNumber(url)) {
        if (!isTelephoneNumber(*number)) return true;
        auto alert = std::make_shared<AlertView>(*number, kNoCallsMessage, std::weak_ptr<AlertViewDelegate>(), "确定");
        alert->show();
        return true;
    }
    // On the phone a web address leaves the app for the web browser.
    if (mayLeaveTheApp(url)) {
        const std::string shown = foundation::urlForLog(url, 256);
        if (auto handler = webAddressHandler_) {
            foundation::log("openURL: handed to the desktop's web browser: " + shown);
            handler(url);
        } else {
            foundation::log("openURL: no desktop here to open " + shown);
        }
    }
    return true;
}

Application::BackgroundTaskId Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    const BackgroundTaskId id = nextTask_++;
    tasks_[id] = std::move(expirationHandler);
    return id;
}

void Application::endBackgroundTask(BackgroundTaskId id) { tasks_.erase(id); }

void Application::expireBackgroundTasks() {
    auto copy = tasks_;
    for (auto& [id, handler] : copy) {
        if (handler) handler();
    }
}

void Application::deliver(LocalNotification n) {
    delivered_.push_back(n);
    if (auto d = delegate_) d->didReceiveLocalNotification(n);
}

void Application::scheduleLocalNotification(LocalNotification n) {
    n.id = nextNotification_++;
    const double wait = n.fireDate ? *n.fireDate - foundation::wallNow() : 0;
    if (wait <= 0) {
        presentLocalNotificationNow(std::move(n));
        return;
    }
    const auto id = n.id;
    auto timer = foundation::dispatchMainAfter(wait, [this, id] {
        auto it = scheduled_.find(id);
        if (it == scheduled_.end()) return;
        auto note = it->second.notification;
        scheduled_.erase(it);
        deliver(std::move(note));
    });
    scheduled_[id] = {std::move(n), timer};
}

void Application::presentLocalNotificationNow(LocalNotification n) {
    if (n.id == 0) n.id = nextNotification_++;
    // The phone hands a notification of a running app to its delegate on the main thread.
    foundation::dispatchMain([this, n = std::move(n)] { deliver(n); });
}

void Application::cancelAllLocalNotifications() {
    for (auto& [id, s] : scheduled_) {
        if (s.timer) s.timer->invalidate();
    }
    scheduled_.clear();
}

std::vector<LocalNotification> Application::scheduledLocalNotifications() const {
    std::vector<LocalNotification> out;
    for (const auto& [id, s] : scheduled_) out.push_back(s.notification);
    return out;
}

}  // namespace ui
