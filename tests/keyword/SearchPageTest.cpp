// The keyword place search page driven as a rider would: its cities from the
// map kit's region tree, the city picker holding the next search to a region,
// the search around the map's centre with its answers, and the chosen place
// marked on the map on each return from the result list.

#include "KeywordFixture.h"

#include <algorithm>

#include "shell/AppConfig.h"
#include "support/Screen.h"

namespace keywordtest {
namespace {

// Builds one region tree node from an id, a name and its children. The children are moved in, so a
// whole tree can be written as one nested call.
MBRegionTreeNode node(int id, std::string name, std::vector<MBRegionTreeNode> children = {}) {
    return {id, std::move(name), std::move(children)};
}

// Three levels below the root: 甲省 holds 甲市 and 乙市, 丙市 stands alone,
// 丁省 holds 丁区 which holds 戊镇.
MBRegionTreeNode threeLevels() {
    // Ids 10, 20 and 30 start branches of depth two, one and three. A correct leaf walk therefore
    // has to descend a different number of levels in each branch, and yields 甲市(11), 乙市(12),
    // 丙市(20) and 戊镇(32) in that order.
    return node(0, "根", {node(10, "甲省", {node(11, "甲市"), node(12, "乙市")}), node(20, "丙市"),
                          node(30, "丁省", {node(31, "丁区", {node(32, "戊镇")})})});
}

// Collects each node's chineseName in order, so a city list can be compared with a plain vector of
// names.
std::vector<std::string> names(const std::vector<mapkit::MBRegionNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.chineseName);
    return out;
}

using SearchPageTest = KeywordTest;

// The page's cities must be exactly the leaves, in depth-first order. The picker starts hidden
// with one row per leaf. The log must show every non-root node followed by "num:" and its child
// count.
TEST_F(SearchPageTest, TheCitiesAreTheLeavesOfTheRegionTreeDepthFirstEachChildLogged) {
    MBRegionTree::setTree(threeLevels());
    auto page = openSearch();
    EXPECT_EQ(names(page->citys()), (std::vector<std::string>{"甲市", "乙市", "丙市", "戊镇"}));
    const auto picker = page->pv_citys();
    ASSERT_EQ(picker->numberOfRows(), 4);
    EXPECT_EQ(picker->titleForRow(3), "戊镇");
    EXPECT_TRUE(picker->isHidden());

    // Each name is followed by its child count: 甲省 has 2, 丁省 and 丁区 have 1 each, and every leaf
    // has 0.
    const std::vector<std::string> walk = {"甲省", "num:2", "甲市", "num:0", "乙市", "num:0", "丙市", "num:0",
                                           "丁省", "num:1", "丁区", "num:1", "戊镇", "num:0"};
    const auto lines = env.logLines();
    // The walk is located by its first entry because other lines may come before it in the log.
    // The slice compared below is clamped to the lines that remain, so a short log fails the
    // comparison instead of reading past the end.
    auto first = std::find(lines.begin(), lines.end(), walk.front());
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(std::vector<std::string>(first, first + std::min<std::ptrdiff_t>(lines.end() - first, walk.size())),
              walk);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "根"), 0) << "the root itself is not logged";
}

// No tree is set here, so the page gets the tree openSearch starts with. That tree has four
// cities, and the first city's nodeId must equal the configured mapRegionId.
TEST_F(SearchPageTest, TheKitsTreeOffersTheProvincesCitiesWithTheServedCityAtTheConfiguredRegion) {
    auto page = openSearch();
    EXPECT_EQ(names(page->citys()), (std::vector<std::string>{"柯岚市", "澄波市", "青枫市", "云杉市"}));
    EXPECT_EQ(page->citys().front().nodeId, AppConfig::current().mapRegionId());
}

// With std::nullopt there is no tree. The picker still opens, but it has no rows, and a tap on it
// keeps the default button title. The search that follows goes out with regionId 1.
TEST_F(SearchPageTest, AnEmptyTreeGivesAnEmptyPickerAndSearchesStayInRegionOne) {
    MBRegionTree::setTree(std::nullopt);
    auto page = openSearch();
    EXPECT_TRUE(page->citys().empty());
    ASSERT_TRUE(testsupport::tap(page->btn_city()));
    EXPECT_FALSE(page->pv_citys()->isHidden());
    EXPECT_EQ(page->pv_citys()->numberOfRows(), 0);
    EXPECT_TRUE(testsupport::tap(page->pv_citys()));  // a tap on nothing chooses nothing
    // The title stays kCityTitle because there was no row to choose.
    EXPECT_EQ(page->btn_city()->currentTitle(), KeyWordViewController::kCityTitle);
    ASSERT_TRUE(testsupport::tap(page->btn_city()));
    search(*page, "面馆");
    ASSERT_EQ(sentCount(), 1u);
    // A search with no city chosen carries regionId 1, the same as in the map-centre test.
    EXPECT_EQ(MBPoiQuery::sentRequests()[0].regionId, 1);
}

