#pragma once

// The application: its delegate and the life-cycle events, open-URL events,
// the icon badge, the screen-dimming switch, background tasks and local
// notifications. The program and the tests send the events through it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "foundation/Value.h"

namespace ui {

struct LocalNotification {
    std::optional<double> fireDate;  // wall-clock seconds; nothing: at once
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    foundation::Value userInfo;
    std::uint64_t id = 0;  // set when scheduled
};

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum OrientationMask : unsigned {
    MaskPortrait = 1 << 1,
    MaskLandscapeLeft = 1 << 3,
    MaskLandscapeRight = 1 << 4,
    MaskPortraitUpsideDown = 1 << 2,
    MaskAll = MaskPortrait | MaskLandscapeLeft | MaskLandscapeRight | MaskPortraitUpsideDown,
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching() { return true; }
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
    virtual bool openURL(const std::string& /*url*/) { return false; }
    virtual bool openURL(const std::string& url, const std::string& /*sourceApplication*/,
                         const foundation::Value& /*annotation*/) {
        return openURL(url);
    }
    virtual void didReceiveLocalNotification(const LocalNotification&) {}
    virtual unsigned supportedInterfaceOrientations() { return MaskAll; }
};

class Application {
public:
    using BackgroundTaskId = std::uint64_t;
    static constexpr BackgroundTaskId kInvalidBackgroundTask = 0;

    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    // ---- Events
    // Where the app stands between its life-cycle events. Each event acts
    // only in the states it names and does nothing in any other, so that an
    // event repeated, or one that comes out of the usual order, never sends
    // the delegate a hook twice or out of turn.
    enum class State { NotRunning, Active, Inactive, Background };
    State state() const { return state_; }
    // Launch: finished launching, then became active.
    bool launch();
    // Off screen, from active or inactive: will resign active (when active),
    // entered background.
    void enterBackground();
    // Back on screen, from the background: will enter foreground, became active.
    void enterForeground();
    // A desktop window comes back on screen and gets the rider's keyboard in
    // two steps, and can lose the keyboard while it stays on screen:
    void resignActive();     // from active: will resign active
    void leaveBackground();  // from the background: will enter foreground, still inactive
    void becomeActive();     // from inactive: became active
    // Unless not running: will terminate.
    void terminate();
    // Another app hands a URL to this one.
    bool openURLFromOtherApp(const std::string& url, const std::string& sourceApplication = {},
                             const foundation::Value& annotation = {});
    bool isActive() const { return state_ == State::Active; }
    // Whether the app may turn to this orientation.
    bool supportsOrientation(InterfaceOrientation o) const;

    // ---- State the app sets
    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n) { badge_ = n; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool on) { idleTimerDisabled_ = on; }
    // The app opens a URL of another app: recorded. A web address (an
    // absolute http or https one with a host, and no white space or control
    // character in it) goes on to the web-address handler: the window installs
    // one that hands it to the desktop's web browser; headless and in tests
    // there is none. A phone call ("tel://NUMBER") cannot be made here: an
    // alert standing in for the call screen shows the number, as written in
    // the address, with kNoCallsMessage; a call address that holds no
    // telephone number (digits with "+", "-", spaces, parentheses, and a
    // dialler's "," "*" "#") shows nothing. Nothing else leaves the app.
    bool openURL(const std::string& url);
    static constexpr const char* kNoCallsMessage = "本机不能拨打电话，请用手机拨打。";
    const std::vector<std::string>& openedURLs() const { return opened_; }
    using WebAddressHandler = std::function<void(const std::string& url)>;
    // An empty handler removes it; reset() does too.
    void setWebAddressHandler(WebAddressHandler handler) { webAddressHandler_ = std::move(handler); }

    // ---- Ending the process
    // Ends the process with this status (the rider chose to quit), after
    // telling the delegate that the app will terminate. A test puts
    // a handler of its own in place of the exit; reset() removes it.
    void exitProcess(int status);
    void setExitHandler(std::function<void(int)> handler) { exitHandler_ = std::move(handler); }

    // ---- Background tasks
    BackgroundTaskId beginBackgroundTask(std::function<void()> expirationHandler);
    void endBackgroundTask(BackgroundTaskId id);
    std::size_t openBackgroundTaskCount() const { return tasks_.size(); }
    // The system's time for background work is up: every open task's handler runs.
    void expireBackgroundTasks();

    // ---- Local notifications
    void scheduleLocalNotification(LocalNotification n);
    void presentLocalNotificationNow(LocalNotification n);
    void cancelAllLocalNotifications();
    std::vector<LocalNotification> scheduledLocalNotifications() const;
    // Every notification delivered so far (what the phone would have shown).
    const std::vector<LocalNotification>& deliveredLocalNotifications() const { return delivered_; }

    // Back to a fresh application (tests).
    void reset();

private:
    void deliver(LocalNotification n);

    std::shared_ptr<ApplicationDelegate> delegate_;
    State state_ = State::NotRunning;
    int badge_ = 0;
    bool idleTimerDisabled_ = false;
    std::vector<std::string> opened_;
    std::map<BackgroundTaskId, std::function<void()>> tasks_;
    BackgroundTaskId nextTask_ = 1;
    struct Scheduled {
        LocalNotification notification;
        std::shared_ptr<foundation::Timer> timer;
    };
    std::map<std::uint64_t, Scheduled> scheduled_;
    std::uint64_t nextNotification_ = 1;
    std::vector<LocalNotification> delivered_;
    std::function<void(int)> exitHandler_;
    WebAddressHandler webAddressHandler_;
};

}  // namespace ui
