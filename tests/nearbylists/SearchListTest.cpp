// The nearby page's place list driven as a rider would: its rows with pins,
// numbers, addresses and coloured distances, the next page replacing the
// rows, a chosen place going back to the nearby page, the share choice, the
// feedback page, and a closed list hearing nothing more from the query.

#include "ListsFixture.h"

#include "info/TravellingRouteTableView.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodStore.h"
#include "support/Screen.h"
#include "trip/ResultListParts.h"
#include "trip/SearchListCell.h"

namespace liststest {
namespace {

using mapkit::MBPoiQuery;

class SearchListTest : public ListsTest {
protected:
    // Fetches the cell at row r of the page's table, typed as a SearchListCell, so tests can read
    // its pin image and distance label.
    std::shared_ptr<SearchListCell> row(SearchListPage& page, int r) { return rowOf<SearchListCell>(page, r); }
    // Number, name, address and distance of each row on screen.
    std::vector<std::string> rowTexts(SearchListPage& page) {
        // The helper supplies each row's leading fields and the lambda appends the distance label
        // after a bar. A row reads like "1|name|address|999米", and a missing name or address
        // leaves an empty field between bars.
        return rowTextsOf<SearchListCell>(page, [](const SearchListCell& c) { return "|" + c.distanceLabel->text(); });
    }
    // The rider pushes the list up to its end.
    void pullUp(SearchListPage& page) {
        // Works in window coordinates because the drag is sent to the window rather than to the
        // table.
        const ui::Rect r = page.tableView()->convertRectToWindow(page.tableView()->bounds());
        // Drags in six steps from 40 points above the table's bottom edge to 10 points below its
        // top.
        window().drag({160, r.maxY() - 40}, {160, r.y() + 10}, 6);
        // One second lets the scroll come to rest, and settle then runs the work the scroll left
        // pending, such as a next-page request.
        env.advance(1);
        env.settle();
    }
    // Counts every request the query has recorded, including the one searched() sends. A list
    // opened after searched() therefore starts at one.
    std::size_t sentCount() { return MBPoiQuery::sentRequests().size(); }
};

// Worked cases: 1009 gives 1.009 kilometres, which is cut rather than rounded to 1.00, and 1999
// stays at 1.99. INT64_MAX divides to 9223372036854775.807 and is cut to .80. Anything under a
// thousand, including negatives and INT64_MIN, stays in metres.
TEST(DistanceTextTest, MetresBelowAThousandAndKilometresCutToTwoDecimals) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0米"},
        {999, "999米"},
        {1000, "1.00公里"},
        {1009, "1.00公里"},
        {1234, "1.23公里"},
        {1999, "1.99公里"},
        {12345, "12.34公里"},
        {-5, "-5米"},
        {INT64_MAX, "9223372036854775.80公里"},
        {INT64_MIN, std::to_string(INT64_MIN) + "米"},
    };
    // Streaming the input into the failure message shows which case broke.
    for (const auto& [metres, text] : cases) EXPECT_EQ(ResultList::distanceText(metres), text) << metres;
}

TEST_F(SearchListTest, RowsShowPinNumberNameAddressAndDistanceColouredByTheRadius) {
    // The distances straddle the default radius (999, 1000, 1001). One place has no address and
    // one has no name, and their fields come out empty.
    auto page = openPlaces("公园", {place("岚湖公园", "望星路8号", 999), place("柯岚博物馆", std::nullopt, 1000),
                                    place("体育中心", "体育路1号", 1001), place("", "无名路", 12345)});
    EXPECT_EQ(harness.top(), page);
    EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "周边");
    EXPECT_EQ(rowTexts(*page), (std::vector<std::string>{"1|岚湖公园|望星路8号|999米", "2|柯岚博物馆||1.00公里",
                                                          "3|体育中心|体育路1号|1.00公里", "4||无名路|12.34公里"}));
    // Only the first row gets the second pin image; the loop checks that every other row uses the
    // first.
    EXPECT_EQ(row(*page, 0)->pinImage->imageName(), "zhoubian_place2.png");
    for (int r = 1; r < 4; ++r) EXPECT_EQ(row(*page, r)->pinImage->imageName(), "zhoubian_place1.png") << r;
    EXPECT_EQ(page->tableView()->rectForRow({0, 1}).height(), 50);

    // Unset, the radius is 1000 metres: 1000 is near, 1001 far.
    EXPECT_EQ(row(*page, 1)->distanceLabel->textColor(), SearchListCell::nearColor());
    // The radius test is inclusive, so a distance equal to the radius counts as near.
    EXPECT_EQ(row(*page, 2)->distanceLabel->textColor(), SearchListCell::farColor());
    EXPECT_EQ(SearchListCell::nearColor(), ui::Color::rgb255(8, 177, 180));

    // Each row reads the radius as it is filled.
    PublicMethod::setSetData("set_faiwei", foundation::Value(500));
    page->tableView()->reloadData();
    EXPECT_EQ(row(*page, 0)->distanceLabel->textColor(), SearchListCell::farColor());
    // At 2000 the 1001-metre row becomes near, while the 12345-metre row stays far.
    PublicMethod::setSetData("set_faiwei", foundation::Value(2000));
    page->tableView()->reloadData();
    EXPECT_EQ(row(*page, 2)->distanceLabel->textColor(), SearchListCell::nearColor());
    EXPECT_EQ(row(*page, 3)->distanceLabel->textColor(), SearchListCell::farColor());
}