// Choosing a city changes the region only for later searches. The request already sent keeps
// regionId 1, and its answer still opens the list.
TEST_F(SearchPageTest, ChoosingACityHoldsTheNextSearchNotTheOneSent) {
    MBRegionTree::setTree(threeLevels());
    auto page = openSearch();
    search(*page, "银行");
    ASSERT_EQ(sentCount(), 1u);

    ASSERT_TRUE(testsupport::tap(page->btn_city()));
    const auto picker = page->pv_citys();
    ASSERT_FALSE(picker->isHidden());
    // The rider taps the row of 丙市, two below the middle band.
    const ui::Rect row = picker->convertRectToWindow(picker->rectForRow(2));
    ASSERT_TRUE(window().tap({row.midX(), row.midY()}));
    EXPECT_EQ(page->btn_city()->currentTitle(), "丙市");
    EXPECT_TRUE(picker->isHidden());
    EXPECT_EQ(MBPoiQuery::sentRequests()[0].regionId, 1);  // already sent

    // The answer to the first search still opens its list; back, and search again.
    auto list = answerWithList(places("甲", 2));
    ASSERT_TRUE(list);
    // Popping the list and finishing the slide brings the search page back on top before the
    // second search.
    harness.stack()->popViewController(true);
    slide();
    search(*page, "银行");
    ASSERT_EQ(sentCount(), 2u);
    // The second request carries 20, the id of 丙市 chosen above.
    EXPECT_EQ(MBPoiQuery::sentRequests()[1].regionId, 20);

    // The first row can be chosen too.
    ASSERT_TRUE(testsupport::tap(page->btn_city()));
    // selectRow(0) followed by a tap on the picker chooses the selected row, 甲市 with id 11. No
    // search is sent, so the query's regionId is read directly.
    picker->selectRow(0);
    ASSERT_TRUE(testsupport::tap(picker));
    EXPECT_EQ(page->btn_city()->currentTitle(), "甲市");
    EXPECT_EQ(query().regionId(), 11);
}

// An empty keyword leaves the field editing and sends nothing. The hint text ends editing but also
// sends nothing.
TEST_F(SearchPageTest, AnEmptyKeywordOrTheHintSearchesNothing) {
    auto page = openSearch();
    search(*page, "");
    EXPECT_TRUE(page->lbl_keyWord()->isFirstResponder()) << "an empty keyword does nothing at all";
    search(*page, KeyWordViewController::kKeywordHint);
    EXPECT_FALSE(page->lbl_keyWord()->isFirstResponder()) << "editing ends";
    // Advancing one second lets any deferred request or toast appear before the counts are
    // checked.
    env.advance(1);
    EXPECT_EQ(sentCount(), 0u);
    EXPECT_TRUE(toasts().empty());
}

// The page is the query's delegate as soon as it opens. The request takes the keyword, the map's
// world centre at the moment of sending, region 1, mode 0 and page index 0, and editing then ends.
TEST_F(SearchPageTest, TheKeywordIsSearchedAroundTheMapsCentre) {
    auto page = openSearch();
    EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(page.get()));
    const auto moved = mapkit::MapPoint{12057000, 3129000};
    // Moving the centre just before the search shows that the request reads the map when it is
    // sent.
    page->mapView()->setWorldCenter(moved);
    search(*page, "面馆");
    const auto sent = MBPoiQuery::sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].keyword, "面馆");
    EXPECT_EQ(sent[0].center, moved);
    EXPECT_EQ(sent[0].regionId, 1);
    EXPECT_EQ(sent[0].mode, 0);
    EXPECT_EQ(sent[0].pageIndex, 0);
    EXPECT_FALSE(page->lbl_keyWord()->isFirstResponder());
}

// A real drag through the window pans the map away from cityCentre, and a wheel zoom follows. The
// search centre must equal wherever the map ended up.
TEST_F(SearchPageTest, AfterADragTheKeywordIsSearchedAroundWhereTheMapWasMoved) {
    auto page = openSearch();
    auto map = page->mapView();
    const ui::Point open = testsupport::openMapPoint(window(), *map);
    testsupport::expectDragPans(window(), *map, open, {-120, 90});
    EXPECT_NE(map->worldCenter(), cityCentre());
    testsupport::expectWheelZooms(window(), *map, open);
    search(*page, "面馆");
    const auto sent = MBPoiQuery::sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].center, map->worldCenter());
}

// A page of three places pushes the list, which gets them in order. The list then becomes the
// query's delegate, so later answers go to it instead of the search page.
TEST_F(SearchPageTest, APageOfResultsOpensTheListWithThosePlaces) {
    auto page = openSearch();
    search(*page, "面馆");
    auto list = answerWithList(places("面馆", 3));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->poiList().size(), 3u);
    EXPECT_EQ(list->poiList()[2].name, "面馆3");
    EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(list.get()));
    EXPECT_TRUE(toasts().empty());
}

