// The place list of the search container, driven as a rider would: it
// searches the container's text around the city's centre, shows each page of
// places in place of the last, loads the next page when pulled up near its
// end, and hands a tapped place back through the container.

#include "PlaceFixture.h"

#include "shell/AppConfig.h"
#include "support/Screen.h"
#include "trip/seachCell.h"

namespace placetest {
namespace {

using mapkit::MBPoiQuery;

class PlaceListTest : public PlaceSearchTest {};

TEST_F(PlaceListTest, OpeningSearchesTheTextAroundTheCitysCentreInItsRegion) {
    // Loaded before opening so the first query carries region 3205.
    AppConfig::load(env.root(), {"--map-region=3205"});
    auto c = open("岚湖", 1);
    const auto sent = MBPoiQuery::sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].keyword, "岚湖");
    EXPECT_EQ(sent[0].center, cityCentre());
    EXPECT_EQ(sent[0].regionId, 3205);
    EXPECT_EQ(sent[0].mode, 0);
    EXPECT_EQ(sent[0].pageIndex, 0);
    EXPECT_EQ(c->list->mapView()->worldCenter(), cityCentre());
    EXPECT_FALSE(c->list->mapView()->superview());  // the map is never shown
    // The list itself receives the query's answers.
    EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(c->list.get()));
    EXPECT_TRUE(c->list->poiList().empty());
}

TEST_F(PlaceListTest, TheCurrentPlaceSearchesNothing) {
    // This text starts no search, even after a second, and the list stays empty.
    auto c = open("当前位置");
    env.advance(1);
    EXPECT_EQ(sentCount(), 0u);
    EXPECT_EQ(c->list->tableView()->numberOfRows(0), 0);
}

TEST_F(PlaceListTest, EachPageReplacesTheList) {
    auto c = open();
    auto& list = *c->list;
    ASSERT_TRUE(MBPoiQuery::answerPage(places("甲", 10), true));
    env.settle();
    ASSERT_EQ(rowTexts(list).size(), 10u);
    EXPECT_EQ(rowTexts(list).front(), "甲1|中和路1号");
    // True because the page was answered with more to come.
    EXPECT_TRUE(list.canLoadMore());

    pullUp(list);
    const auto sent = MBPoiQuery::sentRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].pageIndex, 1);
    EXPECT_EQ(sent[1].keyword, "岚湖");
    // Once the next page's request has gone out, the loading state and spinner are already
    // cleared, while the old rows stay until the answer arrives.
    EXPECT_FALSE(list.isLoadingMore());
    EXPECT_FALSE(list.footer->activityIndicator()->isAnimating());
    // Until the next page arrives the rows stay.
    EXPECT_EQ(rowTexts(list).size(), 10u);

    ASSERT_TRUE(MBPoiQuery::answerPage(places("乙", 3), false));
    env.settle();
    EXPECT_EQ(rowTexts(list), (std::vector<std::string>{"乙1|中和路1号", "乙2|中和路2号", "乙3|中和路3号"}));
    // The false marks this as the last page, so no further load is offered.
    EXPECT_FALSE(list.canLoadMore());
    EXPECT_TRUE(list.footer->infoLabel()->isHidden());
    EXPECT_TRUE(testsupport::toastTexts(window()).empty());
}

TEST_F(PlaceListTest, TheFooterSpeaksNearTheEndAndLoadsBelowTwentyPoints) {
    auto c = open();
    auto& list = *c->list;
    MBPoiQuery::answerPage(places("甲", 10), true);
    env.settle();
    // The footer's height: nearer the end than this, the footer shows its text.
    const double footer = list.loadMoreDistance();
    struct Case {
        double left;  // points still to scroll to the end
        const char* text;
        std::size_t sent;
    };
    const Case cases[] = {
        {footer + 5, "", 1},                // farther than the footer's height: nothing
        {footer - 5, "上拉加载更多...", 1},  // near
        {20, "上拉加载更多...", 1},          // exactly 20: nothing changes
        {19, "正在加载...", 1},              // nearer than 20: loading starts...
    };
    // The cases run in order on one list, so each starts from the state the previous one left: at
    // exactly 20 the text from the near case simply stays.
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.left);
        auto table = list.tableView();
        const double end = table->contentSize().height - table->frame().height();
        // Setting the offset without settling shows the footer's immediate reaction; the request
        // itself waits for the next pass, so the count stays 1.
        table->setContentOffset({0, end - cs.left});
        EXPECT_EQ(list.footer->infoLabel()->text(), cs.text);
        EXPECT_EQ(sentCount(), cs.sent);
    }
    EXPECT_TRUE(list.footer->activityIndicator()->isAnimating());
    env.settle();  // ...and the next page is asked on the next pass
    EXPECT_EQ(sentCount(), 2u);
    // The spinner stops once the request is sent, not when the answer arrives.
    EXPECT_FALSE(list.footer->activityIndicator()->isAnimating());
}

TEST_F(PlaceListTest, WithoutAFurtherPagePullingUpLoadsNothing) {
    auto c = open();
    auto& list = *c->list;
    MBPoiQuery::answerPage(places("甲", 10), false);
    env.settle();
    EXPECT_FALSE(list.canLoadMore());
    // Neither a pull nor scrolling to the very end sends a request once the last page said no more
    // follows.
    pullUp(list);
    scrollToLeft(list, 0);
    EXPECT_EQ(sentCount(), 1u);
    EXPECT_FALSE(list.isLoadingMore());
    const auto label = list.footer->infoLabel();
    EXPECT_TRUE(label->isHidden() || label->text().empty());
}

