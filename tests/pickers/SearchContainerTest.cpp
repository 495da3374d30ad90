// The search container driven as a rider would: the trip page's query with
// a typed name opens it, the station tab searches once, the place tab on its
// first show, and a picked station or place fills the field the search was
// for and leaves the trip page on top.

#include "PickerFixture.h"

#include "info/TravellingRouteTableView.h"
#include "mapkit/MBMapView.h"
#include "services/SharingMenu.h"
#include "support/app/RequestQuery.h"
#include "support/app/PlaceData.h"
#include "support/app/ShareSheet.h"
#include "support/app/TableRows.h"
#include "trip/TripPoint.h"

namespace pickertest {
namespace {

// Two places for the place tab: the first has an address, which a pick copies into the end's
// StationMemo, and the second has none, which the share text shows as 暂无信息.
std::vector<mapkit::MBPoiRecord> lakePlaces() {
    return {{"岚湖公园", "柯岚市岚湖路1号", 800, {12056900, 3128900}, 4},
            {"岚湖鱼庄", std::nullopt, 900, {12056860, 3128820}, 0}};
}

class SearchContainerTest : public PickerTest {
protected:
    // The trip page behind the search, replaced by each openSearch, so a test can check it is back
    // on top after a pick and read the field the pick filled.
    std::shared_ptr<RoadWayPage> trip;

    // The rider types text into an end and presses the query button.
    std::shared_ptr<SearchResult> openSearch(const std::string& text, bool start = true) {
        trip = open();
        // Only the start is emptied first; an end search types into the end field as it stands.
        if (start) field(*trip, true)->setText("");
        type(*trip, start, text);
        field(*trip, start)->pressReturn();
        tapQuery(*trip);
        // Settling lets the push of the search page and its station request run, so the page read
        // below is the one the query opened.
        env.settle();
        auto search = harness.topAs<SearchResult>();
        EXPECT_TRUE(search);
        return search;
    }
    bool tapTab(SearchResult& search, int tag) {
        // The 0.3 seconds and the settle let the tab switch, and any search it starts, run before
        // the test looks; the result says whether a view with that tag was found and tapped.
        const bool tapped = testsupport::tap(search.view()->viewWithTag(tag));
        env.advance(0.3);
        env.settle();
        return tapped;
    }
    std::vector<std::string> stationRows(SearchResult& search) {
        std::vector<std::string> out;
        auto table = search.SouSuoView()->SearchTableview();
        for (int r = 0; r < table->numberOfRows(0); ++r) {
            auto cell = table->cellForRow({0, r});
            // Tag 2 holds the station name and tag 3 its memo; a row missing either shows as "?",
            // so the comparison fails rather than the test dereferencing null.
            auto name = cell ? cell->viewWithTag<ui::Label>(2) : nullptr;
            auto memo = cell ? cell->viewWithTag<ui::Label>(3) : nullptr;
            out.push_back(name && memo ? name->text() + "|" + memo->text() : "?");
        }
        return out;
    }
    void serveStations(const std::string& body) { harness.server().reply(kStationSearchPath, 200, body); }
};

TEST_F(SearchContainerTest, OpensOnTheStationTabWithOneEscapedSearchAndKeepsEachTab) {
    serveStations(triptest::stationsJson(2));
    // The typed text is padded and holds an ampersand: the request carries it trimmed, with &
    // escaped as %26 so it stays inside the StationName value, and the Chinese characters as
    // percent-encoded UTF-8.
    auto search = openSearch("  岚湖&x ");
    EXPECT_EQ(search->title(), "搜索结果");
    ASSERT_EQ(requests(kStationSearchPath), 1u);
    const auto sent = harness.server().requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.target, std::string(kStationSearchPath) + "?StationName=%E5%B2%9A%E6%B9%96%26x");
    EXPECT_EQ(search->SelectTab(), 0);
    EXPECT_EQ(stationRows(*search), (std::vector<std::string>{"市民广场|侧0", "市民广场|侧1"}));
    // Until the place tab is first shown its map view does not exist, and no place query has gone
    // out.
    EXPECT_FALSE(search->LuMapView());
    EXPECT_TRUE(mapkit::MBPoiQuery::sentRequests().empty());

    ASSERT_TRUE(tapTab(*search, SearchResult::kPlaceTabTag));
    EXPECT_EQ(search->SelectTab(), 1);
    ASSERT_TRUE(search->LuMapView());
    ASSERT_EQ(mapkit::MBPoiQuery::sentRequests().size(), 1u);
    EXPECT_EQ(mapkit::MBPoiQuery::sentRequests()[0].keyword, "岚湖&x");
    // The shown tab's view is the container's last subview, so it is drawn over the other.
    EXPECT_EQ(search->view()->subviews().back(), search->LuMapView()->view());

