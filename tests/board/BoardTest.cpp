/*
 * Drives the station board page, EveryBusInZhanDianPage, against a fake server and a virtual
 * clock. Each test opens a board for a station ID, taps section headers and panel buttons, and
 * advances env time. It then checks the table, the stored keys, the toasts and the requests the
 * server logged. The whole-list request (Query_ByStationID with RouteID=-1) feeds the section
 * headers and, synchronously, the panel of an open section. The open section lives both on the
 * page and under the shared key EveryBusInZhanDianPage_OpenSection. A periodic tick asks for the
 * list again only while a section is open and the board is on top.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "BoardFixture.h"
#include "foundation/Thread.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/EachBusListPage.h"
#include "lines/SXView.h"
#include "services/SharingMenu.h"
#include "shell/PublicMethodStore.h"
#include "support/app/TableRows.h"
#include "ui/BlockAlertView.h"
#include "ui/ProgressOverlay.h"

using namespace boardtest;
using foundation::Value;

namespace {

// An empty subclass, so these tests get their own suite name while sharing every helper of
// BoardTest.
class StationBoardTest : public BoardTest {};

TEST_F(StationBoardTest, SectionsOfTheListReply) {
    // Opened from a QR code: no title until the list reply names the station.
    auto page = open("200");
    // Station 200's list reply gives three lines, and each becomes one section whose header is
    // checked in the order below.
    ASSERT_EQ(page->infoArray().size(), 3u);
    const std::vector<std::pair<std::string, std::string>> heads = {{"7路", "火车站"}, {"9路", "东门"}, {"12路", "体育馆"}};
    for (int i = 0; i < 3; ++i) {
        auto header = std::dynamic_pointer_cast<DZZPSectionHeaderView>(page->tableview()->headerView(i));
        ASSERT_TRUE(header) << i;
        EXPECT_EQ(header->routeLabel()->text(), heads[std::size_t(i)].first);
        EXPECT_EQ(header->titleLabel()->text(), heads[std::size_t(i)].second);
        EXPECT_FALSE(header->disclosureButton()->isSelected());
        // Sections start closed and have no rows until a header is tapped, which matches the empty
        // open-section key checked below.
        EXPECT_EQ(page->tableview()->numberOfRows(i), 0);
    }
    // No name was passed to open, so the bar title, stationName and the memo are all filled in
    // once the replies arrive.
    EXPECT_EQ(barTitle(), "人民广场");
    EXPECT_EQ(page->stationName(), "人民广场");
    EXPECT_EQ(page->stationMemo().stringValue(), "北口");
    // The progress overlay, found by its tag, must be gone once loading has ended.
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(PublicMethod::getObjectForKey("EveryBusInZhanDianPage_OpenSection").stringValue(), "");
    // Both requests of the opening must appear: the whole list (RouteID=-1) and the station lookup
    // by code.
    auto targets = harness.server().targets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/BusService/Query_ByStationID/?RouteID=-1&StationID=200"),
              targets.end());
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/BusService/Query_StaByStationCode/?StationCode=200"),
              targets.end());
}

TEST_F(StationBoardTest, NoLinesAndFailures) {
    // Station 299 has no lines, so one toast appears and the bar keeps the name passed to open.
    auto page = open("299", "无名站");
    EXPECT_TRUE(page->infoArray().empty());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"暂无该站点公交信息"}));
    EXPECT_EQ(barTitle(), "无名站");
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    // Pop without animation, then let 3 seconds pass, so the next toast check sees only the new
    // toast.
    harness.stack()->popViewController(false);
    env.advance(3);

    // A reply that is not JSON counts as no lines.
    harness.server().reply(kList, 200, "<html>");
    open("200");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"暂无该站点公交信息"}));
    harness.stack()->popViewController(false);
    env.advance(3);

    // With both requests held, neither is answered. After 5 seconds the network toast shows, and 5
    // more seconds add no second toast, so one failure is reported once.
    harness.server().hold(kList);
    harness.server().hold(kStation);
    page = open("200", "人民广场");
    env.advance(5);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅"}));
    env.advance(5);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅"}));
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    // The station request never answered, so the page keeps no station record.
    EXPECT_TRUE(page->dictStation().isNil());
}

TEST_F(StationBoardTest, OpeningASectionShowsItsRoutePanel) {
    setForecasts("9", 2);
    auto page = open("200");
    // Clear the log so that the first target after the tap is the row's own request.
    harness.server().clearRequests();
    ASSERT_TRUE(tapHeader(*page, 1));
    // The row's data comes from a synchronous request for the whole list.
    EXPECT_EQ(harness.server().targets().at(0), "/BusService/Query_ByStationID/?RouteID=-1&StationID=200");
    // openSection(*page) gives the index as an int, -1 when closed. page->openSection() is the
    // string form, and the same string is stored under the shared key.
    EXPECT_EQ(openSection(*page), 1);
    EXPECT_EQ(page->openSection(), "1");
    EXPECT_EQ(PublicMethod::getObjectForKey("EveryBusInZhanDianPage_OpenSection").stringValue(), "1");
    auto p = panel(*page);
    ASSERT_TRUE(p);
    // The panel is 220 high with two forecasts against 140 with one below, so the second forecast
    // adds 80. The row takes the panel's height.
    EXPECT_EQ(p->frame().height(), 220);
    EXPECT_EQ(page->tableview()->rectForRow({1, 0}).height(), 220);
    for (const char* text : {"首班06:00 末班21:00", "站1(还有1站)", "柯A-01", "约3分钟", "站2(还有2站)", "约6分钟"}) {
        EXPECT_TRUE(testsupport::shows(*p, text)) << text;
    }
    auto refresh = testsupport::findButton(*p, "刷新");
    ASSERT_TRUE(refresh);
    // Buttons end 6 points above the panel's bottom: 184+30=214 in the 220 panel, and 104+30=134
    // in the 140 one below.
    EXPECT_EQ(refresh->frame(), (ui::Rect{210, 184, 90, 30}));
    // The spinner of the opening is gone once the panel is built.
    EXPECT_FALSE(harness.window().viewWithTag(ui::ProgressOverlay::kTag));

    // Another section closes the first; one forecast, 140 high.
    ASSERT_TRUE(tapHeader(*page, 0));
    EXPECT_EQ(openSection(*page), 0);
    EXPECT_EQ(page->openSection(), "0");
    p = panel(*page);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->frame().height(), 140);
    EXPECT_EQ(testsupport::findButton(*p, "到站提醒")->frame(), (ui::Rect{10, 104, 90, 30}));

    // No forecasts (or a failed row request): the day's service has ended.
    setForecasts("12", 0);
    ASSERT_TRUE(tapHeader(*page, 2));
    EXPECT_TRUE(testsupport::shows(*panel(*page), "当日运营已结束"));

    // Closing empties the key.
    ASSERT_TRUE(tapHeader(*page, 2));
    EXPECT_EQ(openSection(*page), -1);
    EXPECT_EQ(page->openSection(), "");
    EXPECT_EQ(PublicMethod::getObjectForKey("EveryBusInZhanDianPage_OpenSection").stringValue(), "");
}

TEST_F(StationBoardTest, TheTickAsksForTheWholeListAndReopensItsSection) {
    // A 10-second period, so the tick comes at 10 seconds: none by 9, then one after the next
    // second.
    PublicMethod::setSetData("RefreshInterval", 10);
    auto page = open("200");
    ASSERT_TRUE(tapHeader(*page, 2));
    harness.server().clearRequests();
    env.advance(9);
    EXPECT_EQ(listRequests(), 0u);
    env.advance(1);
    // The tick's asynchronous request, then the synchronous row request of the reload.
    ASSERT_GE(listRequests(), 2u);
    // Every request of the reload asks for the whole list of station 200, never a single route.
    for (const auto& r : harness.server().requests()) {
        EXPECT_EQ(r.target, "/BusService/Query_ByStationID/?RouteID=-1&StationID=200");
    }
    // The tick reopens the same section, so its panel is built again rather than left closed.
    EXPECT_EQ(openSection(*page), 2);
    EXPECT_TRUE(panel(*page));
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));

    // A closed section: the ticks go on and ask nothing.
    ASSERT_TRUE(tapHeader(*page, 2));
    harness.server().clearRequests();
    // Thirty seconds is three periods of 10, and none of them asks anything.
    env.advance(30);
    EXPECT_EQ(listRequests(), 0u);
}

// A board covered by another page stops ticking, and it ticks at once when it is back on top.
TEST_F(StationBoardTest, PausedWhileCoveredFiringAtOnceOnReturn) {
    auto page = open("200");
    ASSERT_TRUE(tapHeader(*page, 0));
    auto cover = std::make_shared<ZiXunXinXi>();
    harness.stack()->pushViewController(cover, true);
    // Let the push finish before clearing the log, so only requests made while covered are
    // counted.
    env.advance(1);
    harness.server().clearRequests();
    env.advance(120);
    EXPECT_EQ(listRequests(), 0u);
    harness.stack()->popViewController(true);
    // A tenth of a second after the pop is enough for the immediate tick.
    env.advance(0.1);
    EXPECT_GE(listRequests(), 1u);
    env.advance(1);
    EXPECT_EQ(openSection(*page), 0);
    // Then it keeps its period.
    harness.server().clearRequests();
    // The next tick comes about 30 seconds after the return: none after 28 seconds, one by 30.
    env.advance(28);
    EXPECT_EQ(listRequests(), 0u);
    env.advance(2);
    EXPECT_GE(listRequests(), 1u);
}

// Two boards share the OpenSection key. The covered lower board must keep its own section 2 even
// though the upper board wrote 0 there.
TEST_F(StationBoardTest, TwoBoardsKeepTheirOwnOpenSection) {
    auto lower = open("200");
    ASSERT_TRUE(tapHeader(*lower, 2));
    auto upper = open("201");
    ASSERT_TRUE(tapHeader(*upper, 0));
    // The key holds the last writer's value, here the upper board's section.
    EXPECT_EQ(PublicMethod::getObjectForKey("EveryBusInZhanDianPage_OpenSection").stringValue(), "0");
    harness.stack()->popViewController(true);
    env.advance(1);
    ASSERT_EQ(harness.top(), lower);
    // Coming back ticks at once with the lower board's own section.
    EXPECT_EQ(openSection(*lower), 2);
    EXPECT_EQ(lower->openSection(), "2");
    env.advance(30);
    // Later ticks keep section 2 as well.
    EXPECT_EQ(openSection(*lower), 2);
}

TEST_F(StationBoardTest, CloseEndsEveryThread) {
    // Settle first so the baseline count holds no thread left from earlier work.
    env.settle();
    const auto threads = foundation::Thread::liveCount();
    auto page = open("200");
    ASSERT_TRUE(tapHeader(*page, 0));
    ASSERT_TRUE(tapHeader(*page, 1));
    ASSERT_TRUE(tapHeader(*page, 2));
    env.settle();
    // Only the newest refresh thread stays alive.
    EXPECT_EQ(foundation::Thread::liveCount(), threads + 1);
    harness.stack()->popViewController(true);
    env.advance(1);
    // Popping the board stops its timer and ends its refresh thread.
    EXPECT_TRUE(page->timer()->isStopped());
    EXPECT_EQ(foundation::Thread::liveCount(), threads);
    // This is the log line written when the refresh thread ends.
    EXPECT_TRUE(env.logged("多线程结束"));
    harness.server().clearRequests();
    env.advance(120);
    EXPECT_EQ(listRequests(), 0u);
    // The weak pointer goes empty once the last strong reference is dropped, which shows no timer
    // or thread still owns the page.
    std::weak_ptr<EveryBusInZhanDianPage> weak = page;
    page.reset();
    env.settle();
    EXPECT_FALSE(weak.lock());
}

TEST_F(StationBoardTest, RoutePanelButtons) {
    auto page = open("200");
    ASSERT_TRUE(tapHeader(*page, 1));
    // 刷新: an immediate list request that reopens this section.
    harness.server().clearRequests();
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*panel(*page), "刷新")));
    env.advance(1);
    // At least two requests: the immediate refresh, then the synchronous row request of the
    // reopened section.
    EXPECT_GE(listRequests(), 2u);
    EXPECT_EQ(openSection(*page), 1);

    // 查看路线: the line detail at this station.
    harness.server().reply("/BusService/Require_RouteStatData/", 200, "[]");
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*panel(*page), "查看路线")));
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    // The line page takes section 1's route, this station as showid, the station name as showTitle
    // and the line name as title.
    EXPECT_EQ(line->routeID(), "9");
    EXPECT_EQ(line->showid(), "200");
    EXPECT_EQ(line->showTitle(), "人民广场");
    EXPECT_EQ(line->title(), "9路");
    harness.stack()->popViewController(false);
    env.advance(1);

    // 到站提醒: a sheet for this line and station.
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*panel(*page), "到站提醒")));
    // The sheet is found on the window by SXView::kTag, not inside the board.
    auto sheet = std::dynamic_pointer_cast<SXView>(harness.window().viewWithTag(SXView::kTag));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->RouteID, "9");
    EXPECT_EQ(sheet->RouteName, "9路");
    EXPECT_EQ(sheet->StationID, "200");
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*sheet, "打开")));
    // Tapping 打开 stores the reminder under Alert, and that stored record makes the next 到站提醒 tap
    // ask first.
    EXPECT_EQ(PublicMethod::getObjectForKey("Alert")["RouteID"].stringValue(), "9");

    // With a reminder on it asks first; 取消 keeps it, 是 replaces it.
    ASSERT_TRUE(tapHeader(*page, 0));
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*panel(*page), "到站提醒")));
    auto alerts = ui::BlockAlertView::visibleBlockAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "温馨提示");
    EXPECT_EQ(alerts[0]->message(), "您是否关闭已设置的到站提醒");
    // The right button keeps the existing reminder: the same sheet stays and goes on polling.
    ASSERT_TRUE(testsupport::tap(alerts[0]->rightButton()));
    EXPECT_EQ(harness.window().viewWithTag(SXView::kTag), sheet);
    EXPECT_TRUE(sheet->isPolling());
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*panel(*page), "到站提醒")));
    alerts = ui::BlockAlertView::visibleBlockAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_TRUE(testsupport::tap(alerts[0]->leftButton()));
    EXPECT_FALSE(sheet->isPolling());
    EXPECT_FALSE(sheet->superview());
    EXPECT_TRUE(PublicMethod::getObjectForKey("Alert").isNil());
    auto fresh = std::dynamic_pointer_cast<SXView>(harness.window().viewWithTag(SXView::kTag));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->RouteID, "7");
    fresh->removeFromSuperview();

    // A panel without a record names no line: its buttons do nothing.
    page->daoZhanTiXing("", "", "");
    page->ChaKanXianLu("", "", "", "");
    EXPECT_FALSE(harness.window().viewWithTag(SXView::kTag));
    EXPECT_EQ(harness.top(), page);
}

TEST_F(StationBoardTest, FavouriteAndShare) {
    auto page = open("200");
    // Index 2 of the menu toggles the favourite. The first call adds station 200 and the second
    // removes it, each with its own toast.
    page->saveFavourite(*page->menu(), 2);
    EXPECT_TRUE(PublicMethod::isFavouriteStation("200"));
    // The stored name is the station name with the memo in full-width brackets.
    EXPECT_EQ(PublicMethod::getFavouriteStation()[0]["name"].stringValue(), "人民广场（北口）");
    page->saveFavourite(*page->menu(), 2);
    EXPECT_FALSE(PublicMethod::isFavouriteStation("200"));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"收藏成功", "取消收藏成功"}));
    // The share text lists each line with its terminal, separated by semicolons, in section order.
    EXPECT_EQ(page->shareText(), "人民广场属于以下线路：7路(火车站);9路(东门);12路(体育馆)。");
    harness.stack()->popViewController(false);
    env.advance(3);

    // A null memo adds nothing.
    page = open("201");
    page->saveFavourite(*page->menu(), 2);
    EXPECT_EQ(PublicMethod::getFavouriteStation()[0]["name"].stringValue(), "市政府");
    PublicMethod::deleteFavouriteStation("201");
    harness.stack()->popViewController(false);
    env.advance(3);

    // The station request failed: the board's own station, so the entry can be found and removed.
    harness.server().hold(kStation);
    page = open("201", "市政府");
    page->saveFavourite(*page->menu(), 2);
    // The entry is built from the board's own ID and the name passed to open, so
    // isFavouriteStation matches it and the second call removes it.
    const Value entry = PublicMethod::getFavouriteStation()[0];
    EXPECT_EQ(entry["StationID"].stringValue(), "201");
    EXPECT_EQ(entry["StationName"].stringValue(), "市政府");
    EXPECT_EQ(entry["name"].stringValue(), "市政府");
    EXPECT_TRUE(PublicMethod::isFavouriteStation("201"));
    page->saveFavourite(*page->menu(), 2);
    EXPECT_FALSE(PublicMethod::isFavouriteStation("201"));
}

TEST_F(StationBoardTest, MenuPagesGetTheStation) {
    auto page = open("200");
    // Menu pages get the station. The notices page gets this station ID and an empty route ID, not
    // an absent one.
    page->goZiXun();
    env.advance(1);
    auto notices = harness.topAs<ZiXunXinXi>();
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->stationID(), std::optional<std::string>("200"));
    EXPECT_EQ(notices->routeID(), std::optional<std::string>(""));
    harness.stack()->popViewController(false);
    page->goAdvice();
    env.advance(1);
    auto advice = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(advice);
    // The advice text names the station inside its leading tag.
    EXPECT_EQ(advice->text(), "#对人民广场站点的意见#:");
}

}  // namespace

namespace {

// Another board over this one stores its own station's list under the same
// key; this board's panel, made again when the rider scrolls back to it
// after its refresh failed, keeps to its own station's lines.
TEST_F(StationBoardTest, APanelMadeAgainAfterAScrollKeepsToItsOwnStation) {
    // Station 300's list holds 40 records, routes 300 to 339. That is long enough for a 300-point
    // scroll to take section 0's row off the screen.
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += (i ? "," : "") + record(std::to_string(300 + i), std::to_string(300 + i) + "路", "终点站", "300",
                                         "长街", 1);
    }
    // The flag is shared with the handler so the test can make station 300's later list requests
    // fail after the first panel is built.
    auto failing = std::make_shared<std::atomic<bool>>(false);
    harness.server().handle(kList, [this, lines, failing](const testsupport::ReceivedRequest& r) {
        const std::string id = queryValue(r.target, "StationID");
        // Other stations get their usual reply. Only station 300 uses the 40 records and can fail.
        if (id != "300") return json(listReply(id));
        if (*failing) return testsupport::Reply{500, "", "text/plain", {}};
        return json("[" + lines + "]");
    });
    auto lower = open("300");
    ASSERT_TRUE(tapHeader(*lower, 0));
    ASSERT_TRUE(panel(*lower));
    // The first panel shows route 300, the first record.
    ASSERT_EQ(panel(*lower)->eachDictInfo()["RouteID"].intValue(), 300);
    auto upper = open("201");
    ASSERT_TRUE(tapHeader(*upper, 0));
    *failing = true;
    harness.stack()->popViewController(true);
    env.advance(1);
    ASSERT_EQ(harness.top(), lower);

    auto table = lower->tableview();
    // Scrolling away drops the row's cell, and scrolling back builds the panel again.
    testsupport::scrollListBy(env, *table, 300);
    ASSERT_FALSE(table->cellForRow({0, 0})) << "the open section's row is still made";
    testsupport::scrollListBy(env, *table, -300);
    ASSERT_TRUE(table->cellForRow({0, 0}));
    ASSERT_TRUE(panel(*lower));
    // Route 300 and station 300 show the panel was built from station 300's records and not from
    // station 201's.
    EXPECT_EQ(panel(*lower)->eachDictInfo()["RouteID"].intValue(), 300);
    EXPECT_EQ(panel(*lower)->eachDictInfo()["StationID"].stringValue(), "300");
}

}  // namespace
