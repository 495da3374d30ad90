// The result list of the keyword search, the navigation page, and pages that
// close while the place query still owes them an answer; and a look at the
// three pages as the display draws them.

#include "KeywordFixture.h"

#include <cstdlib>
#include <filesystem>

#include "display/Renderer.h"
#include "support/app/Shots.h"
#include "support/Screen.h"
#include "trip/NavigationPage.h"
#include "ui/NavigationBar.h"

namespace keywordtest {
namespace {

// Holds the search page in a member so tests can check that it is on top again once the list
// closes, and can keep it alive after it is popped.
class ResultListTest : public KeywordTest {
protected:
    std::shared_ptr<KeyWordViewController> page;

    // The search page has searched "面馆" and the list shows the answer.
    std::shared_ptr<SearchListViewController> openList(std::vector<MBPoiRecord> found, bool more = true) {
        // Every list in these tests comes from a real search, so the query's delegate and the sent
        // request are those of the search page.
        page = openSearch();
        search(*page, "面馆");
        return answerWithList(std::move(found), more);
    }
    // Walks only the place rows, one per entry of poiList, so the "更多" row after them is not read.
    std::vector<std::string> column(SearchListViewController& list, int tag) {
        std::vector<std::string> out;
        for (int i = 0; i < int(list.poiList().size()); ++i) out.push_back(rowText(list, i, tag));
        return out;
    }
    std::string lastRowText(SearchListViewController& list) {
        auto cell = list.tableView()->cellForRow({0, list.tableView()->numberOfRows(0) - 1});
        return cell && cell->hasTextLabel() ? cell->textLabel().text() : "<none>";
    }
};

TEST_F(ResultListTest, OneRowPerPlaceNumberedFromZeroThenMore) {
    auto list = openList(places("面馆", 3));
    ASSERT_TRUE(list);
    auto table = list->tableView();
    // Three places give four rows, the fourth being "更多".
    ASSERT_EQ(table->numberOfRows(0), 4);
    EXPECT_EQ(column(*list, SearchListViewController::kNumberTag), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(column(*list, SearchListViewController::kNameTag), (std::vector<std::string>{"面馆1", "面馆2", "面馆3"}));
    EXPECT_EQ(column(*list, SearchListViewController::kAddressTag),
              (std::vector<std::string>{"中和路1号", "中和路2号", "中和路3号"}));
    // The distances 100, 200 and 300 from places() are shown in metres with "米".
    EXPECT_EQ(column(*list, SearchListViewController::kDistanceTag), (std::vector<std::string>{"100米", "200米", "300米"}));
    auto more = table->cellForRow({0, 3});
    ASSERT_TRUE(more);
    EXPECT_EQ(more->reuseIdentifier(), SearchListViewController::kMoreCellIdentifier);
    EXPECT_EQ(more->textLabel().text(), "更多");
    // The "更多" row has its own reuse identifier and a centred text label, unlike the place rows.
    EXPECT_EQ(more->textLabel().textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(table->cellForRow({0, 0})->reuseIdentifier(), SearchListViewController::kCellIdentifier);
}

TEST_F(ResultListTest, AnEmptyListShowsOnlyMore) {
    // A list built directly, with no search and no places, still has its "更多" row.
    auto list = SearchListViewController::SearchList();
    push(list);
    ASSERT_EQ(list->tableView()->numberOfRows(0), 1);
    EXPECT_EQ(lastRowText(*list), "更多");
}

TEST_F(ResultListTest, TheCategoryLabelShowsTheKitsNameOfAKnownIndexOnly) {
    auto found = places("店", 5);
    found[0].categoryIndex = 0;
    found[1].categoryIndex = 1;
    found[2].categoryIndex = 3;
    found[3].categoryIndex = -1;  // none
    // Only indices the kit names (0, 1 and 3 here) show a category; -1 and 99 leave the label
    // empty.
    found[4].categoryIndex = 99;  // unknown to the kit
    auto list = openList(found);
    ASSERT_TRUE(list);
    EXPECT_EQ(column(*list, SearchListViewController::kCategoryTag),
              (std::vector<std::string>{"美食", "住宿", "休闲娱乐", "", ""}));
}

TEST_F(ResultListTest, MoreAsksForTheNextPageWhichReplacesTheRows) {
    auto list = openList(places("甲", 3));
    ASSERT_TRUE(list);
    // "更多" sends a second request for page index 1 with the same keyword, and the rows stay as
    // they are until it is answered.
    ASSERT_TRUE(testsupport::tapText(window(), "更多"));
    env.settle();
    auto sent = MBPoiQuery::sentRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].pageIndex, 1);
    EXPECT_EQ(sent[1].keyword, "面馆");
    EXPECT_EQ(column(*list, SearchListViewController::kNameTag), (std::vector<std::string>{"甲1", "甲2", "甲3"}));

    auto next = places("乙", 2, 4);
    next[0].categoryIndex = -1;
    // Answered with more set to false: the two places replace the three, and the numbering starts
    // again at 0.
    ASSERT_TRUE(MBPoiQuery::answerPage(next, false));
    env.settle();
    EXPECT_EQ(harness.top(), list) << "the next page stays in the list";
    EXPECT_EQ(list->tableView()->numberOfRows(0), 3);
    EXPECT_EQ(column(*list, SearchListViewController::kNameTag), (std::vector<std::string>{"乙4", "乙5"}));
    EXPECT_EQ(column(*list, SearchListViewController::kNumberTag), (std::vector<std::string>{"0", "1"}));
    // A row never shows the category of the place its row showed before.
    EXPECT_EQ(column(*list, SearchListViewController::kCategoryTag), (std::vector<std::string>{"", "美食"}));
    EXPECT_EQ(lastRowText(*list), "更多");

    // Without a further page "更多" sends nothing.
    ASSERT_TRUE(testsupport::tapText(window(), "更多"));
    env.settle();
    EXPECT_EQ(sentCount(), 2u);
}

TEST_F(ResultListTest, AFailedOrEmptyNextPageKeepsTheRows) {
    auto list = openList(places("甲", 3));
    ASSERT_TRUE(list);
    // The failure is answered first, then no result; "更多" is tapped again before each, and neither
    // answer changes the rows, shows a toast or leaves the list.
    for (auto answer : {&MBPoiQuery::answerFailure, &MBPoiQuery::answerNoResult}) {
        ASSERT_TRUE(testsupport::tapText(window(), "更多"));
        env.settle();
        ASSERT_TRUE(answer());
        env.settle();
        EXPECT_EQ(column(*list, SearchListViewController::kNameTag), (std::vector<std::string>{"甲1", "甲2", "甲3"}));
        EXPECT_TRUE(toasts().empty());
        EXPECT_EQ(harness.top(), list);
    }
}

TEST_F(ResultListTest, TappingAPlaceRowDoesNothing) {
    auto list = openList(places("甲", 3));
    ASSERT_TRUE(list);
    // A tap on the row's name opens nothing, sends no request and sets no favourite.
    ASSERT_TRUE(testsupport::tapText(window(), "甲2"));
    env.settle();
    slide();
    EXPECT_EQ(harness.top(), list);
    EXPECT_EQ(sentCount(), 1u);
    EXPECT_FALSE(DemoPoiObject::sharedDemoPoiObject().poiFavorite());
}

TEST_F(ResultListTest, TheMapButtonOfARowChoosesThatPlaceAndReturns) {
    auto list = openList(places("甲", 4));
    ASSERT_TRUE(list);
    auto cell = list->tableView()->cellForRow({0, 3});
    ASSERT_TRUE(cell);
    // The map button of row 3 makes 甲4 the favourite place and pops the list back to the search
    // page.
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*cell, "地图")));
    slide();
    EXPECT_EQ(harness.top(), page);
    ASSERT_TRUE(DemoPoiObject::sharedDemoPoiObject().poiFavorite());
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().poiFavorite()->name, "甲4");
}

