#include "ui/Application.h"

#include <cstdlib>

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"

namespace ui {

Application& Application::shared() {
    static Application app;
    return app;
}

void Application::reset() {
    cancelAllLocalNotifications();
    delegate_.reset();
    active_ = false;
    badge_ = 0;
    idleTimerDisabled_ = false;
    opened_.clear();
    exitHandler_ = nullptr;
    tasks_.clear();
    delivered_.clear();
}

bool Application::launch() {
    auto d = delegate_;
    const bool ok = d ? d->didFinishLaunching() : true;
    active_ = true;
    if (d) d->didBecomeActive();
    return ok;
}

void Application::enterBackground() {
    auto d = delegate_;
    if (d) d->willResignActive();
    active_ = false;
    if (d) d->didEnterBackground();
}

void Application::enterForeground() {
    auto d = delegate_;
    if (d) d->willEnterForeground();
    active_ = true;
    if (d) d->didBecomeActive();
}

void Application::terminate() {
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
    if (exitHandler_) {
        exitHandler_(status);
        return;
    }
    std::exit(status);
}

bool Application::openURL(const std::string& url) {
    opened_.push_back(url);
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
