#pragma once

// The app's root object: it starts the app (audio, map kit, the all-routes
// prefetch, the version check, the window with the side-menu container, the
// sharing menu), keeps the latest news for the news bar, answers the
// platform's life-cycle events and the arrival-reminder notification, and
// makes the home page the container's content (toFirst).

#include <cstdint>
#include <memory>

#include "foundation/Value.h"
#include "mapkit/MBEngine.h"
#include "mapkit/MBNaviSession.h"
#include "net/HttpRequest.h"
#include "shell/AppSideMenu.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/SideMenuContainer.h"
#include "ui/Window.h"

class AppDelegate : public ui::ApplicationDelegate,
                    public ui::SideMenuDelegate,
                    public ui::AlertViewDelegate,
                    public mapkit::MBEngineDelegate,
                    public mapkit::MBNaviSessionDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // The running app's delegate (the application's delegate), or nullptr.
    static std::shared_ptr<AppDelegate> shared();
    // Posted on the default notification centre (main thread) once a new
    // route list has been stored under "allBusInfo".
    static constexpr const char* kRouteListStored = "RouteListStored";

    ~AppDelegate() override;

    // ---- Held for the whole run
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<AppSideMenu> sideMenu;
    std::shared_ptr<net::HttpRequest> formRequest;
    // The latest news items (at most 5) and the one the news bar shows.
    foundation::Value aryLastNews = foundation::Value::array();
    std::int64_t currentNewsIndex = 0;
    bool isHideNewsBar = false;

    // A new home page becomes the container's content.
    void toFirst();
    // Does nothing: "home" is the root of the current stack.
    void goHome() {}

    // ---- Platform events
    bool didFinishLaunching() override;
    void didBecomeActive() override;
    void didEnterBackground() override;
    void willTerminate() override;
    bool openURL(const std::string& url) override;
    bool openURL(const std::string& url, const std::string& sourceApplication,
                 const foundation::Value& annotation) override;
    void didReceiveLocalNotification(const ui::LocalNotification& notification) override;
    unsigned supportedInterfaceOrientations() override { return ui::MaskPortrait; }
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;
    void willShowMenu(ui::SideMenuContainer&, ui::ViewController& menu) override;
    void didShowMenu(ui::SideMenuContainer&, ui::ViewController& menu) override;
    void willHideMenu(ui::SideMenuContainer&, ui::ViewController& menu) override;
    void didHideMenu(ui::SideMenuContainer&, ui::ViewController& menu) override;
    void engineDidBecomeReady() override;
    void naviSessionExpandViewShow() override;

    // ---- Request callbacks (main thread)
    void BusrequestFinished(net::HttpRequest& request);
    void BusrequestFailed(net::HttpRequest& request);
    void checkVersionFinished(net::HttpRequest& request);
    void checkVersionFailed(net::HttpRequest& request);
    void getNewsListFinished(net::HttpRequest& request);
    void getNewsListFailed(net::HttpRequest& request);

    // Keeps the list of accounts that the sharing menu reports.
    void userInfoUpdateHandler(const foundation::Value& userInfo);

private:
    // The version reply as read where it is read.
    struct VersionReply {
        bool read = false;     // the reply is a JSON text
        bool current = false;  // its "EditionNum" is this version
        foundation::Value info;  // the reply, of another version
    };
    void getPrivateDocsDir();
    void initShare();
    // On their own threads: start one request each, then end.
    void jianCeBanBen();
    void getNewsList();
};
