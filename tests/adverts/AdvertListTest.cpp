// The advert lists: paging by fives, the replies that count and the ones
// that do not, a pull-down overtaking a page, the list closing with its
// page, and what each list asks of the advert service.

#include <gtest/gtest.h>

#include "AdvertFixture.h"

using namespace adverttest;

namespace {

// Adds nothing to the fixture; each test opens its list afresh.
class AdvertListTest : public AdvertTest {};

}  // namespace

// serve answers pages 1 to 3 with 5, 5 and 4 adverts numbered on; a full page of five allows the
// next, the short third ends it.
TEST_F(AdvertListTest, FullPagesOfFiveAllowTheNextPageUntilAShortOne) {
    serve(kStationPath, {5, 5, 4});
    // An identifier with a space and an ampersand shows the escaping in the request's position
    // parameter.
    auto p = openStation("市民广场", "20 501&x");
    auto list = p->advertiseTableController();
    ASSERT_TRUE(list);
    // The station's name stays as the title; its identifier goes escaped.
    EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "市民广场");
    EXPECT_EQ(targets(kStationPath),
              std::vector<std::string>{std::string(kStationPath) + "?page=1&rows=5&position=20%20501%26x"});
    EXPECT_EQ(titles(*list), titled(1, 5));
    EXPECT_TRUE(list->canLoadMore());
    EXPECT_EQ(list->heightForRow(*list->tableView(), {0, 0}), 120);

    // Two push-ups ask pages 2 and 3; after the short page a third asks nothing.
    pullUp(*list);
    pullUp(*list);
    EXPECT_EQ(askedPages(kStationPath), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(titles(*list), titled(1, 14));
    EXPECT_FALSE(list->canLoadMore());
    pullUp(*list);
    EXPECT_EQ(askedPages(kStationPath).size(), 3u);
    // The list fits below the title bar: its last row can be reached.
    const ui::Rect frame = list->tableView()->convertRectToWindow(list->tableView()->bounds());
    EXPECT_LE(frame.maxY(), window().bounds().height());
}

