/*
 * Each test pushes a line detail page through the fixture's open(), runs the test clock, and
 * checks three things: what the page shows, what it stores under the eachList_ key (and under
 * shebidanglangchenzi for forecasts), and which targets the loopback server received. The line and
 * count replies come from the fixture's handlers unless a test sets its own reply or holds a path,
 * so that requests to it get no answer until release. LineTimeOutTest covers blocking requests: a
 * held forecast holds up the tap for its 5 seconds, and a held count lets the tab answer at once.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "LineFixture.h"
#include "foundation/Clock.h"
#include "foundation/UserDefaults.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/EachBusMapPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/ImageViewController.h"
#include "lines/RouteSchedulePage.h"
#include "lines/StationAdvertiseViewController.h"
#include "shell/PublicMethodStore.h"
#include "ui/AlertView.h"
#include "ui/ProgressOverlay.h"

using namespace linetest;
using foundation::Value;

namespace {

class LineDetailTest : public LineTest {};

// Opened without a station or direction: the page takes the up direction and opens no section.
TEST_F(LineDetailTest, ShowsBothDirectionsAndStoresTheReply) {
    auto page = open("7");
    EXPECT_EQ(page->routeName(), "7路");
    EXPECT_EQ(page->tab(2)->currentTitle(), "开往→火车站");
    EXPECT_EQ(page->tab(3)->currentTitle(), "开往→人民广场");
    EXPECT_FALSE(page->tab(3)->isHidden());
    EXPECT_EQ(page->UP_down(), "上行");
    EXPECT_EQ(page->segmentID(), "11");  // a number in the reply, a text here
    EXPECT_EQ(page->segmentName(), "火车站");
    EXPECT_EQ(page->shiftLabel()->text(), "早班：06:00 末班：21:00");
    EXPECT_EQ(page->fareLabel()->text(), "票价：1元");
    EXPECT_EQ(stationNames(*page), (std::vector<std::string>{"人民广场", "市政府", "体育馆", "火车站"}));
    // No station was given to open(), so no station is marked opened and openSection returns its
    // default of -1.
    EXPECT_EQ(openSection(*page), -1);
    // One section per station of the up direction, the four names above.
    EXPECT_EQ(page->tableView()->numberOfSections(), 4);
    EXPECT_EQ(PublicMethod::getObjectForKey("eachList_7").stringValue(), kLine7);
    // By the end of open() the progress overlay is no longer on the page's view.
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    // The requests: the line, then the counts of the shown direction at once.
    const auto targets = harness.server().targets();
    // Each target is looked up anywhere in the list, so other requests may come before, between or
    // after these two.
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/BusService/Require_RouteStatData/?RouteID=7"),
              targets.end());
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/BusService/Query_ByRouteID/?RouteID=7&Segmentid=11"),
              targets.end());
    // The fixture's counts handler answers "{}" for segment 11, so the title gets no suffix;
    // LineTimeOutTest shows the suffixed title an IsEnd reply gives.
    EXPECT_EQ(barTitle(), "7路");

    // The down tab; its counts are asked without waiting.
    ASSERT_TRUE(testsupport::tap(page->tab(3)));
    // Lets the down tab's counts request and the reload it causes finish before the checks.
    env.settle();
    EXPECT_EQ(page->UP_down(), "下行");
    EXPECT_EQ(page->segmentID(), "12");
    // The indicator sits under the second half of the 300-wide bar: x 150, width 150, 2 high at y
    // 28.
    EXPECT_EQ(page->indicator()->frame(), (ui::Rect{150, 28, 150, 2}));
    EXPECT_EQ(stationNames(*page), (std::vector<std::string>{"火车站", "博物馆", "市政府", "人民广场"}));
    EXPECT_EQ(page->shiftLabel()->text(), "早班：06:30 末班：21:30");
    // back() proves the down tab's counts request, for segment 12, is the latest request the
    // server saw.
    EXPECT_EQ(harness.server().targets().back(), "/BusService/Query_ByRouteID/?RouteID=7&Segmentid=12");
}

// Which direction the page takes and which station it opens, from the showid and segment the
// opener passes.
TEST_F(LineDetailTest, TheOpenersChoiceOfDirectionAndStation) {
    struct Case {
        const char* route;
        const char* showid;
        const char* segment;
        const char* upDown;
        // Index of the section expected open, -1 for none, in the chosen direction's station
        // order.
        int open;
    };
    const std::vector<Case> cases = {
        {"7", "105", "", "下行", 1},    // only in the down direction
        {"7", "102", "12", "上行", 1},  // in both: up wins over the opener's direction
        {"7", "", "99", "下行", -1},    // a direction that matches neither
        {"7", "", "12", "下行", -1},
        {"7", "", "", "上行", -1},
        {"7", "999", "11", "上行", -1},  // an unknown station opens nothing
        {"9", "", "99", "上行", -1},     // a loop line has no down direction
        {"9", "903", "", "上行", 2},
    };
    for (const auto& c : cases) {
        auto page = open(c.route, c.showid, c.segment);
        EXPECT_EQ(page->UP_down(), c.upDown) << c.route << " " << c.showid << " " << c.segment;
        EXPECT_EQ(openSection(*page), c.open) << c.route << " " << c.showid << " " << c.segment;
        // An opened station has exactly one row, the panel with its forecasts.
        if (c.open >= 0) {
            EXPECT_EQ(page->tableView()->numberOfRows(c.open), 1);
        }
        // Each case pops its page and settles, so the next case starts with only the home page
        // under the new page.
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(LineDetailTest, ALoopLineHasOneWideTab) {
    auto page = open("9");
    EXPECT_TRUE(page->huanxing());
    EXPECT_EQ(page->tab(2)->frame(), (ui::Rect{0, 0, 300, 30}));
    EXPECT_EQ(page->tab(2)->currentTitle(), "开往→环城");
    EXPECT_TRUE(page->tab(3)->isHidden());
    EXPECT_EQ(page->indicator()->frame(), (ui::Rect{0, 0, 300, 30}));
    EXPECT_EQ(page->indicator()->imageName(), "tab_bg1.png");
    EXPECT_EQ(page->shareText(), "9路环线 经过站点：东门-南门-西门。");
    // The down tab is refused.
    page->tabBtnPressed(*page->tab(3));
    EXPECT_EQ(toasts().back(), "环行路线暂无下行");
    EXPECT_EQ(page->UP_down(), "上行");
    EXPECT_EQ(page->indicator()->frame(), (ui::Rect{0, 0, 300, 30}));
}

// The fixture's line handler answers "[]" for any route other than 7 and 9.
TEST_F(LineDetailTest, AnUnknownLine) {
    auto page = open("8");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"该公交路线不存在"}));
    EXPECT_TRUE(PublicMethod::getObjectForKey("eachList_8").isNil());
    EXPECT_FALSE(page->refresh());
    EXPECT_EQ(page->tableView()->numberOfSections(), 0);
    // The labels keep only their prefixes, since no direction gave shift or fare text.
    EXPECT_EQ(page->shiftLabel()->text(), "早班：");
    EXPECT_EQ(page->fareLabel()->text(), "票价：");
    // With no direction known, no counts are requested.
    EXPECT_EQ(countRequests(), 0u);
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
}

// Opening a line again whose reply is the one kept since last time writes
// nothing to the store; a changed reply is kept anew.
TEST_F(LineDetailTest, OpeningALineAgainWithTheReplyKeptWritesNothing) {
    auto lineOf = [](const std::string& name) {
        std::string stations;
        for (int i = 1; i <= 120; ++i) {
            // The separator is empty for the first station and a comma for every later one, so the
            // list stays valid JSON.
            stations += foundation::format(R"(%@{"StationID":"%d","StationName":"%@%d"})", i > 1 ? "," : "", 500 + i,
                                           name, i);
        }
        return foundation::format(R"([{"RouteName":"60路","SegmentList":[{"SegmentID":61,"SegmentName":"终点",)"
                                  R"("StationList":[%@]}]}])",
                                  stations);
    };
    const std::string first = lineOf("东站"), second = lineOf("西站");
    ASSERT_GE(first.size(), foundation::UserDefaults::kOwnFileFrom);  // kept in a file of its own
    const std::string storePath = foundation::UserDefaults::standard()->path();
    // Maps each file name in the store's directory to its inode, so a file added, removed or
    // replaced under the same name makes the maps differ.
    auto storeFiles = [&] {
        std::map<std::string, ino_t> files;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(storePath).parent_path())) {
            // The value-initialised stat struct means a failed stat records inode 0 rather than
            // leftover bytes.
            struct stat st {};
            ::stat(e.path().c_str(), &st);
            files[e.path().filename().string()] = st.st_ino;
        }
        return files;
    };
    harness.server().reply(kLine, 200, first);
    auto page = open("60");
    ASSERT_EQ(page->infoArray().size(), 120u);
    harness.stack()->popViewController(false);
    // Gives the pop and any store write it triggers time to finish before the snapshot is taken.
    env.advance(3);
    const auto kept = storeFiles();

    page = open("60");
    ASSERT_EQ(page->infoArray().size(), 120u);
    EXPECT_EQ(page->infoArray()[119]->m_strName(), "东站120");
    // The server still answers with first, so the stored reply equals the new one and the store's
    // files must keep their names and inodes.
    EXPECT_EQ(storeFiles(), kept) << "the store was written again";
    harness.stack()->popViewController(false);
    env.advance(3);

    harness.server().reply(kLine, 200, second);
    page = open("60");
    EXPECT_EQ(page->infoArray()[119]->m_strName(), "西站120");
    EXPECT_NE(storeFiles(), kept);
    // Read straight from the store's file on disk, so this checks that the changed reply reached
    // disk, not only memory.
    EXPECT_EQ(foundation::UserDefaults::read(storePath)["eachList_60"].stringValue(), second);
}

TEST_F(LineDetailTest, AFailedLineRequestFallsBackToTheStoredReply) {
    // Every line request stays unanswered, and the 10 seconds passed below go beyond its timeout.
    harness.server().hold(kLine);
    // Nothing stored: two toasts, an empty page.
    auto page = open("7");
    env.advance(10);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅", "暂无缓存数据"}));
    EXPECT_EQ(page->tableView()->numberOfSections(), 0);
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    harness.stack()->popViewController(false);
    env.advance(3);

    // Stored: the stored line, without counts or refresh, under the opener's title.
    PublicMethod::setObject(kLine7, "eachList_7");
    page = open("7", "103");
    env.advance(10);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅"}));
    EXPECT_EQ(stationNames(*page), (std::vector<std::string>{"人民广场", "市政府", "体育馆", "火车站"}));
    EXPECT_EQ(openSection(*page), 2);
    EXPECT_FALSE(page->refresh());
    // The fallback shows the stored stations but never asks for counts.
    EXPECT_EQ(countRequests(), 0u);
    EXPECT_EQ(barTitle(), "7路");
    harness.server().release(kLine);
}

// The opened station's forecasts are requested each time the page reloads, and the panel row's
// height follows how many came back.
TEST_F(LineDetailTest, TheOpenStationsForecastsAreFetchedOnEveryReload) {
    setCounts("11", R"({"RStaRealTInfoList":[{"RStanum":"0","ExpArriveBusStaNum":"1","StopBusStaNum":"0"}]})");
    auto page = open("7", "103");
    auto& table = *page->tableView();
    // Height 140 with the one forecast that SetUp's setForecasts(1) provides.
    EXPECT_EQ(table.rectForRow({2, 0}).height(), 140);
    auto before = forecastRequests();
    EXPECT_GE(before, 1u);
    EXPECT_EQ(harness.server().requests().back().target, "/BusService/Query_ByStationID/?RouteID=7&StationID=103");
    // The forecasts reply is stored verbatim under this key.
    EXPECT_EQ(PublicMethod::getObjectForKey("shebidanglangchenzi").stringValue(), forecastsReply(1));

    // Two forecasts: the next reload (a tick with counts) makes the row 220 high.
    setForecasts(2);
    env.advance(30);
    // The tick after 30 seconds reloads the page and fetches the forecasts exactly once more.
    EXPECT_EQ(forecastRequests(), before + 1);
    EXPECT_EQ(table.rectForRow({2, 0}).height(), 220);
    ASSERT_TRUE(page->subVc());
    EXPECT_EQ(page->subVc()->forecasts().size(), 2u);

    // Opening another station closes this one; its forecasts are fetched.
    auto header = std::dynamic_pointer_cast<QQSectionHeaderView>(table.headerView(0));
    ASSERT_TRUE(header);
    // An empty forecast list; the 140 below shows a panel with none is as high as one with a
    // single forecast.
    setForecasts(0);
    before = forecastRequests();
    ASSERT_TRUE(testsupport::tap(header));
    EXPECT_EQ(openSection(*page), 0);
    // The earlier station's section loses its row when another opens.
    EXPECT_EQ(table.numberOfRows(2), 0);
    EXPECT_EQ(forecastRequests(), before + 1);
    // The new request names station 101, the first station of the up direction.
    EXPECT_EQ(harness.server().requests().back().target, "/BusService/Query_ByStationID/?RouteID=7&StationID=101");
    EXPECT_EQ(table.rectForRow({0, 0}).height(), 140);
    // The spinner on the window went with the panel.
    EXPECT_FALSE(harness.window().viewWithTag(ui::ProgressOverlay::kTag));

    // Closing it: no row, no fetch.
    header = std::dynamic_pointer_cast<QQSectionHeaderView>(table.headerView(0));
    before = forecastRequests();
    ASSERT_TRUE(testsupport::tap(header));
    EXPECT_EQ(openSection(*page), -1);
    EXPECT_EQ(table.numberOfRows(0), 0);
    // Closing a station fetches nothing.
    EXPECT_EQ(forecastRequests(), before);
}

// The value seeded as "old" is gone right after open(), while the forecast request is still held.
TEST_F(LineDetailTest, AFailedForecastRemovesTheStoredForecasts) {
    harness.server().hold(kForecasts);
    PublicMethod::setObject("old", "shebidanglangchenzi");
    auto page = open("7", "101");
    EXPECT_TRUE(PublicMethod::getObjectForKey("shebidanglangchenzi").isNil());
    EXPECT_EQ(page->tableView()->rectForRow({0, 0}).height(), 140);
    EXPECT_TRUE(testsupport::shows(*page->subVc()->view(), "当日运营已结束"));
    harness.server().release(kForecasts);
}

// Menu items by index: 0 map, 1 notices, 2 schedule, 3 share, 4 favourite, 5 advice, as the steps
// below use them.
TEST_F(LineDetailTest, TheMenu) {
    auto page = open("7");
    auto menu = page->menu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->itemCount(), 6);
    EXPECT_EQ(menu->itemContentImageName(4), "favorites_btn.png");

    // Favourite: on, then off again.
    page->menuDidSelectItem(*menu, 4);
    EXPECT_TRUE(PublicMethod::isFavouriteRoute("7"));
    EXPECT_EQ(menu->itemContentImageName(4), "favorites_btn_red.png");
    const Value fav = PublicMethod::getFavouriteRouteStation()[0];
    // The favourite keeps the shown direction, the up segment 11.
    EXPECT_EQ(fav["SegmentID"].description(), "11");
    // The name joins 开往 with the direction's SegmentName.
    EXPECT_EQ(fav["name"].description(), "开往火车站");
    page->menuDidSelectItem(*menu, 4);
    EXPECT_FALSE(PublicMethod::isFavouriteRoute("7"));
    EXPECT_EQ(menu->itemContentImageName(4), "favorites_btn.png");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"收藏成功", "取消收藏成功"}));

    // The share text names both directions.
    EXPECT_EQ(page->shareText(), "7路 经过站点：人民广场-市政府-体育馆-火车站；火车站-博物馆-市政府-人民广场。");
    page->menuDidSelectItem(*menu, 3);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "选择分享方式");
    // Tag 800 marks the share alert; dismiss(0) takes the cancel button, so nothing is shared.
    EXPECT_EQ(alerts[0]->tag(), 800);
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
    alerts[0]->dismiss(0);

    // The pages of the menu, with what they are given.
    page->menuDidSelectItem(*menu, 0);
    // One second covers the push transition before the top page is read.
    env.advance(1);
    auto map = harness.topAs<EachBusMapPage>();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->title(), "7路");
    EXPECT_EQ(map->routeID(), "7");
    EXPECT_EQ(map->downUp(), "上行");
    // idText reads SegmentID whether the reply gave a number or text. The map gets the down
    // direction's dictionary while downUp stays 上行.
    EXPECT_EQ(lines::idText(map->dowmInfoDict()["SegmentID"]), "12");
    harness.stack()->popViewController(false);

    page->menuDidSelectItem(*menu, 1);
    env.advance(1);
    auto notices = harness.topAs<ZiXunXinXi>();
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->routeID(), "7");
    // No station is open, so the notices page gets an empty station ID.
    EXPECT_EQ(notices->stationID(), "");
    harness.stack()->popViewController(false);

    page->menuDidSelectItem(*menu, 2);
    env.advance(1);
    auto schedule = harness.topAs<RouteSchedulePage>();
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->routeID(), "7");
    EXPECT_EQ(barTitle(), "7路");
    harness.stack()->popViewController(false);

    page->menuDidSelectItem(*menu, 5);
    env.advance(1);
    auto advice = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->text(), "#对7路车的意见#:");
}

// clearRequests first, so only this page's requests are checked.
TEST_F(LineDetailTest, RiderTypedRouteIDsAreEscapedInEveryRequest) {
    harness.server().clearRequests();
    auto page = open("7&x=1");
    for (const auto& target : harness.server().targets()) {
        // Only targets that start with /BusService/ are checked; find() returning 0 means the
        // prefix is at the start.
        if (target.find("/BusService/") != 0) continue;
        EXPECT_NE(target.find("RouteID=7%26x%3D1"), std::string::npos) << target;
        // The raw "x=1" must not appear anywhere, or it would read as a query parameter of its
        // own.
        EXPECT_EQ(target.find("x=1"), std::string::npos) << target;
    }
    // The picture request escapes each of its values.
    harness.server().reply("/BusService/Query_GetPic/", 200, R"("")");
    // The segment "11?" and both dictionary values hold characters that must be escaped in a
    // query.
    page->lookImageActionWithDic(Value::dictionary({{"BusID", "B&1"}, {"StationID", "S 2"}}), "11?");
    env.advance(1);
    EXPECT_EQ(harness.server().targets().back(),
              "/BusService/Query_GetPic/?RouteID=7%26x%3D1&Segmentid=11%3F&StaionId=S%202&Busid=B%261");
}

}  // namespace

namespace {

class LineTimeOutTest : public LineTest {};

TEST_F(LineTimeOutTest, SynchronousRequestsEndAtTheirTimeOut) {
    // IsEnd "1" makes the page add the end-of-service suffix to the bar title.
    setCounts("11", R"({"IsEnd":"1","RStaRealTInfoList":[{"RStanum":"1","ExpArriveBusStaNum":"1"}]})");
    auto page = open("7");
    ASSERT_EQ(barTitle(), "7路（当日运营已结束）");

    // A forecast that does not come: the panel opens after 5 seconds, without forecasts.
    harness.server().hold(kForecasts);
    PublicMethod::setObject("old", "shebidanglangchenzi");
    // The tap waits for the held forecast request, so about 5 seconds of wallNow pass before it
    // returns.
    double before = foundation::wallNow();
    ASSERT_TRUE(testsupport::tap(page->tableView()->headerView(2)));
    EXPECT_NEAR(foundation::wallNow() - before, 5, 0.5);
    EXPECT_EQ(openSection(*page), 2);
    EXPECT_EQ(page->tableView()->rectForRow({2, 0}).height(), 140);
    // The timed-out forecast removes the stored forecasts, as a failed one does.
    EXPECT_TRUE(PublicMethod::getObjectForKey("shebidanglangchenzi").isNil());
    EXPECT_TRUE(testsupport::shows(*page->subVc()->view(), "当日运营已结束"));
    // A second tap closes the panel again before the counts part begins.
    ASSERT_TRUE(testsupport::tap(page->tableView()->headerView(2)));
    harness.server().release(kForecasts);
    env.advance(3);

    // Counts that do not come at the immediate refresh: the tab answers at
    // once; after the tick's 5 seconds the bare name, and the counts stay; no message.
    harness.server().hold(kCounts);
    before = foundation::wallNow();
    ASSERT_TRUE(testsupport::tap(page->tab(2)));
    // No wallNow passes: the tab does not wait for its counts request.
    EXPECT_EQ(foundation::wallNow() - before, 0);
    EXPECT_EQ(barTitle(), "7路（当日运营已结束）");
    // 4.9 then 0.2 seconds straddle the 5-second timeout: the suffix holds before it and is gone
    // after.
    env.advance(4.9);
    EXPECT_EQ(barTitle(), "7路（当日运营已结束）");
    env.advance(0.2);
    EXPECT_EQ(barTitle(), "7路");
    // The single entry from before the timeout stays in realTimeArray.
    EXPECT_EQ(page->realTimeArray().size(), 1u);
    EXPECT_TRUE(toasts().empty());
    harness.server().release(kCounts);
}

}  // namespace