    // Switching back and forth only reorders the two views: the counts below stay at one station
    // search and one place query.
    ASSERT_TRUE(tapTab(*search, SearchResult::kStationTabTag));
    EXPECT_EQ(search->view()->subviews().back(), search->SouSuoView()->view());
    ASSERT_TRUE(tapTab(*search, SearchResult::kPlaceTabTag));
    EXPECT_EQ(requests(kStationSearchPath), 1u);
    EXPECT_EQ(mapkit::MBPoiQuery::sentRequests().size(), 1u);
    EXPECT_EQ(search->view()->subviews().back(), search->LuMapView()->view());
}

TEST_F(SearchContainerTest, AStationPickFillsTheStartAndLeavesTheTripPageOnTop) {
    serveStations(triptest::stationsJson(2));
    auto search = openSearch("市民");
    ASSERT_TRUE(testsupport::tapText(harness.window(), "侧1"));
    // The pick pops the search; advancing one transition lets the slide finish before the top is
    // checked.
    env.advance(kSlide);
    env.settle();
    EXPECT_EQ(harness.top().get(), trip.get());
    EXPECT_EQ(trip->startField()->text(), "市民广场");
    EXPECT_EQ(TripPoint::text(trip->sartPointDict(), "StationID"), "20502");
}

TEST_F(SearchContainerTest, APlacePickFillsTheEndThroughTheContainer) {
    serveStations("[]");
    auto search = openSearch("岚湖", false);
    ASSERT_TRUE(tapTab(*search, SearchResult::kPlaceTabTag));
    // The false tells the query that no further page follows.
    ASSERT_TRUE(mapkit::MBPoiQuery::answerPage(lakePlaces(), false));
    env.settle();
    ASSERT_TRUE(testsupport::tapText(harness.window(), "岚湖公园"));
    env.advance(kSlide);
    env.settle();
    EXPECT_EQ(harness.top().get(), trip.get());
    EXPECT_EQ(trip->endField()->text(), "岚湖公园");
    // The end's point takes the place's address as StationMemo and its first coordinate, 12056900,
    // as the Longitude text.
    EXPECT_EQ(TripPoint::text(trip->stopPointDict(), "StationMemo"), "柯岚市岚湖路1号");
    EXPECT_EQ(TripPoint::text(trip->stopPointDict(), "Longitude"), "12056900");
}

TEST_F(SearchContainerTest, RepliesWithoutStationsLeaveTheListSilently) {
    const struct {
        const char* body;
        std::size_t rows;
    } cases[] = {
        {"[]", 0}, {"{}", 0}, {"garbage", 0}, {"", 0}, {"{\"StationName\":\"x\"}", 0}, {"[1,\"x\",null]", 0},
        {R"([1,{"StationName":"东站","StationMemo":null}])", 1},
    };
    // Each case opens a new search: only a JSON array's object elements become rows, so a
    // non-array, an empty or broken body, a bare object and an array of non-objects all give none,
    // while the last case keeps its one object despite the null memo and the number before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        serveStations(c.body);
        // Cleared each round so a toast left by an earlier case cannot count against this one.
        clearToasts();
        auto search = openSearch("东站");
        EXPECT_EQ(search->SouSuoView()->SearchArray().size(), c.rows);
        EXPECT_EQ(search->SouSuoView()->SearchTableview()->numberOfRows(0), int(c.rows));
        // A reply without stations is not reported as a network failure.
        EXPECT_TRUE(toasts().empty());
        harness.stack()->popToRootViewController(false);
        env.settle();
    }
}

TEST_F(SearchContainerTest, AFailedSearchToasts) {
    // The station reply is held back, so the search shows the network toast and no rows; releasing
    // it at the end lets the waiting request finish within the test.
    harness.server().releaseAfter(kStationSearchPath, 6);
    harness.server().hold(kStationSearchPath);
    auto search = openSearch("东站");
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(search->SouSuoView()->SearchTableview()->numberOfRows(0), 0);
    harness.server().release(kStationSearchPath);
}