// Each case pairs an answer function with the toast it must raise. Both cases run on the same
// page, so the toast has to be gone before the next search.
TEST_F(SearchPageTest, AFailureAndNoResultShowTheirToasts) {
    auto page = openSearch();
    struct Case {
        bool (*answer)();
        const char* toast;
    };
    for (const Case& c : {Case{&MBPoiQuery::answerFailure, "网络连接不畅"}, Case{&MBPoiQuery::answerNoResult, "无搜索结果"}}) {
        SCOPED_TRACE(c.toast);
        search(*page, "面馆");
        // ASSERT_TRUE stops the case if the answer could not be given to a pending search.
        ASSERT_TRUE(c.answer());
        env.settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        // The page stays on top because neither answer pushes the list.
        EXPECT_EQ(harness.top(), page);
        env.advance(3);  // the toast goes
        env.settle();
        ASSERT_TRUE(toasts().empty());
    }
}

// One tap in and two taps out must land exactly one level below the start, and the zoom must be
// animated.
TEST_F(SearchPageTest, TheZoomButtonsStepTheMapOneLevelAnimated) {
    auto page = openSearch();
    const double start = page->mapView()->zoomLevel();
    ASSERT_TRUE(testsupport::tap(page->zoomInButton()));
    EXPECT_DOUBLE_EQ(page->mapView()->zoomLevel(), start + 1);
    EXPECT_TRUE(page->mapView()->lastZoomAnimated());
    ASSERT_TRUE(testsupport::tap(page->zoomOutButton()));
    ASSERT_TRUE(testsupport::tap(page->zoomOutButton()));
    EXPECT_DOUBLE_EQ(page->mapView()->zoomLevel(), start - 1);
}

// Typing and pressing return only ends editing; it never starts a search.
TEST_F(SearchPageTest, TheReturnKeyEndsEditing) {
    auto page = openSearch();
    ASSERT_TRUE(testsupport::tap(page->lbl_keyWord()));
    ASSERT_TRUE(window().typeText("岚湖"));
    ASSERT_TRUE(window().pressReturn());
    EXPECT_FALSE(page->lbl_keyWord()->isFirstResponder());
    EXPECT_EQ(sentCount(), 0u);
}

// ---- The chosen place on the map

TEST_F(SearchPageTest, AChosenPlaceIsMarkedCentredWithNameAndAddressOneMoreMarkerEachReturn) {
    // Both rounds use the same page. Each tap on row 1's map button pops back to the page and
    // stores that place as the shared favourite. The page adds one marker per return, so round n
    // finds n markers with the newest last.
    auto page = openSearch();
    EXPECT_TRUE(page->mapView()->annotations().empty());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        search(*page, "面馆");
        auto list = answerWithList(places("面馆", 3));
        ASSERT_TRUE(list);
        // Index {0, 1} is section 0, row 1: the second place, 面馆2 at 中和路2号, which is places("面馆",
        // 3)[1].
        auto cell = list->tableView()->cellForRow({0, 1});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(testsupport::tap(testsupport::findButton(*cell, "地图")));
        slide();
        ASSERT_EQ(harness.top(), page);
        const auto chosen = places("面馆", 3)[1];
        // The choice reaches the page through the shared DemoPoiObject, which the page reads when
        // it reappears.
        ASSERT_TRUE(DemoPoiObject::sharedDemoPoiObject().poiFavorite());
        EXPECT_EQ(*DemoPoiObject::sharedDemoPoiObject().poiFavorite(), chosen);

        const auto markers = page->mapView()->annotations();
        ASSERT_EQ(markers.size(), std::size_t(round));
        const auto& m = *markers.back();
        // The newest marker has z level 2, icon 1001 and pivot (0, 0). Its callout is anchored at
        // the top centre and shown, and the map is centred on the place.
        EXPECT_EQ(m.zLevel(), 2);
        EXPECT_EQ(m.iconId(), 1001);
        EXPECT_EQ(m.pivot().x, 0);
        EXPECT_EQ(m.pivot().y, 0);
        EXPECT_EQ(m.position(), chosen.position);
        EXPECT_EQ(m.calloutStyle().anchor.x, 0.5);
        EXPECT_EQ(m.calloutStyle().anchor.y, 0.0);
        EXPECT_EQ(m.title(), "面馆2");
        EXPECT_EQ(m.subTitle(), "中和路2号");
        EXPECT_TRUE(m.isCalloutShown());
        EXPECT_EQ(page->mapView()->worldCenter(), chosen.position);
        // After the return the page is the query's delegate again, so the next round's answer
        // reaches it and not the popped list.
        EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(page.get()));
    }
}

TEST_F(SearchPageTest, APlaceWithoutAddressIsMarkedWithAnEmptySubtitle) {
    auto place = places("茶馆", 1)[0];
    place.address.reset();
    // A favourite set before the page opens is already marked when the page opens. A reset address
    // gives an empty subtitle.
    DemoPoiObject::sharedDemoPoiObject().setPoiFavorite(std::make_shared<MapPlace>(place));
    auto page = openSearch();
    const auto markers = page->mapView()->annotations();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->title(), "茶馆1");
    EXPECT_EQ(markers[0]->subTitle(), "");
}

}  // namespace
}  // namespace keywordtest