TEST_F(SearchListTest, TheListTakesTheQueryAndAChosenPlaceGoesBackAndTheListCloses) {
    auto home = harness.top();
    auto list = places("甲", 3);
    auto page = openPlaces("美食", list);
    // Opening the list makes the page the shared query's delegate, and the query stays in mode 0.
    EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(page.get()));
    EXPECT_EQ(query().params().mode, 0);

    // Tapping the third row hands exactly that one place to the nearby page and pops back to the
    // page that was on top before the list opened.
    tapRow(*page->tableView(), 2);
    ASSERT_EQ(nearby->places.size(), 1u);
    EXPECT_EQ(nearby->places[0], list[2]);
    EXPECT_EQ(harness.top(), home);
    EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());
    // Closed, the list lets the query go.
    EXPECT_FALSE(query().delegate());
}

TEST_F(SearchListTest, ANextPageReplacesTheRowsAndNumbersThemFromOne) {
    // searched() with true sends the first search and leaves a further page available, which is
    // why canLoadMore is true.
    searched("公园", true);
    auto page = openPlaces("公园", places("甲", 10));
    EXPECT_TRUE(page->canLoadMore());

    // The pull past the end sends page index 1 with the same keyword, and the footer spinner has
    // already stopped once the request is out.
    pullUp(*page);
    auto sent = MBPoiQuery::sentRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].pageIndex, 1);
    EXPECT_EQ(sent[1].keyword, "公园");
    EXPECT_FALSE(page->footer->activityIndicator()->isAnimating());
    // The page under way is not asked again.
    pullUp(*page);
    EXPECT_EQ(sentCount(), 2u);
    // The ten rows are unchanged while the second request is pending.
    EXPECT_EQ(rowTexts(*page).size(), 10u);

    // The false flag says no page follows. The two new rows replace the ten old ones rather than
    // being appended, and the numbering and the first-row pin start over.
    ASSERT_TRUE(MBPoiQuery::answerPage(places("乙", 2), false));
    env.settle();
    EXPECT_EQ(rowTexts(*page), (std::vector<std::string>{"1|乙1|中和路1号|100米", "2|乙2|中和路2号|200米"}));
    EXPECT_EQ(row(*page, 0)->pinImage->imageName(), "zhoubian_place2.png");
    // With no next page the footer's info label hides, a further pull sends nothing, and no toast
    // appears.
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_TRUE(page->footer->infoLabel()->isHidden());
    pullUp(*page);
    EXPECT_EQ(sentCount(), 2u);
    EXPECT_TRUE(testsupport::toastTexts(window()).empty());
}

TEST_F(SearchListTest, TheFooterSpeaksNearTheEndAndLoadsBelowTwentyPoints) {
    searched("银行", true);
    auto page = openPlaces("银行", places("甲", 10));
    // The offsets are measured back from end, the largest offset, where the bottom of the content
    // meets the bottom of the table.
    const double footer = page->loadMoreDistance();
    auto table = page->tableView();
    const double end = table->contentSize().height - table->frame().height();
    // Inside the footer distance but more than 19 points short of the end, the footer shows only
    // its pull-up prompt.
    table->setContentOffset({0, end - (footer - 5)});
    EXPECT_EQ(page->footer->infoLabel()->text(), "上拉加载更多...");
    table->setContentOffset({0, end - 20});
    EXPECT_EQ(page->footer->infoLabel()->text(), "上拉加载更多...");
    EXPECT_EQ(sentCount(), 1u);
    // At 19 points short the footer switches to its loading text and starts the spinner, but the
    // request has not gone out yet.
    table->setContentOffset({0, end - 19});
    EXPECT_EQ(page->footer->infoLabel()->text(), "正在加载...");
    EXPECT_TRUE(page->footer->activityIndicator()->isAnimating());
    env.settle();  // the next page is asked on the next pass
    EXPECT_EQ(sentCount(), 2u);
    EXPECT_FALSE(page->footer->activityIndicator()->isAnimating());
}

TEST_F(SearchListTest, WithoutANextPagePullingLoadsNothing) {
    searched("住宿", false);
    auto page = openPlaces("住宿", places("甲", 10));
    // With searched(false) there is no next page, so the pull sends nothing, never enters the
    // loading state and leaves the footer text empty.
    EXPECT_FALSE(page->canLoadMore());
    pullUp(*page);
    EXPECT_EQ(sentCount(), 1u);
    EXPECT_FALSE(page->isLoadingMore());
    EXPECT_EQ(page->footer->infoLabel()->text(), "");
}

