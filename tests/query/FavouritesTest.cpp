/*
 * Tests the favourites list page: opening it, switching among its four tabs, tapping rows to open
 * detail pages, and swipe-deleting entries. Favourites are saved through PublicMethod before the
 * page opens, or while another page covers it. Each test checks both the rows shown and what is
 * stored. The helpers advance the test clock after each push or tap, so transitions and reloads
 * finish before any assertion reads the screen.
 */
#include <gtest/gtest.h>

#include "QueryFixture.h"
#include "info/AdvertisingDetail.h"
#include "lines/EachBusListPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/MyShouCangList.h"
#include "trip/BusroutesPageDetail.h"

using namespace querytest;
using foundation::Value;

namespace {

class FavouritesTest : public QueryTest {
protected:
    // The page is pushed with animation, so the clock is moved by the full transition time before
    // the page is returned. Without this the page may not be on top or loaded yet.
    std::shared_ptr<MyShouCangList> openList() {
        auto page = std::make_shared<MyShouCangList>();
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }
    // ASSERT inside a void helper only returns from the helper, so a failed tap lets the calling
    // test go on. settle() lets the tab's reload and any toast run.
    void tapTab(const std::string& title) {
        ASSERT_TRUE(harness.tapTitle(title));
        env.settle();
    }
    // Rows are in section 0. The cell must exist before it is tapped. The one-second advance lets
    // the pushed detail page finish its transition before harness.topAs looks for it.
    void tapRow(MyShouCangList& page, int row) {
        auto cell = page.tableview()->cellForRow({0, row});
        ASSERT_TRUE(cell);
        page.tableview()->tapCell(*cell);
        env.advance(1);
    }
    // Builds a route-plan dictionary with every key filled in. Only name and detail vary, so two
    // plans saved under the same title can be told apart by detail.
    static Value plan(const std::string& name, const std::string& detail) {
        return Value::dictionary({{"detail", detail},
                                  {"walkArray", Value::array({Value("w")})},
                                  {"lineArray", Value::array({Value("l")})},
                                  {"linePointArray", Value::array({Value("p")})},
                                  {"beginPoint", "120.58,31.27"},
                                  {"overPoint", "120.60,31.30"},
                                  {"beginPointName", "南门外"},
                                  {"overPointName", "岚湖公园"},
                                  {"name", name}});
    }
};

TEST_F(FavouritesTest, EmptyTabsShowTheirToasts) {
    auto page = openList();
    EXPECT_EQ(page->xianluOrGongjiao(), 0);
    // The first tab shows its empty-state toast as soon as the page opens, before any tap.
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂无导乘收藏"});
    // Waiting three seconds between tabs means each check sees only the toast of the tab just
    // tapped.
    env.advance(3);
    const std::vector<std::pair<std::string, std::string>> tabs = {
        {"导乘方案", "暂无导乘方案收藏"}, {"线路站点", "暂无公交线路站点收藏"}, {"资讯消息", "暂无资讯消息收藏"}};
    for (const auto& [tab, toast] : tabs) {
        tapTab(tab);
        EXPECT_EQ(toasts(), std::vector<std::string>{toast});
        env.advance(3);
    }
    EXPECT_EQ(page->underline()->frame(), (ui::Rect{210, 34, 100, 2}));
    // Coming back with an empty list shows no toast.
    auto other = std::make_shared<BasePage>();
    // Pushing a page without animation and going back makes the list appear again, this time with
    // no tab tapped.
    harness.stack()->pushViewController(other, false);
    back();
    EXPECT_TRUE(toasts().empty());
}

TEST_F(FavouritesTest, FourKindsOfEntryOpenTheirPages) {
    // The plan's own name is empty, yet the row shows the title it was saved under.
    PublicMethod::saveFavouriteRoadWayPlan("南门外 -> 岚湖公园", plan("", "d1"));
    PublicMethod::saveFavouriteStation("南门外澄波路南侧", Value::dictionary({{"StationID", "20061"}, {"StationName", "南门外"}}));
    PublicMethod::saveFavouriteRoute("7", "7路", "11", "火车站");
    // Both news titles contain '?'. The rows show only the text before it, so "春节?调整" becomes "春节"
    // and "?开头" becomes an empty row that can still be tapped.
    PublicMethod::saveNews(Value::dictionary({{"ID", "n1"}, {"Title", "春节?调整"}}));
    PublicMethod::saveNews(Value::dictionary({{"ID", "n2"}, {"Title", "?开头"}}));

    auto page = openList();
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(rows(*page->tableview()), std::vector<std::string>{"南门外 -> 岚湖公园"});
    tapRow(*page, 0);
    auto detail = harness.topAs<BusroutesPageDetail>();
    ASSERT_TRUE(detail);
    back();

    tapTab("线路站点");
    // Lines first, whatever their age; a whole-line favourite ends in a blank.
    EXPECT_EQ(rows(*page->tableview()), (std::vector<std::string>{"7路 开往火车站 ", "南门外澄波路南侧"}));
    tapRow(*page, 0);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "7");
    // A whole-line favourite opens the line with an empty showid.
    EXPECT_EQ(line->showid(), "");
    back();
    tapRow(*page, 1);
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->stationID(), "20061");
    EXPECT_EQ(board->title(), "南门外");
    back();

    tapTab("资讯消息");
    EXPECT_EQ(rows(*page->tableview()), (std::vector<std::string>{"春节", ""}));
    tapRow(*page, 1);
    ASSERT_TRUE(harness.topAs<AdvertisingDetail>());
}

