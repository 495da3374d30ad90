/*
 * Implements the app delegate. At launch it sets up audio, the map engine, sharing and a window
 * whose root is a side-menu container. It also starts background requests for the route list, the
 * version check and the news list. Each request sets a row maker that turns the reply into one
 * value, which its finish handler reads back with takeRows of the same type. Callbacks reach the
 * delegate through weakCallback, and detached threads also hold it weakly, so neither keeps it
 * alive. Alerts, local notifications, URLs, side-menu events and sharing logins are handled here
 * too.
 */
#include "shell/AppDelegate.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/AppFolders.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Thread.h"
#include "foundation/TypeName.h"
#include "foundation/UserDefaults.h"
#include "info/HomeAdvertiseViewController.h"
#include "lines/EachBusListPage.h"
#include "lines/SXView.h"
#include "mapkit/MBExpandView.h"
#include "mapkit/MBMapView.h"
#include "net/Json.h"
#include "services/AudioSession.h"
#include "services/ImageLoader.h"
#include "services/SharingMenu.h"
#include "shell/AppConfig.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "shell/RightMenuViewController.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using foundation::Value;

namespace {

// Every request callback holds the delegate weakly, as a request's delegate does.
template <class F>
net::HttpRequest::Callback weakCallback(const std::shared_ptr<AppDelegate>& self, F method) {
    // A pending request must not keep the delegate alive. Once the delegate is gone, the callback
    // does nothing.
    std::weak_ptr<AppDelegate> weak = self;
    return [weak, method](net::HttpRequest& r) {
        // Calls the member function through its pointer on the locked delegate.
        if (auto s = weak.lock()) ((*s).*method)(r);
    };
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    // Null when the application's delegate is not an AppDelegate.
    return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
}

AppDelegate::~AppDelegate() {
    // Callbacks are cleared first, so whatever cancel reports reaches no handler of an object
    // being destroyed.
    if (formRequest) {
        formRequest->clearCallbacks();
        formRequest->cancel();
    }
}

bool AppDelegate::didFinishLaunching() {
    // shared_from_this needs the delegate to be owned by a shared_ptr already.
    auto self = shared_from_this();
    auto& app = ui::Application::shared();
    // Pictures in web pages come through the image loader, with its cache and limits.
    services::ImageLoader::serveWebPages();
    // 1. The screen never dims while the app runs.
    app.setIdleTimerDisabled(true);
    // 2. Sound plays mixed with other apps' sound; errors do not matter here.
    auto& audio = services::AudioSession::shared();
    audio.setCategory("playback");
    audio.setMode("");
    audio.setMixWithOthers(true);
    audio.setActive(true);
    // 3, 4. The map kit engine and its user-data folder.
    mapkit::MBEngine::sharedEngine().setDelegate(std::static_pointer_cast<mapkit::MBEngineDelegate>(self));
    // Creates the user-data folder; a failure is kept in ec and ignored.
    getPrivateDocsDir();
    // 5, 6, 7.
    app.setApplicationIconBadgeNumber(0);
    PublicMethod::setObject(Value(), "Alert");
    isHideNewsBar = PublicMethod::getHideNewsBar();
    // 8. All routes, for the line suggestions.
    const std::string url =
        foundation::format("%@BusService/Require_AllRouteData/?TimeStamp=123", AppConfig::current().mainBase);
    foundation::logURL(url);
    formRequest = net::HttpRequest::make(url);
    formRequest->setTimeout(60);
    // Whether the reply holds something, found where it is read; its text is
    // what is kept.
    formRequest->setRowMaker([](std::optional<Value> reply) { return reply && reply->count() != 0; });
    formRequest->setOnFinish(weakCallback(self, &AppDelegate::BusrequestFinished));
    formRequest->setOnFailure(weakCallback(self, &AppDelegate::BusrequestFailed));
    formRequest->startAsynchronous();
    // 9. The version check, from a thread of its own.
    std::weak_ptr<AppDelegate> weak = self;
    foundation::Thread::detach(
        [weak] {
            // The thread only starts the request; its reply arrives later through the weak
            // callbacks.
            if (auto s = weak.lock()) s->jianCeBanBen();
        },
        "version check");
    // 10, 11.
    aryLastNews = Value::array();
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    // 12, 13, 14. The start page in the container, with the right-hand menu.
    auto start = std::make_shared<HomeAdvertiseViewController>();
    start->setIsStartAD(true);
    auto startStack = ui::NavigationController::make(start);
    auto rightMenu = std::make_shared<RightMenuViewController>();
    // No left menu, only the right one.
    sideMenu = std::make_shared<AppSideMenu>(startStack, nullptr, rightMenu);
    sideMenu->setBackgroundImageNamed("iconleftmenubg");
    sideMenu->setMenuPreferredStatusBarStyle(1);
    sideMenu->setDelegate(std::static_pointer_cast<ui::SideMenuDelegate>(self));
    ui::SideMenuContainer::ContentShadow shadow;
    shadow.color = ui::Color::black();
    shadow.offset = {0, 0};
    shadow.opacity = 0.6;
    shadow.radius = 12;
    shadow.enabled = true;
    sideMenu->setContentViewShadow(shadow);
    // 15.
    window->setRootViewController(sideMenu);
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    // 16, 17.
    initShare();
    foundation::logf("engineVersion:%@", mapkit::MBEngine::sharedEngine().version());
    return true;
}

void AppDelegate::getPrivateDocsDir() {
    std::error_code ec;
    std::filesystem::create_directories(mapkit::MBEngine::userDataFolder(), ec);
}

void AppDelegate::initShare() {
    // The key comes from the configuration and is never logged.
    services::SharingMenu::shared().registerApp(
        AppConfig::current().shareKey, {services::SharePlatform::QQ, services::SharePlatform::Renren,
                                        services::SharePlatform::WeChat, services::SharePlatform::Yixin});
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    foundation::NotificationCenter::defaultCenter().addObserver(
        services::SharingMenu::kUserInfoUpdatedNotification, shared_from_this(),
        [weak](const foundation::Notification& n) {
            if (auto s = weak.lock()) s->userInfoUpdateHandler(n.userInfo);
        });
}

void AppDelegate::engineDidBecomeReady() {
    // The same root again: nothing changes on screen.
    window->setRootViewController(sideMenu);
    { auto unused = std::make_shared<mapkit::MBMapView>(ui::Rect{0, 0, 10, 10}); }
    auto& session = mapkit::MBNaviSession::sharedInstance();
    session.setParams(mapkit::MBNaviSessionParams::defaultParams());
    session.setDelegate(std::static_pointer_cast<mapkit::MBNaviSessionDelegate>(shared_from_this()));
}

void AppDelegate::naviSessionExpandViewShow() {
    mapkit::MBExpandView::setEnable(true);
    mapkit::MBExpandView::setViewWidth(320, 200);
}

void AppDelegate::BusrequestFinished(net::HttpRequest& request) {
    foundation::log(request.responseForLog());
    // The raw text is kept, and only when the reply holds something: a
    // failed or empty reply leaves the routes of an earlier launch in place.
    if (!request.takeRows<bool>().value_or(false)) return;
    PublicMethod::setObject(request.takeResponseText(), "allBusInfo");
    // Posted after storing, so observers read the new text.
    foundation::NotificationCenter::defaultCenter().post(kRouteListStored);
}

void AppDelegate::BusrequestFailed(net::HttpRequest&) {}

void AppDelegate::jianCeBanBen() {
    const auto config = AppConfig::current();
    const std::string url =
        foundation::format("%@Edition=%@&CityCode=%@", PublicMethod::getbanbengengxin(), config.version, config.cityCode);
    foundation::logURL(url);
    auto request = net::HttpRequest::make(url);
    request->setTimeout(10);
    // The reply is read, and its edition compared, where it is read.
    request->setRowMaker([version = config.version](std::optional<Value> reply) {
        VersionReply read;
        if (!reply) return read;
        // Compared as text. Any EditionNum whose text differs from the configured version counts
        // as not current.
        read.current = (*reply)["EditionNum"].description() == version;
        // The whole reply is kept only when the edition differs, for the "版本信息" entry.
        if (!read.current) read.info = std::move(*reply);
        read.read = true;
        return read;
    });
    auto self = shared_from_this();
    request->setOnFinish(weakCallback(self, &AppDelegate::checkVersionFinished));
    request->setOnFailure(weakCallback(self, &AppDelegate::checkVersionFailed));
    request->startAsynchronous();
}

void AppDelegate::checkVersionFinished(net::HttpRequest& request) {
    VersionReply reply = request.takeRows<VersionReply>().value_or(VersionReply{});
    // With no readable reply nothing is stored, and values from an earlier check stay.
    if (!reply.read) return;
    if (reply.current) {
        PublicMethod::setObject("YES", "版本");
    } else {
        PublicMethod::setObject("NO", "版本");
        PublicMethod::setObject(std::move(reply.info), "版本信息");
    }
}

void AppDelegate::checkVersionFailed(net::HttpRequest&) {}

void AppDelegate::didBecomeActive() {
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    foundation::Thread::detach(
        [weak] {
            // The news list is fetched again on each activation.
            if (auto s = weak.lock()) s->getNewsList();
        },
        "news refresh");
}

void AppDelegate::getNewsList() {
    auto request = net::HttpRequest::make(PublicMethod::getNewsPageUrl(1));
    request->setTimeout(60);
    // The first five records; an element that is no record is no news.
    request->setRowMaker([](std::optional<Value> reply) {
        // A reply that is not an array gives no news; otherwise at most five records are kept.
        return reply && reply->isArray() ? net::records(std::move(*reply), 5) : Value::Array{};
    });
    auto self = shared_from_this();
    request->setOnFinish(weakCallback(self, &AppDelegate::getNewsListFinished));
    request->setOnFailure(weakCallback(self, &AppDelegate::getNewsListFailed));
    request->startAsynchronous();
}

void AppDelegate::getNewsListFinished(net::HttpRequest& request) {
    foundation::log(request.responseForLog());
    // The index restarts because the list behind it is replaced.
    currentNewsIndex = 0;
    // A finished request with no rows empties the list. A failed request, by contrast, leaves the
    // earlier list.
    aryLastNews = Value(request.takeRows<Value::Array>().value_or(Value::Array{}));
}

void AppDelegate::getNewsListFailed(net::HttpRequest& request) {
    foundation::logf("getNewsListFailed==%@", foundation::urlForLog(request.url()));
}

void AppDelegate::didEnterBackground() {
    // A change the store could not write (a full disk) is tried again here:
    // the app may not come back.
    foundation::UserDefaults::standard()->synchronize();
    // The app does no background work: the task it asks for ends at once.
    auto task = std::make_shared<ui::Application::BackgroundTaskId>(ui::Application::kInvalidBackgroundTask);
    auto end = [task] {
        if (*task != ui::Application::kInvalidBackgroundTask) {
            ui::Application::shared().endBackgroundTask(*task);
            *task = ui::Application::kInvalidBackgroundTask;
        }
    };
    *task = ui::Application::shared().beginBackgroundTask([end] { foundation::dispatchMain(end); });
    // Ends the task at once from a helper thread, by way of the main thread like the expiry
    // handler.
    foundation::Thread::detach([end] { foundation::dispatchMain(end); }, "background end");
}

void AppDelegate::willTerminate() { foundation::UserDefaults::standard()->synchronize(); }

bool AppDelegate::openURL(const std::string& url) { return services::SharingMenu::shared().handleOpenURL(url); }

bool AppDelegate::openURL(const std::string& url, const std::string& sourceApplication, const Value& annotation) {
    return services::SharingMenu::shared().handleOpenURL(url, sourceApplication, annotation);
}

void AppDelegate::didReceiveLocalNotification(const ui::LocalNotification& notification) {
    auto alert = std::make_shared<ui::AlertView>("到站提醒", notification.alertBody,
                                                 std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                                 "确定");
    alert->show();
    // When the content is not a navigation controller, only the alert is shown.
    auto nav = sideMenu ? std::dynamic_pointer_cast<ui::NavigationController>(sideMenu->contentViewController())
                        : nullptr;
    if (!nav) return;
    auto top = nav->topViewController();
    // A line detail on top, of any line, gets nothing pushed.
    if (std::dynamic_pointer_cast<EachBusListPage>(top)) return;
    const Value& info = notification.userInfo;
    auto page = std::make_shared<EachBusListPage>();
    page->setShowTitle("");
    // The station, line name and route are read from the notification as text. Segment fields
    // start empty.
    page->setShowid(info["StationID"].description());
    page->setTitle(info["RouteName"].description());
    page->setRouteID(info["RouteID"].description());
    page->setSegmentID("");
    page->setSegmentName("");
    nav->pushViewController(page, true);
}

void AppDelegate::alertViewDidDismiss(ui::AlertView&, int) {
    if (!window) return;
    // The sheet lies on the window itself; a page's own view of that tag
    // (a plan's line buttons count from 1300) is no sheet.
    std::shared_ptr<SXView> sheet;
    for (const auto& v : window->subviews()) {
        // The last matching sheet on the window wins.
        if (auto sx = std::dynamic_pointer_cast<SXView>(v); sx && sx->tag() == SXView::kTag) sheet = sx;
    }
    if (!sheet) return;
    // Any sound still playing stops before the sheet goes.
    if (sheet->audioPlayer && sheet->audioPlayer->isPlaying()) sheet->audioPlayer->stop();
    sheet->removeFromSuperview();
}

void AppDelegate::willShowMenu(ui::SideMenuContainer&, ui::ViewController& menu) {
    foundation::logf("willShowMenuViewController: %@", foundation::className(menu));
}

void AppDelegate::didShowMenu(ui::SideMenuContainer&, ui::ViewController& menu) {
    foundation::logf("didShowMenuViewController: %@", foundation::className(menu));
}

void AppDelegate::willHideMenu(ui::SideMenuContainer&, ui::ViewController& menu) {
    foundation::logf("willHideMenuViewController: %@", foundation::className(menu));
}

void AppDelegate::didHideMenu(ui::SideMenuContainer&, ui::ViewController& menu) {
    foundation::logf("didHideMenuViewController: %@", foundation::className(menu));
}

void AppDelegate::toFirst() {
    auto home = ui::NavigationController::make(std::make_shared<FirstPageViewController>());
    // Puts a new home stack in place with animation, then closes the menu.
    sideMenu->setContentViewController(home, true);
    sideMenu->hideMenuViewController();
}

void AppDelegate::userInfoUpdateHandler(const Value& userInfo) {
    // The cache is read and written as JSON text.
    const std::string path = foundation::format("%@/authListCache.plist", foundation::AppFolders::temporary());
    Value list = Value::array();
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            // A missing, unreadable or non-array file starts an empty list.
            if (auto parsed = net::parseJson(s.str()); parsed && parsed->isArray()) list = *parsed;
        }
    }
    const std::int64_t type = userInfo["type"].intValue();
    const std::string title = services::SharingMenu::displayName(type);
    const std::string nickname = userInfo["user"]["nickname"].stringValue();
    bool found = false;
    // Only the first entry of the same type gets the new nickname. When none matches, a new entry
    // is appended.
    for (auto& entry : list.mutableArray()) {
        if (entry.isDictionary() && entry["type"].intValue() == type) {
            entry.set("username", nickname);
            found = true;
            break;
        }
    }
    if (!found) list.append(Value::dictionary({{"title", title}, {"type", type}, {"username", nickname}}));
    // Written whole to a new file, then put in place.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << net::toJson(list);
        // A failed write returns before the rename, so the old cache stays whole. A failed rename
        // is ignored.
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
}
