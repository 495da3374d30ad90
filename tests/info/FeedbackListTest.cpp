// The list of this phone's messages on the feedback page: pulled down,
// loaded page by page, kept when a reply brings nothing, and its rows.

#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "info/FanKuiXiangQing.h"

using namespace infotest;
using testsupport::ReceivedRequest;
using testsupport::Reply;

namespace {

// Extends the feedback fixture with a scripted list server and a way to read back which page each
// list request asked for.
class FeedbackListTest : public FeedbackTest {
protected:
    // Page 1 holds first, page 2 second records, later pages none.
    void serve(int first, int second) {
        // The reply depends only on the Index query value. With serve(10, 3), Index=1 gets records
        // 1 to 10, Index=2 gets records 11 to 13, and every other index gets "[]".
        server().handle(kListPath, [first, second](const ReceivedRequest& r) {
            const std::string index = queryOf(r.target)["Index"];
            Reply reply;
            reply.body = index == "1" ? records(first) : index == "2" ? records(second, first + 1) : "[]";
            return reply;
        });
    }
    // Index values of every list request the server has received, in the order they arrived. Tests
    // use it to see which pages were asked for and how often.
    std::vector<std::string> askedPages() {
        std::vector<std::string> out;
        for (const auto& t : listTargets()) out.push_back(queryOf(t)["Index"]);
        return out;
    }
};

// Expected row labels from `from` to `to` inclusive, each followed by a dot; for example,
// numbered(1, 3) gives "1.", "2." and "3.".
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i) + ".");
    return out;
}

}  // namespace