TEST_F(FavouritesTest, SwipesDeleteEachKind) {
    PublicMethod::saveFavouriteRoadWayPlan("A -> B", plan("", "d1"));
    // Two plans share one title and both are kept. Deleting row 1 leaves d2, so row 0 held the
    // later save.
    PublicMethod::saveFavouriteRoadWayPlan("A -> B", plan("", "d2"));
    PublicMethod::saveFavouriteStation("南门外", Value::dictionary({{"StationID", "20061"}, {"StationName", "南门外"}}));
    PublicMethod::saveFavouriteRoute("7", "7路", "11", "火车站");
    PublicMethod::saveFavouriteRouteStation("7", "7路", "11", "火车站", "103", "体育馆");
    PublicMethod::saveNews(Value::dictionary({{"ID", "n1"}, {"Title", "一"}}));

    auto page = openList();
    swipeDelete(*page->tableview(), 1);
    ASSERT_EQ(PublicMethod::getFavouriteRoadWayPlan().count(), 1u);
    EXPECT_EQ(PublicMethod::getFavouriteRoadWayPlan()[0]["detail"].stringValue(), "d2");
    EXPECT_EQ(page->tableview()->numberOfRows(0), 1);

    tapTab("线路站点");
    ASSERT_EQ(page->tableview()->numberOfRows(0), 3);
    swipeDelete(*page->tableview(), 0);  // the station favourite of line 7
    // Removing the line's station favourite leaves the favourite of the whole line untouched.
    EXPECT_TRUE(PublicMethod::isFavouriteRoute("7"));
    EXPECT_FALSE(PublicMethod::isFavouriteRouteStation("7", "11", "103"));
    swipeDelete(*page->tableview(), 0);  // the whole line: only the station rows stay
    EXPECT_EQ(rows(*page->tableview()), std::vector<std::string>{"南门外"});
    swipeDelete(*page->tableview(), 0);
    EXPECT_TRUE(PublicMethod::getFavouriteStation().empty());

    tapTab("资讯消息");
    swipeDelete(*page->tableview(), 0);
    EXPECT_TRUE(PublicMethod::getFavouriteNews().empty());
    EXPECT_EQ(page->tableview()->numberOfRows(0), 0);
}

TEST_F(FavouritesTest, ChangesMadeElsewhereShowOnReturn) {
    auto page = openList();
    tapTab("线路站点");
    auto other = std::make_shared<BasePage>();
    harness.stack()->pushViewController(other, false);
    // The route is saved while another page covers the list. On return, the tab still selected
    // reloads and shows it.
    PublicMethod::saveFavouriteRoute("9", "9路", "31", "环城");
    back();
    EXPECT_EQ(rows(*page->tableview()), std::vector<std::string>{"9路 开往环城 "});
}

}  // namespace