// Each case opens a city list of adverts 1 to 3, then its body answers a pull-down's page 1. A
// reply naming success (true, 1 or false) replaces the rows with its dictionary items, none when
// data is no list; no success, not JSON or a JSON list keeps the rows. Only a full five allows
// more, and no case toasts.
TEST_F(AdvertListTest, OnlyARepliedSuccessCounts) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> rows;
        bool more;
    };
    const Case cases[] = {
        {"five", page(5, 11), titled(11, 15), true},
        {"four", page(4, 11), titled(11, 14), false},
        {"success without data", R"({"success":false})", {}, false},
        {"data that is no list", R"({"success":true,"data":"x"})", {}, false},
        {"items that are no adverts are left out", R"({"success":1,"data":[1,"x",{"title":"广告11"}]})",
         {"广告11"}, false},
        {"no success", R"({"data":[]})", titled(1, 3), false},
        {"not JSON", "<html>", titled(1, 3), false},
        {"a JSON list", "[]", titled(1, 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply(kCityPath, 200, page(3));
        auto p = openLocalLife();
        auto list = p->advertiseTableController();
        ASSERT_EQ(titles(*list), titled(1, 3));
        server().reply(kCityPath, 200, c.body);
        pullDown(*list);
        EXPECT_EQ(askedPages(kCityPath).back(), "1");
        EXPECT_EQ(titles(*list), c.rows);
        EXPECT_EQ(list->canLoadMore(), c.more);
        EXPECT_TRUE(toasts().empty());
        // The page is popped and time runs on, so the next case's list and requests start fresh.
        harness.stack()->popViewController(false);
        env.advance(3);
        server().clearRequests();
    }
}

// After pages 1 to 3, a pull-down asks page 1 again: its two adverts replace all fifteen rows and
// the page count goes back to 1.
TEST_F(AdvertListTest, APullDownAfterPageThreeAsksPageOneAndReplacesTheRows) {
    serve(kCityPath, {5, 5, 5, 5});
    auto p = openLocalLife();
    auto list = p->advertiseTableController();
    pullUp(*list);
    pullUp(*list);
    ASSERT_EQ(titles(*list), titled(1, 15));
    // This reply answers the pull-down's page 1 in place of serve's handler, so its rows are told
    // apart.
    server().reply(kCityPath, 200, page(2, 31));
    pullDown(*list);
    EXPECT_EQ(askedPages(kCityPath), (std::vector<std::string>{"1", "2", "3", "1"}));
    EXPECT_EQ(titles(*list), titled(31, 32));
    EXPECT_EQ(list->currentPage, 1);
}

// The pull-down's page 1 wins over the held page 2: released together, adverts 6 to 10 are not
// added, and five rows still allow more.
TEST_F(AdvertListTest, AHeldPageTwoReleasedAfterAPullDownChangesNothing) {
    serve(kCityPath, {5, 5});
    auto p = openLocalLife();
    auto list = p->advertiseTableController();
    server().hold(kCityPath);
    pullUp(*list);
    ASSERT_EQ(server().heldCount(), 1u);
    pullDown(*list);
    ASSERT_EQ(server().heldCount(), 2u);
    server().release(kCityPath);
    env.settle();
    EXPECT_EQ(titles(*list), titled(1, 5));
    EXPECT_TRUE(list->canLoadMore());
}

// A page that fails leaves the rows without a toast, and a push-up then asks no page until a
// pull-down asks page 1 again.
TEST_F(AdvertListTest, AFailedPageChangesNothingAndAsksNoMoreUntilAPullDown) {
    serve(kCityPath, {5, 5});
    auto p = openLocalLife();
    auto list = p->advertiseTableController();
    server().hold(kCityPath);
    pullUp(*list);
    env.advance(21);  // the page times out
    EXPECT_EQ(titles(*list), titled(1, 5));
    EXPECT_TRUE(toasts().empty());
    pullUp(*list);
    EXPECT_EQ(askedPages(kCityPath).size(), 2u);
    server().release(kCityPath);
    env.settle();
    pullDown(*list);
    EXPECT_EQ(askedPages(kCityPath).back(), "1");
    EXPECT_EQ(titles(*list), titled(1, 5));
}

// The list is a child of the bus query page; its first request asks page 1 with rows=5 and no
// position.
TEST_F(AdvertListTest, TheEmbeddedListAppearsAndClosesWithTheBusQueryPage) {
    server().reply(kCityPath, 200, page(2));
    auto p = openLocalLife();
    auto list = p->advertiseTableController();
    EXPECT_TRUE(list->isOnScreen());
    EXPECT_EQ(list->parentViewController(), p);
    EXPECT_EQ(targets(kCityPath), std::vector<std::string>{std::string(kCityPath) + "?page=1&rows=5"});
    ASSERT_TRUE(testsupport::findButton(window(), "地址1"));

    // The list stays off screen with the page under another page.
    auto other = std::make_shared<BusPage>();
    harness.stack()->pushViewController(other, false);
    env.settle();
    EXPECT_FALSE(list->isOnScreen());
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_TRUE(list->isOnScreen());

    // Closing the page with a page still under way cancels it.
    server().hold(kCityPath);
    pullDown(*list);
    ASSERT_EQ(server().heldCount(), 1u);
    // Only the weak pointer stays with the test, so popping the page must free the list while its
    // request is held; the late release then shows no toast.
    std::weak_ptr<AdvertiseTableController> weak = list;
    list.reset();
    p.reset();
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_TRUE(weak.expired());
    server().release(kCityPath);
    env.advance(25);
    EXPECT_TRUE(toasts().empty());
}

// Popping the station page closes its list and drops its request, so the reply released later adds
// no rows.
TEST_F(AdvertListTest, AClosedStationPageCancelsItsListRequest) {
    server().hold(kStationPath);
    auto p = openStation("市民广场", "20501");
    auto list = p->advertiseTableController();
    ASSERT_EQ(server().heldCount(), 1u);
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_TRUE(list->isClosed());
    EXPECT_FALSE(list->formRequest);
    server().release(kStationPath);
    env.advance(25);
    EXPECT_EQ(list->aryData.count(), 0u);
}

// With the query type "Bus", loading the view asks the server nothing, gives no request address
// and shows no rows.
TEST_F(AdvertListTest, AnotherQueryTypeAsksNothing) {
    auto list = std::make_shared<AdvertiseTableController>();
    list->setQueryType("Bus");
    list->view();
    env.advance(1);
    env.settle();
    EXPECT_TRUE(server().requests().empty());
    EXPECT_FALSE(list->requestURL());
    EXPECT_EQ(list->tableView()->numberOfRows(0), 0);
}