TEST_F(PlaceListTest, AFailedOrEmptyNextPageKeepsTheRowsWithoutAMessage) {
    auto c = open();
    auto& list = *c->list;
    MBPoiQuery::answerPage(places("甲", 10), true);
    env.settle();
    // A failed page and a page with no result are handled alike; the first round leaves loading
    // possible, so the second pull sends a request too.
    for (const auto& [name, answer] : std::vector<std::pair<std::string, bool (*)()>>{
             {"failed", &MBPoiQuery::answerFailure}, {"no result", &MBPoiQuery::answerNoResult}}) {
        SCOPED_TRACE(name);
        pullUp(list);
        ASSERT_TRUE(MBPoiQuery::pendingRequest());
        ASSERT_TRUE(answer());
        env.advance(1);
        EXPECT_EQ(rowTexts(list).size(), 10u);
        EXPECT_EQ(rowTexts(list).front(), "甲1|中和路1号");
        EXPECT_TRUE(list.canLoadMore());  // the rider may try again
        EXPECT_TRUE(testsupport::toastTexts(window()).empty());
    }
}

TEST_F(PlaceListTest, AFirstSearchThatFailsLeavesTheListEmpty) {
    auto c = open();
    // Even the first page's failure shows no message; the list just stays empty.
    ASSERT_TRUE(MBPoiQuery::answerFailure());
    env.advance(1);
    EXPECT_EQ(c->list->tableView()->numberOfRows(0), 0);
    EXPECT_TRUE(testsupport::toastTexts(window()).empty());
}

TEST_F(PlaceListTest, ATappedPlaceGoesBackThroughTheContainerWithItsField) {
    auto home = harness.top();
    auto c = open("岚湖", 2);
    auto page = places("甲", 3);
    // Without an address the row's second half is empty, giving 甲2|.
    page[1].address.reset();
    MBPoiQuery::answerPage(page, false);
    env.settle();
    EXPECT_EQ(rowTexts(*c->list)[1], "甲2|");
    auto table = c->list->tableView();
    ASSERT_TRUE(testsupport::tap(table->cellForRow(ui::IndexPath{0, 1})));
    env.advance(kSlide);
    env.settle();
    ASSERT_EQ(c->handedBack.size(), 1u);
    // The container gets the very record tapped and the field number it was opened with, 2, then
    // pops back to the home page; the row does not stay selected.
    EXPECT_EQ(c->handedBack[0].first, page[1]);
    EXPECT_EQ(c->handedBack[0].second, 2u);
    EXPECT_EQ(harness.top(), home);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(PlaceListTest, ClosingWithASearchUnderWayLeavesNothingBehind) {
    auto c = open();
    // Weak, so the test holds no strong reference to the list once the container is released.
    std::weak_ptr<LuMapMoHu> list = c->list;
    harness.stack()->popViewController(true);
    env.advance(kSlide);
    c.reset();
    env.settle();
    // Closing clears the query's delegate, so the late answer, still accepted, reaches no list,
    // and the next list's search gets its own answer.
    EXPECT_FALSE(query().delegate());
    // The answer comes to no page, and a later page's search is not cut off.
    ASSERT_TRUE(MBPoiQuery::answerPage(places("甲", 10), true));
    env.settle();
    auto again = open();
    EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(again->list.get()));
    ASSERT_TRUE(MBPoiQuery::answerPage(places("乙", 2), false));
    env.settle();
    EXPECT_EQ(names(*again->list), (std::vector<std::string>{"乙1", "乙2"}));
}

TEST_F(PlaceListTest, ThePlaceOfTheProgramsDataShowsInTheList) {
    // Answered from the program's data instead of by hand, 医院 matches three places.
    MBPoiQuery::setAnswering(MBPoiQuery::Answering::Data);
    auto c = open("医院");
    const auto rows = rowTexts(*c->list);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "柯岚第一医院|柯岚市青枫路108号"), rows.end());
}

TEST(SearchRowsTest, RowsShowTheirTextsInTheirPlaces) {
    LuMapMoHuCell cell("CellIdentifier");
    EXPECT_EQ(cell.reuseIdentifier(), "CellIdentifier");
    // setStation puts the name in label 2 and the memo in label 3, leaving labels 1 and 4 empty.
    cell.setStation("市民广场", "柯岚大道南侧");
    for (const auto& [tag, text] : std::vector<std::pair<int, std::string>>{
             {1, ""}, {2, "市民广场"}, {3, "柯岚大道南侧"}, {4, ""}}) {
        auto label = std::dynamic_pointer_cast<ui::Label>(cell.contentView()->viewWithTag(tag));
        ASSERT_TRUE(label) << tag;
        EXPECT_EQ(label->text(), text) << tag;
    }
    seachCell row("Cell");
    // seachCell shows its memo after the 描述： prefix.
    row.setTitle("岚湖公园", "望星路南侧");
    EXPECT_EQ(row.titleLabel->text(), "岚湖公园");
    EXPECT_EQ(row.memoLabel->text(), "描述：望星路南侧");
}

}  // namespace
}  // namespace placetest
