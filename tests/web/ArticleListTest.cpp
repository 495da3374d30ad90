// The paged article list: the form request, paging by PageCount, refresh,
// the stored first page standing in for failures and list-less replies,
// row heights, the load-more trigger beyond the end, and requests that a
// newer one or the page's closing cancels.

#include <gtest/gtest.h>

#include "WebFixture.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethodStore.h"
#include "support/app/TableRows.h"

using namespace webtest;
using testsupport::ReceivedRequest;
using testsupport::Reply;

namespace {

// The form body is read for PageIndex, and any index beyond the three pages gets a reply with no
// articles.
class ArticleListTest : public WebTest {
protected:
    // Three pages of 8, 8 and 6 articles; PageCount 3 on each.
    void serveThreePages() {
        server().handle(kListPath, [](const ReceivedRequest& r) {
            // The body is form-encoded, so prefixing "?" lets queryOf parse it as a query string.
            const std::string index = testsupport::queryOf("?" + r.body)["PageIndex"];
            Reply reply;
            // Articles are numbered on from page to page: 1 to 8, 9 to 16, then 17 to 22.
            reply.body = index == "0"   ? articles(8, 1, "3")
                         : index == "1" ? articles(8, 9, "3")
                         : index == "2" ? articles(6, 17, "3")
                                        : articles(0, 1, "3");
            return reply;
        });
    }
};

}  // namespace

TEST_F(ArticleListTest, TheFormCarriesThePairsAndThePageIndex) {
    serveThreePages();
    auto page = openList(listURL());
    const auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    // City is percent-encoded as UTF-8, and PageIndex comes last, after the pairs.
    EXPECT_EQ(requests[0].body, "Channel=riding&City=%E6%9F%AF%E5%B2%9A&PageIndex=0");
    EXPECT_EQ(page->request->timeout(), 60);
    // The size the embedding page gave, on a black ground.
    EXPECT_EQ(page->view()->frame(), (ui::Rect{0, 0, 320, ui::Screen::main().bounds().height() - 64}));
    EXPECT_EQ(page->tableView()->frame(), page->view()->frame());
    EXPECT_EQ(page->view()->backgroundColor(), ui::Color::black());
}

TEST_F(ArticleListTest, PageCountThreeAllowsTwoLoadMoresAndARefreshReplacesEverything) {
    serveThreePages();
    auto page = openList(listURL());
    EXPECT_EQ(rowNames(*page), named(1, 8));
    EXPECT_TRUE(page->canLoadMore());

    // Each pull up asks the next PageIndex and appends its rows to the ones already shown.
    pullUp(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(rowNames(*page), named(1, 16));
    EXPECT_TRUE(page->canLoadMore());

    pullUp(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(rowNames(*page), named(1, 22));
    // After index 2, the third page of PageCount 3, there is nothing left to load.
    EXPECT_FALSE(page->canLoadMore());

    // The last page: pushing beyond the end asks nothing more.
    pullUp(*page);
    EXPECT_EQ(askedPages().size(), 3u);

    // A pull down asks page 0 again and replaces every row instead of appending, and load more is
    // offered again.
    pullDown(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"0", "1", "2", "0"}));
    EXPECT_EQ(rowNames(*page), named(1, 8));
    EXPECT_TRUE(page->canLoadMore());
    EXPECT_FALSE(page->isRefreshing());
    // Every request carried the pairs.
    for (auto& form : listForms()) {
        EXPECT_EQ(form["Channel"], "riding");
        EXPECT_EQ(form["City"], "柯岚");
    }
}

TEST_F(ArticleListTest, TheListLoadsMoreOnlyWhenPushedMoreThanThirtyPointsBeyondItsEnd) {
    serveThreePages();
    auto page = openList(listURL());
    auto table = page->tableView();
    // end is the offset at which the bottom of the table meets the bottom of its content.
    const double end = table->contentSize().height - table->frame().height();
    struct Step {
        double beyond;
        bool loads;
        const char* footerText;
    };
    // r = content height - table height - offset = -beyond.
    const Step steps[] = {
        {-10, false, "上拉加载更多..."},
        {29, false, "上拉加载更多..."},
        {30, false, "上拉加载更多..."},
        {30.5, true, "释放开始加载..."},
    };
    // Each step sets the offset directly. A load starts only when beyond exceeds 30, so exactly 30
    // still shows the idle footer text.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.beyond);
        table->setContentOffset({0, end + s.beyond});
        EXPECT_EQ(page->isLoadingMore(), s.loads);
        EXPECT_EQ(page->footer->infoLabel()->text(), s.footerText);
    }
    // The whole sequence asked one page, and the loading flag clears once that page has arrived.
    env.settle();
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"0", "1"}));
    EXPECT_FALSE(page->isLoadingMore());
}

