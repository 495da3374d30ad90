/*
 * Launches the whole app through the harness against a fake server and checks what start-up does:
 * the application state, the audio session, the requests sent, what is kept in the key store, and
 * how the start page hands over to the home page. Later tests cover events after launch: becoming
 * active fetches news, a local notification opens a line, background time is given back, and other
 * apps' URLs reach the sharing menu. Several tests relaunch in a loop with a different server
 * reply each time. env.reopenStore() reloads the store from its file, so a value lost on disk
 * shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "foundation/UserDefaults.h"
#include "foundation/Utf8.h"
#include "info/HomeAdvertiseViewController.h"
#include "lines/EachBusListPage.h"
#include "lines/SXView.h"
#include "mapkit/MBEngine.h"
#include "mapkit/MBNaviSession.h"
#include "services/SharingMenu.h"
#include "services/SoundLog.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "shell/RightMenuViewController.h"
#include "support/app/AppHarness.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

using foundation::Value;
using testsupport::Reply;

namespace {

// True when item equals an element of list; this lets request targets be checked without depending
// on their order.
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

class StartupTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
};

// A stale Alert entry and a badge of 7 are set before launch so the test can see the launch clear
// both.
TEST_F(StartupTest, LaunchPreparesTheAppAndAsksForRoutesVersionAndNews) {
    PublicMethod::setObject(Value::dictionary({{"RouteID", "12"}}), "Alert");
    ui::Application::shared().setApplicationIconBadgeNumber(7);
    harness.launch();
    auto& app = ui::Application::shared();

    EXPECT_TRUE(app.isIdleTimerDisabled());
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(PublicMethod::getObjectForKey("Alert").isNil());

    // The audio session, in its order.
    std::vector<services::SoundEventKind> kinds;
    for (const auto& e : services::SoundLog::shared()->entries()) kinds.push_back(e.kind);
    using K = services::SoundEventKind;
    // The expected list fixes the order: category, then mode, then the mix override, and only then
    // the session made active.
    EXPECT_EQ(kinds, (std::vector<K>{K::SessionCategory, K::SessionMode, K::SessionMixOverride, K::SessionActive}));

    const auto targets = harness.server().targets();
    // Each request is matched on its full path and query string, so a change to any parameter
    // fails the check.
    EXPECT_TRUE(contains(targets, "/BusService/Require_AllRouteData/?TimeStamp=123"));
    EXPECT_TRUE(contains(targets, "/BusService/UpdateIOS/?Edition=1.0.0&CityCode=320500"));
    EXPECT_TRUE(contains(targets, "/BusService/Query_ByNewInfoPartNP/?Index=1"));

    // The start page in the container, its bar hidden; the drop-down menu on the right.
    auto start = harness.topAs<HomeAdvertiseViewController>();
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->isStartAD());
    EXPECT_TRUE(harness.stack()->isNavigationBarHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<RightMenuViewController>(harness.app()->sideMenu->rightMenuViewController()));
    EXPECT_FALSE(harness.app()->sideMenu->leftMenuViewController());
    EXPECT_EQ(harness.app()->sideMenu->backgroundImageName(), "iconleftmenubg");
    EXPECT_EQ(harness.window().rootViewController(), harness.app()->sideMenu);

    EXPECT_TRUE(services::SharingMenu::shared().isRegistered());
    EXPECT_EQ(services::SharingMenu::shared().platforms().size(), 4u);
    // The map engine's data folder must exist on disk after launch, and the engine's version must
    // be written to the log.
    EXPECT_TRUE(std::filesystem::is_directory(mapkit::MBEngine::userDataFolder()));
    EXPECT_TRUE(env.logged("engineVersion:"));
    // Once the engine was ready the navigation session answers to the app.
    EXPECT_EQ(mapkit::MBNaviSession::sharedInstance().delegate(), harness.app());
    EXPECT_FALSE(ui::Application::shared().supportsOrientation(ui::InterfaceOrientation::LandscapeLeft));
}

// The cases share one store and run in order. Replies without routes leave {"RouteList":[]}, the
// one-route reply replaces it, and the later bare array leaves that route in place.
TEST_F(StartupTest, AllRoutesAreKeptOnlyWhenTheReplyHoldsSomething) {
    struct Case {
        const char* reply;
        const char* stored;  // what "allBusInfo" holds afterwards
    };
    const Case cases[] = {
        {R"({"RouteList":[]})", R"({"RouteList":[]})"},
        {"{}", R"({"RouteList":[]})"},
        {"not json", R"({"RouteList":[]})"},
        {R"({"RouteList":[{"RouteID":"1","RouteName":"1路"}]})", R"({"RouteList":[{"RouteID":"1","RouteName":"1路"}]})"},
        {"[]", R"({"RouteList":[{"RouteID":"1","RouteName":"1路"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        harness.server().reply("/BusService/Require_AllRouteData/", 200, c.reply);
        harness.launch();
        EXPECT_EQ(PublicMethod::getObjectForKey("allBusInfo").stringValue(), c.stored);
    }
}

TEST_F(StartupTest, TheVersionReplyDecidesWhatIsStored) {
    struct Case {
        const char* reply;
        const char* flag;
        bool infoStored;
    };
    const Case cases[] = {
        {R"({"EditionNum":"1.0.0","UrlStr":"u"})", "YES", false},
        {R"({"EditionNum":"1.0","UrlStr":"u"})", "NO", true},
        {R"({"EditionNum":"1.0.0.1","UrlStr":"u"})", "NO", true},
        {"broken", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Both keys are cleared first, so each case sees only what its own launch stored.
        PublicMethod::setObject(Value(), "版本");
        PublicMethod::setObject(Value(), "版本信息");
        harness.server().reply("/BusService/UpdateIOS/", 200, c.reply);
        harness.launch();
        if (c.flag) {
            EXPECT_EQ(PublicMethod::getObjectForKey("版本").stringValue(), c.flag);
        } else {
            EXPECT_TRUE(PublicMethod::getObjectForKey("版本").isNil());
        }
        EXPECT_EQ(PublicMethod::getObjectForKey("版本信息")["UrlStr"].stringValue(), c.infoStored ? "u" : "");
    }
}

// A hostile version reply nested deeper than the store can read back is never
// stored, so the next launch still finds every other key.
TEST_F(StartupTest, ADeeplyNestedVersionReplyNeverCostsTheStoreItsOtherKeys) {
    // The favourite is saved before the loop so its survival through every relaunch can be
    // compared.
    PublicMethod::saveFavouriteRoute("12", "1路", "1", "火车站");
    const Value favourites = PublicMethod::getFavouriteRouteStation();
    ASSERT_EQ(favourites.count(), 1u);
    struct Case {
        int arrays;  // around "x"; the reply itself is one level more
        bool stored;
    };
    // Counting the reply's own object, 255 arrays make 256 levels, and that reply is stored. With
    // 256 arrays or more it is refused.
    for (const auto c : {Case{255, true}, Case{256, false}, Case{300, false}, Case{512, false}}) {
        SCOPED_TRACE(c.arrays);
        PublicMethod::setObject(Value(), "版本");
        PublicMethod::setObject(Value(), "版本信息");
        const std::string reply = R"({"EditionNum":"9.9.9","x":)" + std::string(std::size_t(c.arrays), '[') +
                                  std::string(std::size_t(c.arrays), ']') + "}";
        harness.server().reply("/BusService/UpdateIOS/", 200, reply);
        harness.launch();
        env.reopenStore();  // the next launch reads the store from its file
        EXPECT_EQ(PublicMethod::getFavouriteRouteStation(), favourites);
        EXPECT_EQ(PublicMethod::getObjectForKey("版本").stringValue(), c.stored ? "NO" : "");
        EXPECT_EQ(PublicMethod::getObjectForKey("版本信息")["EditionNum"].stringValue(), c.stored ? "9.9.9" : "");
        // No read failure may be logged. The deep value has to be refused before it is written,
        // rather than written and then failing to load.
        EXPECT_FALSE(env.logged("could not be read"));
    }
}

// A store file that an open fails to reach at launch is never taken for a
// missing one: what the rider kept (favourites, the stored lines) survives a
// launch that saves the route list and the version answer.
TEST_F(StartupTest, AStoreThatCannotBeOpenedAtLaunchLosesNothing) {
    const std::string line(6000, 'x');  // a stored line, in a value file of its own
    struct Case {
        const char* name;
        int failures;  // of the store file's open at launch
    };
    // With one failed open, the launch still ends up with the old contents. With an open that
    // always fails, the launch starts empty and the old file is set aside.
    for (const auto c : {Case{"once", 1}, Case{"every time", 1000}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty preferences folder, so files set aside by the previous
        // case are not counted.
        std::filesystem::remove_all(std::filesystem::path(env.root()) / "Library" / "Preferences");
        env.reopenStore();
        PublicMethod::saveFavouriteRoute("12", "1路", "1", "火车站");
        PublicMethod::setObject(Value(line + "12"), "eachList_12");
        PublicMethod::setObject(Value(line + "7"), "eachList_7");
        const Value favourites = PublicMethod::getFavouriteRouteStation();
        const std::string path = foundation::UserDefaults::standard()->path();
        env.reopenStore();
        int failed = 0;
        // The hook returns EIO for opens of the store's own path until the case's number of
        // failures has been given, and 0 for every other path or open.
        foundation::UserDefaults::setOpenFaultForTesting([&](const std::string& p) {
            if (p != path || failed == c.failures) return 0;
            ++failed;
            return EIO;
        });
        harness.launch();
        // The hook is cleared before the checks, so the reopening below does not fail as well.
        foundation::UserDefaults::setOpenFaultForTesting({});
        // The launch still saved the route list, so the store was written during the faulty
        // launch.
        ASSERT_FALSE(PublicMethod::getObjectForKey("allBusInfo").isNil());

        env.reopenStore();
        if (c.failures == 1) {
            EXPECT_EQ(PublicMethod::getFavouriteRouteStation(), favourites);
            EXPECT_EQ(PublicMethod::getObjectForKey("eachList_12").stringValue(), line + "12");
            EXPECT_EQ(PublicMethod::getObjectForKey("eachList_7").stringValue(), line + "7");
            continue;
        }
        // The launch started empty and wrote a store of its own beside the old one, kept whole.
        EXPECT_TRUE(PublicMethod::getFavouriteRouteStation().empty());
        std::vector<std::string> valueKeys;
        // The old store is kept as .damaged-1. read() also reports the keys whose values live in
        // separate files, here the two long lines.
        const Value quarantined = foundation::UserDefaults::read(path + ".damaged-1", &valueKeys);
        EXPECT_EQ(quarantined["FavouriteRouteStation"], favourites);
        std::sort(valueKeys.begin(), valueKeys.end());
        EXPECT_EQ(valueKeys, (std::vector<std::string>{"eachList_12", "eachList_7"}));
        int quarantinedValueFiles = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
            quarantinedValueFiles += e.path().filename().string().starts_with("kelanbus.store.damaged-1.value-");
        }
        // Each of the two long values has its own set-aside value file next to the damaged store.
        EXPECT_EQ(quarantinedValueFiles, 2);
    }
}

// A reply of any size makes one short log line: its length and its first
// kilobyte, cut between characters.
TEST_F(StartupTest, AHugeReplyIsLoggedByItsLengthAndFirstKilobyteOnly) {
    std::string reply = R"({"RouteList":[)";
    // Routes are appended until the reply passes 500000 bytes, far above the log's limit.
    for (int i = 0; reply.size() < 500'000; ++i) {
        if (i) reply += ',';
        reply += R"({"RouteID":")" + std::to_string(i) + R"(","RouteName":"柯岚环线)" + std::to_string(i) + R"(路"})";
    }
    reply += "]}";
    harness.server().reply("/BusService/Require_AllRouteData/", 200, reply);
    harness.launch();
    ASSERT_EQ(PublicMethod::getObjectForKey("allBusInfo").stringValue().size(), reply.size());

    const std::string head = "reply of " + std::to_string(reply.size()) + " bytes: ";
    int found = 0;
    for (const auto& line : env.logLines()) {
        // Every log line, including the one for the huge reply, stays under 2048 bytes.
        EXPECT_LT(line.size(), 2048u);
        if (!line.starts_with(head)) continue;
        ++found;
        // The kept text is whatever lies between the header and the trailing ellipsis.
        const std::string kept = line.substr(head.size(), line.size() - head.size() - std::string("…").size());
        EXPECT_TRUE(line.ends_with("…"));
        EXPECT_LE(kept.size(), 1024u);
        // Cutting between characters can drop up to three bytes of a multi-byte character, so the
        // kept part is 1021 to 1024 bytes long.
        EXPECT_GE(kept.size(), 1021u);
        EXPECT_TRUE(reply.starts_with(kept));
        EXPECT_TRUE(foundation::isValidUtf8(kept));
    }
    EXPECT_EQ(found, 1);
}

// Each time the app becomes active the news is fetched again. The first five items are kept, fewer
// if fewer came, and none for an empty, non-array or unreadable reply. The display index goes back
// to 0.
TEST_F(StartupTest, TheNewsBarKeepsTheFirstFiveItemsOfEveryActivation) {
    auto items = [](int n) {
        std::string s = "[";
        for (int i = 1; i <= n; ++i) s += (i > 1 ? "," : "") + std::string(R"({"ID":")") + std::to_string(i) + R"(","Title":"消息)" + std::to_string(i) + "\"}";
        return s + "]";
    };
    struct Case {
        std::string reply;
        std::size_t kept;
    };
    const std::vector<Case> cases = {{items(8), 5}, {items(3), 3}, {"[]", 0}, {R"({"ID":"1"})", 0}, {"garbage", 0}};
    harness.launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The index is set to 2 before each activation so its reset to 0 can be seen.
        harness.app()->currentNewsIndex = 2;
        harness.server().reply("/BusService/Query_ByNewInfoPartNP/", 200, c.reply);
        ui::Application::shared().resignActive();  // another window, and back
        ui::Application::shared().becomeActive();
        env.settle();
        EXPECT_EQ(harness.app()->aryLastNews.count(), c.kept);
        EXPECT_EQ(harness.app()->currentNewsIndex, 0);
    }
    EXPECT_EQ(harness.app()->aryLastNews.count(), 0u);

    // A failed request is only logged: the list and the index stay.
    harness.server().reply("/BusService/Query_ByNewInfoPartNP/", 200, items(3));
    ui::Application::shared().resignActive();  // another window, and back
    ui::Application::shared().becomeActive();
    env.settle();
    harness.app()->currentNewsIndex = 1;
    // The held request does not answer. After 60 simulated seconds the failure is logged, while
    // the three items and index 1 stay as they were.
    harness.server().hold("/BusService/Query_ByNewInfoPartNP/");
    ui::Application::shared().resignActive();  // another window, and back
    ui::Application::shared().becomeActive();
    env.advance(60);
    EXPECT_TRUE(env.logged("getNewsListFailed=="));
    EXPECT_EQ(harness.app()->aryLastNews.count(), 3u);
    EXPECT_EQ(harness.app()->aryLastNews[0]["Title"].stringValue(), "消息1");
    EXPECT_EQ(harness.app()->currentNewsIndex, 1);
    harness.server().release("/BusService/Query_ByNewInfoPartNP/");
}

// The home page replaces the start page at two seconds, not at 1.99, in a new navigation stack.
// After that the old stack shows its bar again and lets go of the start page.
TEST_F(StartupTest, TheHomePageComesTwoSecondsAfterTheStartPageLoadedAndOnlyOnce) {
    harness.launch();
    auto startStack = harness.stack();
    std::weak_ptr<HomeAdvertiseViewController> start = harness.topAs<HomeAdvertiseViewController>();
    env.advance(1.99);
    EXPECT_TRUE(harness.topAs<HomeAdvertiseViewController>());
    EXPECT_TRUE(startStack->isNavigationBarHidden());

    env.advance(0.01);
    auto home = harness.topAs<FirstPageViewController>();
    ASSERT_TRUE(home);
    EXPECT_NE(harness.stack(), startStack);
    env.advance(ui::ViewController::kTransitionSeconds);
    // The start page's stack shows its bar again, and the page is gone for good.
    EXPECT_FALSE(startStack->isNavigationBarHidden());
    startStack.reset();
    // Once the test drops its own reference to the old stack, the weak pointer to the start page
    // expires, so nothing else keeps the page alive.
    EXPECT_TRUE(start.expired());

    // Hand-over calls that come later change nothing.
    auto again = std::make_shared<HomeAdvertiseViewController>();
    // A page that is not the start page calls goMainWindow. Ten seconds later the home page is
    // still on top and the side menu's content is unchanged.
    again->setIsStartAD(false);
    again->goMainWindow();
    env.advance(10);
    EXPECT_EQ(harness.top(), home);
    EXPECT_EQ(harness.app()->sideMenu->contentViewController(), harness.stack());
}

TEST_F(StartupTest, TheReminderNotificationOpensTheLineUnlessALineDetailIsOnTop) {
    // A reminder shows an alert with the notification's text and pushes the line detail for the
    // RouteID and StationID in userInfo, with the display and segment fields empty.
    harness.launchToHome();
    ui::LocalNotification n;
    n.alertBody = "1路即将到达柯岚站";
    n.userInfo = Value::dictionary({{"RouteID", "12"}, {"RouteName", "1路"}, {"StationID", "305"}});
    ui::Application::shared().presentLocalNotificationNow(n);
    env.advance(ui::ViewController::kTransitionSeconds);

    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "到站提醒");
    EXPECT_EQ(alerts[0]->message(), "1路即将到达柯岚站");
    EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"确定"});
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "12");
    EXPECT_EQ(line->showid(), "305");
    EXPECT_EQ(line->title(), "1路");
    EXPECT_EQ(line->showTitle(), "");
    EXPECT_EQ(line->segmentID(), "");
    EXPECT_EQ(line->segmentName(), "");
    ASSERT_TRUE(harness.tapTitle("确定"));

    // A line detail on top, of another line: only the alert.
    n.userInfo = Value::dictionary({{"RouteID", "99"}, {"RouteName", "99路"}, {"StationID", "1"}});
    ui::Application::shared().presentLocalNotificationNow(n);
    env.advance(ui::ViewController::kTransitionSeconds);
    EXPECT_EQ(harness.stack()->viewControllers().size(), 2u);
    EXPECT_EQ(harness.top(), line);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
}

TEST_F(StartupTest, DismissingTheReminderAlertStopsTheSheetsToneAndRemovesIt) {
    harness.launchToHome();
    auto sheet = std::make_shared<SXView>(ui::Rect{0, 100, 320, 300});
    sheet->audioPlayer = std::make_shared<services::AudioPlayer>("shengyin", "mp3");
    // The player loops without end (-1), so only the dismissal can stop it.
    sheet->audioPlayer->setNumberOfLoops(-1);
    sheet->audioPlayer->play();
    harness.window().addSubview(sheet);

    ui::LocalNotification n;
    n.alertBody = "到站了";
    ui::Application::shared().presentLocalNotificationNow(n);
    env.settle();
    ASSERT_TRUE(harness.tapTitle("确定"));
    // Dismissing the alert stops the sheet's player and takes the sheet out of the window.
    EXPECT_FALSE(sheet->audioPlayer->isPlaying());
    EXPECT_FALSE(sheet->superview());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // Without a sheet, dismissing changes nothing else.
    const auto before = harness.window().subviews().size();
    ui::Application::shared().presentLocalNotificationNow(n);
    env.settle();
    ASSERT_TRUE(harness.tapTitle("确定"));
    EXPECT_EQ(harness.window().subviews().size(), before);
}

TEST_F(StartupTest, BackgroundTimeIsAskedForAndGivenBackAtOnce) {
    harness.launchToHome();
    ui::Application::shared().enterBackground();
    env.settle();
    // The background task is ended as soon as it is asked for, so none is left open.
    EXPECT_EQ(ui::Application::shared().openBackgroundTaskCount(), 0u);
    // A late expiration finds nothing left to end.
    ui::Application::shared().expireBackgroundTasks();
    env.settle();
    EXPECT_EQ(ui::Application::shared().openBackgroundTaskCount(), 0u);
}

TEST_F(StartupTest, OpenUrlGoesToTheSharingMenuAndMenuEventsAreLogged) {
    harness.launchToHome();
    auto& app = ui::Application::shared();
    // An ordinary web URL is declined. The two other schemes shown are handled and return true,
    // with or without a source application and annotation.
    EXPECT_FALSE(app.openURLFromOtherApp("http://example.org/"));
    EXPECT_TRUE(app.openURLFromOtherApp("wx000000000000://oauth"));
    EXPECT_TRUE(app.openURLFromOtherApp("tencent000000000000://x", "com.other.app", Value("note")));

    auto menu = harness.app()->sideMenu;
    menu->presentLeftMenuViewController();  // there is none: no events
    EXPECT_FALSE(env.logged("willShowMenuViewController"));
    // Hiding when no menu is shown logs no will-hide event either.
    menu->hideMenuViewController();
    EXPECT_FALSE(env.logged("willHideMenuViewController"));
}