// A full page of ten records turns loading more on. Page 2 then adds three more, the numbering
// runs on from 11 to 13, and loading more turns off because fewer than ten came back.
TEST_F(FeedbackListTest, TenRecordsTurnLoadMoreOnAndRowsAreNumberedAcrossPages) {
    serve(10, 3);
    auto page = openFromHome();
    pullDown(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(page->header->title()->text(), "加载中...");
    EXPECT_TRUE(page->canLoadMore());
    EXPECT_EQ(shownRowNumbers(*page), numbered(1, 10));
    // Row index 9 is the tenth row, so it holds record 10 of page 1.
    auto first = page->tableView()->cellForRow({0, 9});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->viewWithTag<ui::Label>(2)->text(), "留言10");
    EXPECT_EQ(first->viewWithTag<ui::Label>(3)->text(), "回复10");

    pullUp(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(shownRowNumbers(*page), numbered(1, 13));
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_TRUE(page->footer->infoLabel()->isHidden());

    // A pull-down starts again at page 1 and replaces the rows.
    pullDown(*page);
    // The refresh asks page 1 again, and the rows drop back to ten because page 2's rows are
    // replaced, not kept.
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(shownRowNumbers(*page), numbered(1, 10));
}

// Nine records are under the ten a full page holds, so the pull-up sends no request for page 2.
TEST_F(FeedbackListTest, NineRecordsLeaveLoadMoreOff) {
    serve(9, 3);
    auto page = openFromHome();
    pullDown(*page);
    EXPECT_EQ(page->tableView()->numberOfRows(0), 9);
    EXPECT_FALSE(page->canLoadMore());
    pullUp(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1"}));
}

// None of these replies changes the ten rows or turns loading more off. An empty array, a non-JSON
// body and a JSON object that is not an array all pass without a toast; only the 500 status shows
// one.
TEST_F(FeedbackListTest, RepliesThatBringNothingKeepTheRows) {
    serve(10, 0);
    auto page = openFromHome();
    pullDown(*page);
    ASSERT_EQ(page->tableView()->numberOfRows(0), 10);
    const struct {
        int status;
        const char* body;
        const char* toast;
    } replies[] = {{200, "[]", nullptr},
                   {200, "<html>busy</html>", nullptr},
                   {200, R"({"Content":"x"})", nullptr},
                   // An error status is a failed request.
                   {500, "error", "网络连接不畅"}};
    for (const auto& r : replies) {
        SCOPED_TRACE(r.body);
        server().reply(kListPath, r.status, r.body);
        pullDown(*page);
        EXPECT_EQ(page->tableView()->numberOfRows(0), 10);
        EXPECT_TRUE(page->canLoadMore());
        EXPECT_EQ(toasts(), r.toast ? std::vector<std::string>{r.toast} : std::vector<std::string>{});
        // Three seconds lets this case's toast go before the next case counts toasts.
        env.advance(3);
    }
    // No answer within 5 s of the clock: the rider is told, the rows stay.
    server().hold(kListPath);
    pullDown(*page);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(page->tableView()->numberOfRows(0), 10);
    server().release(kListPath);
}

// An empty page 2 ends loading more without dropping rows. The second pull-up then sends nothing,
// so only two requests are ever made.
TEST_F(FeedbackListTest, AnEmptyLoadMoreEndsLoadingMoreAndAFailedOneIsAskedAgain) {
    serve(10, 0);
    auto page = openFromHome();
    pullDown(*page);
    pullUp(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(page->tableView()->numberOfRows(0), 10);
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_TRUE(page->footer->infoLabel()->isHidden());
    pullUp(*page);
    EXPECT_EQ(askedPages().size(), 2u);

    // A pull-down turns it on again; page 2 then fails and is asked again.
    // (The list still rests at its end after a failure, so it may try again
    // at once; every try asks the page that failed, never the one after.)
    serve(10, 3);
    pullDown(*page);
    // Cleared so that askedPages counts only the tries made after the refresh.
    server().clearRequests();
    server().hold(kListPath);
    pullUp(*page);
    const auto tries = askedPages();
    ASSERT_GE(tries.size(), 1u);
    EXPECT_EQ(tries, std::vector<std::string>(tries.size(), "2"));
    EXPECT_TRUE(env.logged("Query_FeedBackInfoNP/?Index=2&"));
    // A failed page 2 leaves the current page at 1, so the next try asks for page 2 again.
    EXPECT_EQ(page->currentPage, 1);
    EXPECT_EQ(page->tableView()->numberOfRows(0), 10);
    server().release(kListPath);
    clearToasts();
    server().clearRequests();
    // After the release, one pull-up asks page 2 exactly once and appends rows 11 to 13.
    pullUp(*page);
    EXPECT_EQ(askedPages(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(shownRowNumbers(*page), numbered(1, 13));
}

// While a send is held, a refresh still gives ten rows and the submit button stays disabled. The
// send's own success toast and the button come back only after the release.
TEST_F(FeedbackListTest, APullDownDuringASendLeavesTheSendAlone) {
    serve(10, 0);
    server().reply(kSendPath, 200, "true");
    auto page = openFromHome();
    page->textBox->setText("意见");
    server().hold(kSendPath);
    ASSERT_TRUE(testsupport::tap(page->submitButton));
    env.settle();
    pullDown(*page);
    EXPECT_EQ(page->tableView()->numberOfRows(0), 10);
    EXPECT_FALSE(page->submitButton->isEnabled());
    server().release(kSendPath);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"提交成功"});
    EXPECT_TRUE(page->submitButton->isEnabled());
}

// Row index 1 holds record 2. Tapping it opens the detail page with that record, and the list
// keeps no row selected.
TEST_F(FeedbackListTest, ARowOpensItsMessageInFull) {
    serve(3, 0);
    auto page = openFromHome();
    pullDown(*page);
    auto cell = page->tableView()->cellForRow({0, 1});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(testsupport::tap(cell));
    env.advance(kSlide);
    auto detail = harness.topAs<FanKuiXiangQing>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->contentDict()["Content"].stringValue(), "留言2");
    EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());
    EXPECT_TRUE(testsupport::shows(*detail->view(), "留言内容：留言2"));
}