TEST_F(SearchListTest, ANextPageThatFailsOrFindsNothingKeepsTheRowsWithoutAMessage) {
    searched("住宿", true);
    auto page = openPlaces("住宿", places("甲", 10));
    // Both answers go through the same pull. The second pass therefore also checks that the first
    // answer ended the loading state, since a page under way is never asked again.
    for (auto answer : {&MBPoiQuery::answerFailure, &MBPoiQuery::answerNoResult}) {
        pullUp(*page);
        ASSERT_TRUE(MBPoiQuery::pendingRequest());
        ASSERT_TRUE(answer());
        env.advance(1);
        EXPECT_EQ(rowTexts(*page).size(), 10u);
        EXPECT_EQ(rowTexts(*page).front(), "1|甲1|中和路1号|100米");
        EXPECT_TRUE(page->canLoadMore());  // the rider may try again
        EXPECT_TRUE(testsupport::toastTexts(window()).empty());
    }
}

TEST_F(SearchListTest, PullingDownRefreshesNothingAndTheRowsStay) {
    auto page = openPlaces("公园", places("甲", 3));
    const ui::Rect r = page->tableView()->convertRectToWindow(page->tableView()->bounds());
    // Drags downward from 10 to 200 points below the table's top. No searched() call was made, so
    // a count of zero means the gesture sent nothing.
    window().drag({160, r.y() + 10}, {160, r.y() + 200}, 6);
    env.advance(1);
    env.settle();
    EXPECT_FALSE(page->isRefreshing());
    EXPECT_EQ(rowTexts(*page).size(), 3u);
    EXPECT_EQ(sentCount(), 0u);
}

TEST_F(SearchListTest, AClosedListHearsNothingAndLeavesALaterTakerAlone) {
    searched("公园", true);
    auto page = openPlaces("公园", places("甲", 10));
    pullUp(*page);
    // The pull leaves a next-page request pending when the page closes.
    ASSERT_TRUE(MBPoiQuery::pendingRequest());
    std::weak_ptr<SearchListPage> weak = page;
    // The title bar's back button.
    ASSERT_TRUE(testsupport::tap(page->navigationItem().leftBarButtonItem->customView()));
    // kSlide covers the pop animation, after which the closed page has let the query go.
    env.advance(kSlide);
    env.settle();
    EXPECT_FALSE(query().delegate());
    // The pending answer still arrives, but the closed page keeps its ten rows.
    ASSERT_TRUE(MBPoiQuery::answerPage(places("乙", 2), false));
    env.settle();
    EXPECT_EQ(page->poiList().size(), 10u);
    // Dropping the test's own reference frees the page, which shows that the query no longer holds
    // it.
    page.reset();
    EXPECT_TRUE(weak.expired());

    // A list that closes after another page took the query leaves it to that page.
    auto second = openPlaces("公园", places("丙", 2));
    // A page that is never shown, made delegate directly to stand in as another taker.
    auto taker = std::make_shared<SearchListPage>();
    mapkit::MBPoiQuery::sharedInstance().setDelegate(std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(taker));
    // Closing the second list leaves the taker as delegate, so a page releases the query only
    // while it is still the delegate.
    second->goBack();
    env.advance(kSlide);
    EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(taker.get()));
}

TEST_F(SearchListTest, ShareSendsTheNumberedRowsOrAScreenshotAndCancelSendsNothing) {
    auto page = openPlaces("公园", {place("岚湖公园", "望星路8号", 300), place("柯岚博物馆", std::nullopt, 800)});
    const auto before = shared().size();
    // Menu item 0 is share, and answering with the text option sends one share item built from the
    // rows.
    choose(page->menu(), 0);
    answerShare("文字分享");
    ASSERT_EQ(shared().size(), before + 1);
    // Rows are numbered from 1 and joined with a full-width semicolon, and a place without an
    // address shows 暂无信息. The whole text goes through PublicMethod::shareText.
    EXPECT_EQ(shared().back().content,
              PublicMethod::shareText(std::string("在附近找 公园：1、岚湖公园 地址：望星路8号；2、柯岚博物馆 地址：暂无信息。")));
    EXPECT_EQ(shared().back().mediaType, services::ShareMediaType::Text);

    // The helper covers the screenshot option and a cancelled share.
    sharesScreenshotThenCancels(page->menu());

    // An empty list shares the lead-in and the full stop.
    page->setPoiList({});
    EXPECT_EQ(page->shareText(), "在附近找 公园：。");
}

TEST_F(SearchListTest, FeedbackOpensTheFeedbackPageAboutTheNearbySearch) {
    auto page = openPlaces("公园", places("甲", 2));
    // Menu item 1 pushes a TravellingRouteTableView whose text is pre-filled with the
    // nearby-search tag.
    choose(page->menu(), 1);
    env.advance(kSlide);
    auto feedback = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->text(), "#对周边搜索的意见#:");
}

}  // namespace
}  // namespace liststest