TEST_F(SearchContainerTest, SharesTheTabOnShowAndOpensFeedback) {
    serveStations("[]");
    auto search = openSearch("东站");
    EXPECT_EQ(search->shareText(), "导乘站点查询：。");

    serveStations(
        R"j([{"StationName":"东站(北)","StationMemo":null},{"StationName":"东站","StationMemo":"中和路"},{"StationName":"东站南"}])j");
    // Re-running the station search against the new body refreshes the share text: entries
    // numbered 1、, 2、 and so on, joined by ；, with a null or missing memo read as 暂无信息.
    search->SouSuoView()->seachTableviewing();
    EXPECT_EQ(search->shareText(),
              "导乘站点查询：1、东站(北) 地址：暂无信息；2、东站 地址：中和路；3、东站南 地址：暂无信息。");

    ASSERT_TRUE(tapTab(*search, SearchResult::kPlaceTabTag));
    ASSERT_TRUE(mapkit::MBPoiQuery::answerPage(lakePlaces(), false));
    env.settle();
    EXPECT_EQ(search->shareText(), "导乘站点查询：1、岚湖公园 地址：柯岚市岚湖路1号；2、岚湖鱼庄 地址：暂无信息。");

    auto& sharing = services::SharingMenu::shared();
    const auto before = sharing.publications().size();
    // Menu item 0 asks how to share; button 1, text sharing, publishes one item that contains the
    // share text, while button 0 below cancels and publishes nothing.
    search->menuDidSelectItem(*search->menu(), 0);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "选择分享方式");
    EXPECT_EQ(alerts[0]->tag(), 800);
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
    alerts[0]->dismiss(1);
    env.settle();
    ASSERT_EQ(sharing.publications().size(), before + 1);
    EXPECT_NE(sharing.publications().back().content.value_or("").find(search->shareText()), std::string::npos);
    EXPECT_TRUE(testsupport::answerShareSheet(harness.window(), env, "微信"));
    search->menuDidSelectItem(*search->menu(), 0);
    ui::AlertView::visibleAlerts().at(0)->dismiss(0);
    env.settle();
    EXPECT_EQ(sharing.publications().size(), before + 1);

    search->menuDidSelectItem(*search->menu(), 1);
    env.advance(1);
    auto advice = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->text(), "#对周边搜索的意见#:");
}

TEST_F(SearchContainerTest, ClosingWithAPlacePagePendingIsSafe) {
    serveStations("[]");
    auto search = openSearch("岚湖");
    ASSERT_TRUE(tapTab(*search, SearchResult::kPlaceTabTag));
    // The page is popped while the place query is still unanswered: the list closes and stops
    // being the query's delegate, so the late answer below leaves its list empty.
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_TRUE(search->LuMapView()->isClosed());
    EXPECT_FALSE(mapkit::MBPoiQuery::sharedInstance().delegate());
    mapkit::MBPoiQuery::answerPage(lakePlaces(), true);
    env.settle();
    EXPECT_TRUE(search->LuMapView()->poiList().empty());
}

// "岚<from>" to "岚<to>".
std::vector<std::string> lanPlaces(int from, int to) {
    std::vector<std::string> names;
    for (int k = from; k <= to; ++k) names.push_back("岚" + std::to_string(k));
    return names;
}

TEST_F(SearchContainerTest, OnePullUpShowsTheNextTenPlacesAndTheNextPullTheLastOne) {
    serveStations("[]");
    // How far the finger goes on once a load has started.
    for (const double past : {1.0, 35.0, 100.0, 345.0}) {
        SCOPED_TRACE(past);
        // The kit answers on the next pass of the main loop, while the finger still moves.
        mapkit::MBPoiQuery::reset();
        testsupport::answerPlacesFromData(env.root(), "岚", 21, mapkit::MBMapView::startingCenter());
        auto search = openSearch("岚", false);
        ASSERT_TRUE(tapTab(*search, SearchResult::kPlaceTabTag));
        auto table = search->LuMapView()->tableView();
        ASSERT_EQ(testsupport::rowLabels(*table, 2), lanPlaces(1, 10));

        // The first pull travels just past the point where loading starts and then past further;
        // the next ten rows replace the first ten.
        testsupport::pullUpSlowly(env, *table, testsupport::travelToLoadMore(*search->LuMapView()) + past);
        EXPECT_EQ(testsupport::rowLabels(*table, 2), lanPlaces(11, 20));
        testsupport::pullUpSlowly(env, *table, past);
        EXPECT_EQ(testsupport::rowLabels(*table, 2), lanPlaces(21, 21));
        std::vector<int> asked;
        for (const auto& r : mapkit::MBPoiQuery::sentRequests()) asked.push_back(r.pageIndex);
        // One request per page, 0 to 2, whatever the distance: moving the finger on after a load
        // has started sends no second request.
        EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
        harness.stack()->popToRootViewController(false);
        env.settle();
    }
}

// The list under a finger that goes down in the screen's right edge scrolls
// with it; the drop-down menu stays closed.
TEST_F(SearchContainerTest, AVerticalDragFromTheRightEdgeScrollsThePlaceList) {
    serveStations("[]");
    mapkit::MBPoiQuery::reset();
    testsupport::answerPlacesFromData(env.root(), "岚", 21, mapkit::MBMapView::startingCenter());
    auto search = openSearch("岚", false);
    ASSERT_TRUE(tapTab(*search, SearchResult::kPlaceTabTag));
    auto table = search->LuMapView()->tableView();
    ASSERT_EQ(table->contentOffset().y, 0);

    // Ten steps from y 500 to y 230 at x 300 give 270 points of travel; an offset above 100 a
    // second later shows the list followed the finger.
    harness.window().drag({300, 500}, {300, 230}, 10);
    env.advance(1);
    EXPECT_GT(table->contentOffset().y, 100);
    EXPECT_FALSE(testsupport::findButton(harness.window(), "设置"));
}

}  // namespace
}  // namespace pickertest
