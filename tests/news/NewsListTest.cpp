// The news list and the notices: the three modes, paging, the replies that
// count and the ones that do not, failures, a reply overtaken by a newer
// request, and the page closing under a request.

#include <gtest/gtest.h>

#include "NewsFixture.h"
#include "foundation/TestClock.h"
#include "shell/PublicMethodHelpers.h"
#include "ui/NavigationBar.h"
#include "ui/ProgressOverlay.h"

using namespace newstest;
using testsupport::ReceivedRequest;
using testsupport::Reply;

namespace {

class NewsListTest : public NewsTest {
protected:
    // Page 1 holds first items, page 2 second ones, later pages none.
    void serve(int first, int second) {
        server().handle(kNewsPath, [first, second](const ReceivedRequest& r) {
            const std::string index = queryOf(r.target)["Index"];
            Reply reply;
            reply.body = index == "1" ? newsItems(first) : index == "2" ? newsItems(second, first + 1) : "[]";
            return reply;
        });
    }
    std::vector<std::string> titles(ZiXunXinXi& page) { return rowTexts(page, 3); }
};

}  // namespace

TEST_F(NewsListTest, TheModesFollowFromTheTwoInputs) {
    server().reply(kNewsPath, 200, newsItems(3));
    server().reply(kNoticePath, 200, newsItems(3));
    struct Case {
        const char* name;
        std::optional<std::string> routeID, stationID;
        ZiXunXinXi::Mode mode;
        const char* title;
        bool paged, newsBar, homeButton;
        const char* target;
    };
    const Case cases[] = {
        {"home page", std::nullopt, std::nullopt, ZiXunXinXi::Mode::News, "资讯消息", true, true, false,
         "/BusService/Query_ByNewInfoPartNP/?Index=1"},
        {"line detail", "7", "", ZiXunXinXi::Mode::LineNotices, "线路公告", false, false, true,
         "/BusService/Query_NewInfoNP/?RouteID=7&StationID="},
        {"station board", "", "20681", ZiXunXinXi::Mode::StationNotices, "资讯消息", false, true, false,
         "/BusService/Query_NewInfoNP/?RouteID=&StationID=20681"},
        // Either input set, even to "", keeps the list to one page.
        {"empty route only", "", std::nullopt, ZiXunXinXi::Mode::News, "资讯消息", false, true, false,
         "/BusService/Query_ByNewInfoPartNP/?Index=1"},
        // Outside values are escaped.
        {"odd station", "", "a&b c", ZiXunXinXi::Mode::StationNotices, "资讯消息", false, true, false,
         "/BusService/Query_NewInfoNP/?RouteID=&StationID=a%26b%20c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        auto page = std::make_shared<ZiXunXinXi>();
        if (c.routeID) page->setRouteID(*c.routeID);
        if (c.stationID) page->setStationID(*c.stationID);
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        env.settle();
        EXPECT_EQ(page->mode(), c.mode);
        EXPECT_EQ(page->isPaged(), c.paged);
        EXPECT_EQ(harness.stack()->navigationBar()->titleText(), c.title);
        EXPECT_EQ(server().targets(), std::vector<std::string>{c.target});
        EXPECT_EQ(page->tableView()->numberOfRows(0), 3);
        EXPECT_EQ(page->canLoadMore(), c.paged);
        EXPECT_EQ(bool(page->view()->viewWithTag(3003)), c.newsBar);
        // Back and home buttons, or back and the right-hand menu.
        auto right = page->navigationItem().rightBarButtonItem;
        ASSERT_TRUE(right);
        EXPECT_EQ(right->imageName(), c.homeButton ? "" : "iconrightmenu");
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(NewsListTest, PagesAppendUntilAnEmptyPage) {
    serve(10, 10);
    auto page = openNews();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(askedPages(kNewsPath), std::vector<std::string>{"1"});
    EXPECT_EQ(titles(*page), titled("新闻", 1, 10));
    EXPECT_TRUE(page->canLoadMore());
    EXPECT_EQ(page->heightForRow(*page->tableView(), {0, 0}), 40);

    // Pushed to the end until page 3 comes back empty: page 2 appended, no
    // more pages, and no "暂无数据" over rows.
    clearToasts();
    pullUp(*page);
    pullUp(*page);
    EXPECT_EQ(askedPages(kNewsPath), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(titles(*page), titled("新闻", 1, 20));
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_TRUE(page->footer->infoLabel()->isHidden());
    EXPECT_TRUE(toasts().empty());
    pullUp(*page);
    EXPECT_EQ(askedPages(kNewsPath).size(), 3u);

    // A pull-down starts again at page 1 and replaces the rows; the list,
    // shorter than the screen, asks page 2 at its next scroll, which follows
    // the page-1 rows (none doubled).
    pullDown(*page);
    const auto asked = askedPages(kNewsPath);
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(asked[3], "1");
    EXPECT_EQ(titles(*page), titled("新闻", 1, asked.size() > 4 ? 20 : 10));
}

TEST_F(NewsListTest, TheFooterSpeaksNearTheEndAndLoadsBelowTwentyPoints) {
    serve(30, 0);
    auto page = openNews();
    auto table = page->tableView();
    const double end = table->contentSize().height - table->frame().height();
    const double footer = page->loadMoreDistance();
    struct Case {
        double left;  // points still to scroll to the end
        const char* text;
        std::size_t asked;
    };
    const Case cases[] = {
        {footer + 5, "", 1},              // farther than the footer's height: nothing
        {footer - 5, "上拉加载更多...", 1},  // near
        {20, "上拉加载更多...", 1},          // exactly 20: nothing changes
        {19, "正在加载...", 2},              // nearer than 20: the next page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        table->setContentOffset({0, end - c.left});
        env.settle();
        EXPECT_EQ(page->footer->infoLabel()->text(), c.text);
        EXPECT_EQ(askedPages(kNewsPath).size(), c.asked);
    }
}

TEST_F(NewsListTest, AnEmptyFirstPageSaysSoAndAllowsNoMore) {
    server().reply(kNewsPath, 200, "[]");
    auto page = openNews();
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂无数据"});
    EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
    EXPECT_FALSE(page->canLoadMore());
}

TEST_F(NewsListTest, FailuresAndUnusableRepliesKeepTheRows) {
    serve(10, 3);
    auto page = openNews();
    ASSERT_EQ(page->tableView()->numberOfRows(0), 10);
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"not JSON", [&] { server().reply(kNewsPath, 200, "<html>busy</html>"); }, {}},
        {"not an array", [&] { server().reply(kNewsPath, 200, R"({"ID":"x"})"); }, {}},
        {"server error page", [&] { server().reply(kNewsPath, 500, "oops"); }, {}},
        {"held past 5 s", [&] { server().hold(kNewsPath); }, {"网络连接不畅"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearToasts();
        c.setUp();
        pullDown(*page);
        // Past the time-out, while a toast would still show.
        env.advance(5);
        EXPECT_EQ(page->tableView()->numberOfRows(0), 10);
        EXPECT_FALSE(page->canLoadMore());
        EXPECT_EQ(toasts(), c.toasts);
        server().release(kNewsPath);
        env.settle();
    }
}

TEST_F(NewsListTest, AFirstRequestThatTimesOutLeavesAnEmptyListWithoutOverlay) {
    server().hold(kNewsPath);
    auto page = openNews();
    ASSERT_TRUE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    env.advance(5.5);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
    server().release(kNewsPath);
    env.settle();
    // The list can still be pulled down.
    serve(2, 0);
    pullDown(*page);
    EXPECT_EQ(page->tableView()->numberOfRows(0), 2);
}

TEST_F(NewsListTest, ALatePageTwoAfterAPullDownIsDropped) {
    serve(10, 3);
    auto page = openNews();
    server().hold(kNewsPath);
    // The rider asks page 2, then pulls down before it comes.
    const double end = page->tableView()->contentSize().height - page->tableView()->frame().height();
    page->tableView()->setContentOffset({0, end - 10});
    env.settle();
    ASSERT_EQ(server().heldCount(), 1u);
    pullDown(*page);
    ASSERT_EQ(server().heldCount(), 2u);
    server().release(kNewsPath);
    env.settle();
    EXPECT_EQ(titles(*page), titled("新闻", 1, 10));
    EXPECT_EQ(page->currentPage, 1);
}

TEST_F(NewsListTest, TheHeaderShowsWhenTheRefreshEnded) {
    serve(3, 0);
    auto page = openNews();
    // The test clock starts at 2026-03-01 00:00 UTC, 08:00 in the app's time zone.
    env.advance(3600 * 13 + 61);
    pullDown(*page);
    // The refresh completes at once, within the half second the pull took.
    const std::string shown = page->header->time()->text();
    EXPECT_TRUE(shown.starts_with("最后更新: 2026/03/01 09:01:")) << shown;
    EXPECT_TRUE(shown.ends_with(" PM")) << shown;
}

TEST_F(NewsListTest, ClosingTheListCancelsItsRequestWithoutAToast) {
    server().hold(kNewsPath);
    EXPECT_TRUE(harness.tapTag(105));
    env.advance(kSlide);
    env.settle();
    auto page = harness.topAs<ZiXunXinXi>();
    ASSERT_TRUE(page);
    ASSERT_EQ(server().heldCount(), 1u);
    std::weak_ptr<ZiXunXinXi> weak = page;
    page.reset();
    harness.stack()->popViewController(false);
    env.advance(10);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(weak.expired());
    server().release(kNewsPath);
}

TEST_F(NewsListTest, TheNewsTimerRunsOnlyWhileTheListShows) {
    harness.app()->aryLastNews = foundation::Value::array(
        {foundation::Value::dictionary({{"ID", "a"}, {"Title", "甲"}}),
         foundation::Value::dictionary({{"ID", "b"}, {"Title", "乙"}})});
    serve(3, 0);
    auto page = openNews();
    auto timer = page->newsTimer();
    ASSERT_TRUE(timer);
    EXPECT_LT(timer->fireDate(), foundation::distantFuture());
    // A row opens the pager: the list is off screen, its timer paused.
    page->didSelectRow(*page->tableView(), {0, 0});
    env.advance(kSlide);
    EXPECT_EQ(timer->fireDate(), foundation::distantFuture());
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_LT(timer->fireDate(), foundation::distantFuture());
}