// ---- Closing with a query under way

TEST_F(ResultListTest, TheListClosedWhileItsNextPageIsOnItsWayGetsNothingAndOpensNothing) {
    auto list = openList(places("甲", 3));
    ASSERT_TRUE(list);
    ASSERT_TRUE(testsupport::tapText(window(), "更多"));
    env.settle();
    // The list is popped while its next page is still owed, then its last reference is dropped so
    // the object is freed.
    harness.stack()->popViewController(true);
    slide();
    std::weak_ptr<SearchListViewController> weak = list;
    list.reset();
    EXPECT_TRUE(weak.expired());
    // Once the list is gone the query's delegate is the search page again.
    EXPECT_EQ(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(page.get()));

    ASSERT_TRUE(MBPoiQuery::answerPage(places("乙", 3), false));
    env.settle();
    slide();
    // The answer meant for the freed list reaches the search page, which pushes no new list for
    // it.
    EXPECT_EQ(harness.top(), page) << "the list's page does not open another list";
    EXPECT_TRUE(toasts().empty());

    // The page's own searches still open the list.
    search(*page, "面馆");
    EXPECT_TRUE(answerWithList(places("丙", 1)));
}

TEST_F(ResultListTest, AListStillOpenButClosedIgnoresItsNextPage) {
    auto list = openList(places("甲", 3));
    ASSERT_TRUE(list);
    ASSERT_TRUE(testsupport::tapText(window(), "更多"));
    env.settle();
    harness.stack()->popViewController(true);
    slide();
    // Someone still holds the closed list: the query no longer names it.
    EXPECT_NE(query().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(list.get()));
    ASSERT_TRUE(MBPoiQuery::answerPage(places("乙", 3), false));
    env.settle();
    EXPECT_EQ(list->poiList().front().name, "甲1");
}