TEST_F(ArticleListTest, PageCountThatIsNoNumberReadsZero) {
    struct Case {
        const char* name;
        std::string pageCount;
        bool more;
    };
    // A PageCount is read only from a JSON integer or a string made entirely of digits; every
    // other form reads 0. A count of 1, like 0, allows no load more once the first page is shown.
    const Case cases[] = {
        {"integer", "2", true},   {"digits as text", "\"2\"", true}, {"one page", "1", false},
        {"words", "\"两页\"", false}, {"text with digits first", "\"2页\"", false}, {"real", "2.5", false},
        {"null", "null", false},  {"object", "{}", false},           {"missing", "", false},
        // Counts at the ends of the range are no reason to overflow.
        {"least integer", "-9223372036854775808", false},
        {"greatest integer", "9223372036854775807", true},
        {"least as text", "\"-999999999999999999\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply(kListPath, 200, articles(8, 1, c.pageCount));
        auto page = openList(listURL());
        EXPECT_EQ(page->tableView()->numberOfRows(0), 8);
        EXPECT_EQ(page->canLoadMore(), c.more);
        // Each case closes its page and settles, so the next case opens a fresh list.
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(ArticleListTest, AFailureShowsTheStoredFirstPageAfterARestartAndOffersNoLoadMore) {
    serveThreePages();
    // The first open stores page 0, and reopenStore then loads the store again as after a restart.
    openList(listURL());
    harness.stack()->popViewController(false);
    env.advance(3);
    env.reopenStore();

    // refusingBase points at an address that refuses connections, so the request fails.
    auto page = openList(testsupport::LoopbackServer::refusingBase() + "articles/list");
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(rowNames(*page), named(1, 8));
    EXPECT_FALSE(page->canLoadMore());
    // pageCount reads 1 when the stored page stands in, which is why no load more is offered.
    EXPECT_EQ(page->pageCount, 1);
}

TEST_F(ArticleListTest, AFailureWithNothingStoredOnlySaysSo) {
    auto page = openList(testsupport::LoopbackServer::refusingBase() + "articles/list");
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
    // A failure writes nothing, so the store key still holds no text.
    EXPECT_FALSE(PublicMethod::getObjectForKey(CustomTableView::kStoreKey).isText());
}

TEST_F(ArticleListTest, AReplyWithoutArticlesShowsTheStoredFirstPage) {
    const std::string stored = articles(3, 1, "1");
    // These bodies have no usable ArticleList: an object without one, one with text in its place,
    // a JSON array, HTML, and an empty body.
    const std::string withoutList[] = {R"({"PageInfo":{"PageCount":3}})", R"({"ArticleList":"无"})", "[1,2]",
                                       "<html>维护中</html>", ""};
    for (const auto& body : withoutList) {
        SCOPED_TRACE(body);
        // First round, with the store empty: the list stays empty and only the "暂无数据" toast shows.
        PublicMethod::removeObjectForKey(CustomTableView::kStoreKey);
        server().reply(kListPath, 200, body);
        auto page = openList(listURL());
        EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
        EXPECT_EQ(toasts(), std::vector<std::string>{"暂无数据"});
        harness.stack()->popViewController(false);
        env.advance(3);

        // Second round, with a stored page present: that page is shown with no toast, and the
        // list-less reply does not overwrite it.
        PublicMethod::setObject(foundation::Value(stored), CustomTableView::kStoreKey);
        page = openList(listURL());
        EXPECT_EQ(rowNames(*page), named(1, 3));
        EXPECT_TRUE(toasts().empty());
        // The stored text stays as it was.
        EXPECT_EQ(PublicMethod::getObjectForKey(CustomTableView::kStoreKey).stringValue(), stored);
        harness.stack()->popViewController(false);
        env.advance(3);
    }
}

TEST_F(ArticleListTest, OnlyAFirstPageWithArticlesIsStored) {
    serveThreePages();
    auto page = openList(listURL());
    EXPECT_EQ(PublicMethod::getObjectForKey(CustomTableView::kStoreKey).stringValue(), articles(8, 1, "3"));
    // Loading a later page leaves the store holding page 0's reply text.
    pullUp(*page);
    EXPECT_EQ(rowNames(*page).size(), 16u);
    EXPECT_EQ(PublicMethod::getObjectForKey(CustomTableView::kStoreKey).stringValue(), articles(8, 1, "3"));
}

TEST_F(ArticleListTest, RowHeightsFollowTheCellType) {
    server().reply(kListPath, 200, articles(2, 1, "1"));
    // Pairs of cell type and row height: types 0 and 2 give 60, type 3 gives 40, and 7 or -1 give
    // 0.
    const std::pair<std::int64_t, double> cases[] = {{0, 60}, {2, 60}, {3, 40}, {7, 0}, {-1, 0}};
    for (const auto& [type, height] : cases) {
        SCOPED_TRACE(type);
        auto page = openList(listURL(), type);
        auto table = page->tableView();
        ASSERT_EQ(table->numberOfRows(0), 2);
        // Row 1 of section 0 is the second article.
        EXPECT_EQ(table->rectForRow({0, 1}).height(), height);
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(ArticleListTest, ALatePageNeverLandsOnTheListAPullDownRenewed) {
    serveThreePages();
    auto page = openList(listURL());
    // hold keeps replies on the list path pending until release, so page 1's reply stays held.
    server().hold(kListPath);
    pullUp(*page);
    EXPECT_EQ(server().heldCount(), 1u);
    // While page 1 is under way no further page is asked.
    EXPECT_FALSE(page->canLoadMore());
    pullUp(*page);
    EXPECT_EQ(server().heldCount(), 1u);
    // The page 0 request from the pull down is held as well. After both are released only page 0's
    // eight rows show, so the late page 1 reply adds nothing.
    pullDown(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"0", "1", "0"}));
    server().release(kListPath);
    env.settle();
    EXPECT_EQ(rowNames(*page), named(1, 8));
}

TEST_F(ArticleListTest, AClosedPageCancelsItsRequest) {
    serveThreePages();
    server().hold(kListPath);
    std::weak_ptr<CustomTableView> weak;
    {
        // Built by hand rather than through openList, so that after the pop the local in this
        // block is the last owner in the test.
        auto page = std::make_shared<CustomTableView>();
        page->setTableviewWidth(320);
        page->setTableviewHeight(400);
        page->setRequestUrl(listURL());
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        ASSERT_EQ(server().heldCount(), 1u);
        weak = page;
        harness.stack()->popViewController(false);
        env.advance(kSlide);
        // Popping the page cancels its request and clears the page's handle to it.
        EXPECT_FALSE(page->request);
    }
    server().release(kListPath);
    env.settle();
    // With the block gone and the held reply released, nothing keeps the page alive, and the late
    // reply stores nothing.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(PublicMethod::getObjectForKey(CustomTableView::kStoreKey).isText());
}

TEST_F(ArticleListTest, ARowOpensTheConfiguredPageOnTheEmbeddersStack) {
    serveThreePages();
    auto page = openList(listURL());
    auto cell = page->tableView()->cellForRow({0, 2});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(window().tapView(*cell));
    // kSlide lets the push animation finish before the top controller is read.
    env.advance(kSlide);
    env.settle();
    auto detail = harness.topAs<CustomDetailPage>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->urlStr(), server().base() + "docs/riding.html");
}

TEST_F(ArticleListTest, OnePushBeyondTheEndAsksOnePageWhateverTheRowHeight) {
    // Eight articles a page, ten pages; the server answers at once.
    server().handle(kListPath, [](const ReceivedRequest& r) {
        Reply reply;
        // PageIndex n answers articles 8n+1 to 8n+8, so index 1 gives 9 to 16, and every reply
        // claims PageCount 10.
        reply.body = articles(8, 8 * std::stoi(testsupport::queryOf("?" + r.body)["PageIndex"]) + 1, "10");
        return reply;
    });
    for (const std::int64_t cellType : {0, 3}) {
        // How far the finger goes on once a load has started.
        for (const double past : {1.0, 35.0, 100.0, 345.0}) {
            SCOPED_TRACE(std::to_string(cellType) + " " + std::to_string(past));
            // Earlier requests are cleared so that askedPages lists only the pages this case asks
            // for.
            server().clearRequests();
            auto page = openList(listURL(), cellType);
            auto table = page->tableView();
            testsupport::pullUpSlowly(env, *table, testsupport::travelToLoadMore(*page) + past);
            EXPECT_EQ(askedPages(), (std::vector<std::string>{"0", "1"}));
            EXPECT_EQ(rowNames(*page), named(1, 16));
            testsupport::pullUpSlowly(env, *table, testsupport::travelToLoadMore(*page) + past);
            EXPECT_EQ(askedPages(), (std::vector<std::string>{"0", "1", "2"}));
            harness.stack()->popViewController(false);
            env.settle();
        }
    }
}
