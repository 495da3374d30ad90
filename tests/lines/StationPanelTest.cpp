/*
 * Exercises the open station's panel on the line page. setForecasts chooses how many forecasts the
 * fixture serves, open shows a line at a station, and panelButton finds the panel's buttons by
 * tags 31 to 35. The cases check the panel's size and texts for zero, one and two forecasts, the
 * picture buttons, the favourite and reminder buttons, buttons acting on their own page while
 * another line page was opened over it, screenshots rendered to PNG, and a panel made again after
 * scrolling. Shared state lives in the PublicMethod store: the dianzizhanpai key, the favourites
 * and the Alert reminder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LineFixture.h"
#include "display/Renderer.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/ImageViewController.h"
#include "lines/StationAdvertiseViewController.h"
#include "shell/PublicMethodStore.h"
#include "support/Files.h"
#include "support/app/TableRows.h"
#include "ui/BlockAlertView.h"

using namespace linetest;
using foundation::Value;

namespace {

class StationPanelTest : public LineTest {
protected:
    std::shared_ptr<ui::Button> panelButton(EachBusListPage& page, int tag) {
        // Buttons are looked up in the panel controller's own view, so a tag picks that panel's
        // button and no other.
        return page.subVc()->view()->viewWithTag<ui::Button>(tag);
    }
};

TEST_F(StationPanelTest, ForecastsZeroOneTwo) {
    struct Case {
        int forecasts;
        double height;
        std::vector<std::string> texts;
        std::vector<int> pictureTags;
    };
    // With no forecast the panel shows only the end-of-service text. Each forecast shows its
    // station, bus and time. The picture button is tag 1000 for a lone forecast, and 1001 and 1002
    // when there are two.
    const std::vector<Case> cases = {
        {0, 140, {"当日运营已结束"}, {}},
        {1, 140, {"人民广场(还有1站)", "柯A-01", "约3分钟"}, {1000}},
        {2, 220, {"人民广场(还有1站)", "柯A-01", "约3分钟", "市政府(还有2站)", "柯A-02", "约6分钟"}, {1001, 1002}},
    };
    for (const auto& c : cases) {
        setForecasts(c.forecasts);
        auto page = open("7", "103");
        auto panel = page->subVc();
        ASSERT_TRUE(panel) << c.forecasts;
        EXPECT_EQ(panel->view()->frame().height(), c.height);
        // Station 103 is section 2, so its panel row {2, 0} is as tall as the panel.
        EXPECT_EQ(page->tableView()->rectForRow({2, 0}).height(), c.height);
        for (const auto& t : c.texts) EXPECT_TRUE(testsupport::shows(*panel->view(), t)) << t;
        for (int tag : c.pictureTags) EXPECT_TRUE(panel->view()->viewWithTag<ui::Button>(tag)) << tag;
        for (int tag = 31; tag <= 35; ++tag) {
            auto b = panelButton(*page, tag);
            ASSERT_TRUE(b) << tag;
            // The five buttons sit in one row along the bottom, each 64 wide. With two forecasts,
            // tag 33 is at x 64 × 2 = 128 and y 220 − 37 = 183.
            EXPECT_EQ(b->frame(), (ui::Rect{64.0 * (tag - 31), c.height - 37, 64, 37}));
        }
        EXPECT_EQ(panelButton(*page, 31)->currentTitle(), "电子站牌");
        // Showing the panel stores its station under dianzizhanpai as name||id.
        EXPECT_EQ(PublicMethod::getObjectForKey("dianzizhanpai").stringValue(), "体育馆||103");
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(StationPanelTest, ThePictureButtonsOpenTheirForecastsPicture) {
    // An empty JSON string as the picture reply means there is no picture, which shows as
    // nopic.png.
    harness.server().reply("/BusService/Query_GetPic/", 200, R"("")");
    setForecasts(2);
    auto page = open("7", "103");
    // Tag 1002 is the second forecast's picture button, so the request names that forecast's bus
    // B2 and station S2, together with the page's route and segment.
    ASSERT_TRUE(testsupport::tap(page->subVc()->view()->viewWithTag(1002)));
    env.advance(1);
    auto picture = harness.topAs<ImageViewController>();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Busid(), "B2");
    EXPECT_EQ(picture->StaionId(), "S2");
    EXPECT_EQ(picture->RouteID(), "7");
    EXPECT_EQ(picture->Segmentid(), "11");
    EXPECT_EQ(harness.server().targets().back(),
              "/BusService/Query_GetPic/?RouteID=7&Segmentid=11&StaionId=S2&Busid=B2");
    EXPECT_EQ(picture->img()->imageName(), "nopic.png");
    EXPECT_EQ(barTitle(), "车况");
}

TEST_F(StationPanelTest, FavouriteStationToggle) {
    auto page = open("7", "103");
    // Tag 32 toggles the favourite. Its background turns red when the favourite is saved and back
    // when it is removed, with a toast each time.
    auto b = panelButton(*page, 32);
    EXPECT_EQ(b->currentBackgroundImageName(), "gj_info_btn2.png");
    ASSERT_TRUE(testsupport::tap(b));
    EXPECT_TRUE(PublicMethod::isFavouriteRouteStation("7", "11", "103"));
    EXPECT_EQ(b->currentBackgroundImageName(), "gj_info_btn2_red.png");
    const Value fav = PublicMethod::getFavouriteRouteStation()[0];
    EXPECT_EQ(fav["StationName"].description(), "体育馆");
    EXPECT_EQ(fav["RouteName"].description(), "7路");
    ASSERT_TRUE(testsupport::tap(b));
    EXPECT_FALSE(PublicMethod::isFavouriteRouteStation("7", "11", "103"));
    EXPECT_EQ(b->currentBackgroundImageName(), "gj_info_btn2.png");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"收藏成功", "取消收藏成功"}));
    // A favourite shows red when the panel is built.
    PublicMethod::saveFavouriteRouteStation("7", "7路", "11", "火车站", "103", "体育馆");
    // A favourite saved behind the page shows only after a reload builds the panel again.
    page->tableView()->reloadData();
    EXPECT_EQ(panelButton(*page, 32)->currentBackgroundImageName(), "gj_info_btn2_red.png");
}

TEST_F(StationPanelTest, TheReminderButton) {
    // A reminder for this station: red.
    PublicMethod::setObject(Value::dictionary({{"RouteID", "7"}, {"StationID", "103"}}), "Alert");
    auto page = open("7", "103");
    EXPECT_EQ(panelButton(*page, 34)->currentBackgroundImageName(), "gj_info_btn4_red.png");
    // For another station: plain, yet a tap asks to end it, and 是 opens a sheet for this one.
    PublicMethod::setObject(Value::dictionary({{"RouteID", "7"}, {"StationID", "101"}}), "Alert");
    page->tableView()->reloadData();
    auto b = panelButton(*page, 34);
    EXPECT_EQ(b->currentBackgroundImageName(), "gj_info_btn4.png");
    // With a reminder set for another station the button is plain, but a tap first asks whether to
    // end that reminder.
    ASSERT_TRUE(testsupport::tap(b));
    auto alerts = ui::BlockAlertView::visibleBlockAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "您是否关闭已设置的到站提醒");
    // The left button (是) clears Alert and then opens the reminder sheet for this station and
    // route.
    ASSERT_TRUE(testsupport::tap(alerts[0]->leftButton()));
    EXPECT_TRUE(PublicMethod::getObjectForKey("Alert").isNil());
    auto sheet = std::dynamic_pointer_cast<SXView>(harness.window().viewWithTag(SXView::kTag));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->StationID, "103");
    EXPECT_EQ(sheet->RouteName, "7路");
    // Its 取消 hides it (it stays, idle, until the next sheet) and the button shows the state again.
    auto cancel = testsupport::findButton(*sheet, "取消");
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(testsupport::tap(cancel));
    EXPECT_TRUE(sheet->isHidden());
    // No reminder: each tap shows a sheet, and the window holds one at most.
    page->subVc()->subCateBtnAction(*panelButton(*page, 34));
    page->subVc()->subCateBtnAction(*panelButton(*page, 34));
    int sheets = 0;
    for (const auto& v : harness.window().subviews()) sheets += v->tag() == SXView::kTag;
    EXPECT_EQ(sheets, 1);
}

TEST_F(StationPanelTest, TheLineDetailsButtonsActOnItsOwnPanel) {
    auto lower = open("7", "103");
    auto upper = open("9", "902");
    // The upper page overwrote dianzizhanpai with its own station.
    EXPECT_EQ(PublicMethod::getObjectForKey("dianzizhanpai").stringValue(), "南门||902");
    harness.stack()->popViewController(false);
    env.settle();
    ASSERT_EQ(harness.top(), lower);
    // The lower page's own station, although the key names the upper page's.
    lower->subCateBtnAction(*panelButton(*lower, 31));
    env.advance(1);
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->title(), "体育馆");
    EXPECT_EQ(board->stationID(), "103");
    harness.stack()->popViewController(false);
    lower->subCateBtnAction(*panelButton(*lower, 35));
    env.advance(1);
    auto adverts = harness.topAs<StationAdvertiseViewController>();
    ASSERT_TRUE(adverts);
    EXPECT_EQ(adverts->stationID(), "103");
    harness.stack()->popViewController(false);
    env.advance(1);
    // 刷新 fetches this station's forecasts again.
    harness.server().clearRequests();
    // Tag 33 refreshes, and every forecast request made after the clear must name station 103.
    ASSERT_TRUE(testsupport::tap(panelButton(*lower, 33)));
    ASSERT_GE(forecastRequests(), 1u);
    for (const auto& r : harness.server().requests()) {
        if (r.path == kForecasts) {
            EXPECT_EQ(queryValue(r.target, "StationID"), "103");
        }
    }
}

// The line detail with an open station, as the rider sees it.
TEST_F(StationPanelTest, Screenshot) {
    setCounts("11", R"({"RStaRealTInfoList":[{"RStanum":"0","ExpArriveBusStaNum":"1","StopBusStaNum":"0"},
        {"RStanum":"1","ExpArriveBusStaNum":"1","StopBusStaNum":"2","BusType":2}]})");
    setForecasts(2);
    open("7", "103");
    env.advance(1);
    auto shot = [&](const std::string& name) {
        const std::string png = display::Renderer::renderPNG(harness.window());
        // A render larger than 1000 bytes is taken as a drawn image; it is written to disk only
        // when KELAN_SHOTS names a folder.
        ASSERT_GT(png.size(), 1000u);
        if (const char* dir = std::getenv("KELAN_SHOTS")) testsupport::writeFile(std::string(dir) + "/" + name, png);
    };
    shot("line-detail.png");
    auto page = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(page);
    // The reminder sheet over it.
    page->subVc()->subCateBtnAction(*panelButton(*page, 34));
    env.advance(1);
    shot("reminder-sheet.png");
    // The sheet is removed so that the next shot shows the picture page alone.
    harness.window().viewWithTag(SXView::kTag)->removeFromSuperview();
    // The vehicle picture, when there is none.
    harness.server().reply("/BusService/Query_GetPic/", 200, R"("")");
    ASSERT_TRUE(testsupport::tap(page->subVc()->view()->viewWithTag(1001)));
    env.advance(1);
    shot("vehicle-picture.png");
    harness.stack()->popViewController(false);
    // The two pops close the picture page and then the line page.
    harness.stack()->popViewController(false);
    env.advance(3);

    // A long line opened at a station far down: the station stays in sight.
    std::string stations;
    // Twenty stations, ids 2101 to 2120, named 长街1号站 to 长街20号站.
    for (int i = 1; i <= 20; ++i) {
        stations += std::string(i > 1 ? "," : "") + R"({"StationID":"2)" + std::to_string(100 + i) +
                    R"(","StationName":"长街)" + std::to_string(i) + R"(号站"})";
    }
    harness.server().reply(kLine, 200,
                           R"([{"RouteName":"20路","SegmentList":[{"SegmentID":"41","SegmentName":"长街20号站",)"
                           R"("FirtLastShiftInfo":"早班：06:00","RoutePrice":"票价：2元","StationList":[)" +
                               stations + "]}]}]");
    auto line = open("20", "2115");
    env.advance(1);
    // 2115 is the fifteenth station, at index 14. The table scrolls so that this station's header
    // sits at the top of the view.
    EXPECT_EQ(openSection(*line), 14);
    EXPECT_EQ(line->tableView()->contentOffset().y, line->tableView()->rectForHeader(14).origin.y);
    shot("long-line.png");
}

}  // namespace

namespace {

// Another line detail over this one keeps its own station's forecasts in the
// store too; this page's panel, made again when the rider scrolls back to it,
// still shows the forecasts of its own station.
TEST_F(StationPanelTest, APanelMadeAgainAfterAScrollShowsItsOwnForecasts) {
    std::string stations;
    // Forty stations with ids 4100 to 4139; showid 4101 is section 1.
    for (int i = 0; i < 40; ++i) {
        stations += std::string(i ? "," : "") + R"({"StationID":"4)" + std::to_string(100 + i) +
                    R"(","StationName":"长街)" + std::to_string(i) + R"(号站"})";
    }
    const std::string line40 = R"([{"RouteName":"40路","SegmentList":[{"SegmentID":"41","SegmentName":"长街39号站",)"
                               R"("StationList":[)" + stations + "]}]}]";
    // Route 40 gets the long line, route 9 gets the fixture's kLine9, and any other route gets an
    // empty list.
    harness.server().handle(kLine, [line40](const testsupport::ReceivedRequest& r) {
        const std::string id = queryValue(r.target, "RouteID");
        return json(id == "40" ? line40 : id == "9" ? kLine9 : "[]");
    });
    // Forecasts differ by route: route 40's bus is 柯A-40 and any other route's bus is 柯A-09, so
    // the panel's text shows whose forecasts it holds.
    harness.server().handle(kForecasts, [](const testsupport::ReceivedRequest& r) {
        const bool mine = queryValue(r.target, "RouteID") == "40";
        return json(std::string(R"([{"RealtimeInfoList":[{"ArriveStaName":")") + (mine ? "长街0号站" : "东门") +
                    R"(","ForeCastInfo1":"还有1站","ForeCastInfo2":"约3分钟","BusName":")" +
                    (mine ? "柯A-40" : "柯A-09") + R"("}]}])");
    });
    auto lower = open("40", "4101");
    ASSERT_TRUE(lower->subVc());
    ASSERT_TRUE(testsupport::shows(*lower->subVc()->view(), "柯A-40"));
    open("9", "902");
    harness.stack()->popViewController(false);
    env.settle();
    ASSERT_EQ(harness.top(), lower);

    // Far down the line, so that the open station's row goes, and back.
    auto table = lower->tableView();
    // Scrolling 300 down drops the open station's row, and scrolling back makes the row and its
    // panel again.
    testsupport::scrollListBy(env, *table, 300);
    ASSERT_FALSE(table->cellForRow({1, 0})) << "the open station's row is still made";
    testsupport::scrollListBy(env, *table, -300);
    ASSERT_TRUE(table->cellForRow({1, 0}));
    EXPECT_TRUE(testsupport::shows(*lower->subVc()->view(), "柯A-40"));
    EXPECT_FALSE(testsupport::shows(*lower->subVc()->view(), "柯A-09"));
}

}  // namespace