TEST_F(ResultListTest, TheSearchPageClosedWithASearchUnderWayGetsNothing) {
    page = openSearch();
    search(*page, "面馆");
    // Popped and freed while its search still waits, the page leaves the query with no delegate,
    // so the answer pushes no list and shows no toast.
    harness.stack()->popViewController(true);
    slide();
    std::weak_ptr<KeyWordViewController> weak = page;
    page.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(query().delegate());
    ASSERT_TRUE(MBPoiQuery::answerPage(places("甲", 3), true));
    env.settle();
    slide();
    EXPECT_FALSE(harness.topAs<SearchListViewController>());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ResultListTest, TheSearchPageClosedButHeldIgnoresItsAnswers) {
    page = openSearch();
    for (auto answer : {&MBPoiQuery::answerFailure, &MBPoiQuery::answerNoResult}) {
        search(*page, "面馆");
        // Each answer arrives while the page is still open; the three seconds advanced after the
        // loop pass before the last search.
        ASSERT_TRUE(answer());  // settles before the page closes
    }
    env.settle();
    env.advance(3);
    env.settle();
    search(*page, "面馆");
    harness.stack()->popViewController(true);
    slide();
    // The page object lives on (this test holds it), closed.
    ASSERT_TRUE(page->isClosed());
    ASSERT_TRUE(MBPoiQuery::answerPage(places("甲", 3), true));
    env.settle();
    slide();
    EXPECT_FALSE(harness.topAs<SearchListViewController>());
}

// ---- The navigation page

TEST_F(ResultListTest, TheNavigationPageIsTitledWithABackButtonAndShowsTheBar) {
    auto nav = harness.stack();
    // The bar is hidden without animation first, so the test shows that pushing the navigation
    // page brings it back.
    nav->setNavigationBarHidden(true, false);
    auto navigation = std::make_shared<NavigationPage>();
    push(navigation);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->navigationBar()->titleText(), "导航");
    EXPECT_EQ(navigation->view()->backgroundColor(), ui::Color::white());
    auto back = std::dynamic_pointer_cast<ui::Button>(nav->navigationBar()->leftView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame().width(), 44);
    EXPECT_EQ(back->frame().height(), 44);
    EXPECT_EQ(back->currentBackgroundImageName(), "back.png");
    // The back button pops the navigation page and leaves it closed.
    ASSERT_TRUE(testsupport::tap(back));
    slide();
    EXPECT_NE(harness.top(), navigation);
    EXPECT_TRUE(navigation->isClosed());
}

// ---- On screen

class KeywordOnScreenTest : public ResultListTest {
protected:
    void SetUp() override {
        ResultListTest::SetUp();
    }
    // Saves a picture of the window under the given name in the environment's root.
    void shot(const std::string& name) { testsupport::Shots(env.root()).take(window(), name); }
};

TEST_F(KeywordOnScreenTest, TheThreePages) {
    // Switches the query from answers by hand back to the kit's data, so the search answers
    // itself.
    MBPoiQuery::reset();  // answers from the kit's data
    page = openSearch();
    // The city button shows the picker for the shot, and the second tap hides it again.
    ASSERT_TRUE(testsupport::tap(page->btn_city()));
    shot("keyword-search-picker");
    ASSERT_TRUE(testsupport::tap(page->btn_city()));

    search(*page, "美食");
    slide();
    auto list = harness.topAs<SearchListViewController>();
    ASSERT_TRUE(list);
    // The kit answers "美食" with a full first page of the default size.
    EXPECT_EQ(list->poiList().size(), std::size_t(mapkit::MBPoiQueryParams::kDefaultPageSize));
    shot("keyword-result-list");
    // Scrolls to the end (content height less the table's height) so the "更多" row is in sight for
    // the shot.
    list->tableView()->setContentOffset(
        {0, list->tableView()->contentSize().height - list->tableView()->frame().height()});
    env.settle();
    EXPECT_TRUE(testsupport::shows(window(), "更多"));
    shot("keyword-result-list-more");

    auto cell = list->tableView()->cellForRow({0, int(list->poiList().size()) - 1});
    ASSERT_TRUE(cell);
    // The map button of the last place returns to the search page, which is taken with the place
    // chosen.
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*cell, "地图")));
    slide();
    shot("keyword-search-marker");

    push(std::make_shared<NavigationPage>());
    shot("keyword-navigation");
}

}  // namespace
}  // namespace keywordtest
