// The legal-notice page: the page fetched by address, kept with the
// reply's charset, the spinner while it loads, failures that show nothing,
// and a page that closes under its load.

#include <gtest/gtest.h>

#include "WebFixture.h"
#include "demo/Gbk.h"
#include "support/app/WebPages.h"
#include "ui/Application.h"

using namespace webtest;
using testsupport::Reply;

namespace {

Reply html(const std::string& body, const std::string& contentType) {
    Reply reply;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

const std::string kNotice =
    "<html><head><title>法律声明</title></head><body><h1>法律声明</h1><p>本客户端所载信息仅供参考。</p></body></html>";

}  // namespace

TEST_F(WebTest, TheNoticeLoadsWhileTheSpinnerTurnsAndShowsItsTextDecodedByTheRepliesCharset) {
    struct Case {
        const char* name;
        std::string body;
        std::string contentType;
    };
    const Case cases[] = {
        {"utf-8 named", kNotice, "text/html; charset=utf-8"},
        {"no charset reads as utf-8", kNotice, "text/html"},
        {"GBK", *demo::utf8ToGbk(kNotice), "text/html; charset=GBK"},
        {"quoted charset", *demo::utf8ToGbk(kNotice), "text/html;charset=\"gbk\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply(kNoticePath, html(c.body, c.contentType));
        server().hold(kNoticePath);
        auto page = openNotice(server().base() + "BusService/user_legalnotices", false);
        // Whatever the opener says, the title is the notice's.
        EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "法律声明");
        auto spinner = page->view()->viewWithTag<ui::ActivityIndicatorView>(CustomDetailPage::kSpinnerTag);
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isAnimating());
        EXPECT_EQ(spinner->frame().center().x, 160);
        EXPECT_EQ(spinner->frame().center().y, 208);
        EXPECT_TRUE(page->webView->isLoading());

        server().release(kNoticePath);
        env.settle();
        EXPECT_FALSE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
        EXPECT_EQ(page->webView->statusCode(), 200);
        const std::string text = testsupport::shownText(*page->webView);
        EXPECT_NE(text.find("本客户端所载信息仅供参考。"), std::string::npos) << text;
        EXPECT_TRUE(toasts().empty());
        ASSERT_EQ(server().requests().size(), 1u);
        EXPECT_EQ(server().requests()[0].method, "GET");
        server().clearRequests();
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(WebTest, AnyHttpReplyFinishesTheLoadAndAFailureRemovesTheSpinnerWithoutAMessage) {
    {
        SCOPED_TRACE("404");
        server().reply("/missing", 404, "<p>没有这个页面</p>");
        auto page = openNotice(server().base() + "missing");
        EXPECT_FALSE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
        EXPECT_EQ(page->webView->statusCode(), 404);
        harness.stack()->popViewController(false);
        env.settle();
    }
    const std::string failing[] = {
        testsupport::LoopbackServer::refusingBase() + "BusService/user_legalnotices",
        "ftp://127.0.0.1/notice.html",
        "file:///etc/hostname",
        "",
    };
    for (const auto& url : failing) {
        SCOPED_TRACE(url);
        auto page = openNotice(url);
        EXPECT_FALSE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
        EXPECT_FALSE(page->webView->isLoading());
        EXPECT_EQ(page->webView->statusCode(), 0);
        EXPECT_TRUE(page->webView->content().empty());
        EXPECT_TRUE(toasts().empty());
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(WebTest, ASilentServerTimesOutOnTheClockAndTheSpinnerGoes) {
    server().reply(kNoticePath, html(kNotice, "text/html"));
    server().hold(kNoticePath);
    auto page = openNotice(server().base() + "BusService/user_legalnotices", false);
    env.advance(ui::WebView::kDefaultTimeout - 1);
    EXPECT_TRUE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
    env.advance(2);
    env.settle();
    EXPECT_FALSE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
    EXPECT_EQ(page->webView->statusCode(), 0);
    server().release(kNoticePath);
}

TEST_F(WebTest, AClosedPageStopsItsLoadAndHearsNothingMore) {
    server().reply(kNoticePath, html(kNotice, "text/html"));
    server().hold(kNoticePath);
    std::weak_ptr<CustomDetailPage> weak;
    std::shared_ptr<ui::WebView> web;
    {
        auto page = openNotice(server().base() + "BusService/user_legalnotices", false);
        weak = page;
        web = page->webView;
        harness.stack()->popViewController(false);
        env.advance(kSlide);
    }
    EXPECT_FALSE(web->isLoading());
    server().release(kNoticePath);
    env.settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(web->statusCode(), 0);
    EXPECT_TRUE(web->content().empty());
}

TEST_F(WebTest, ALongPageAtAnAddressIsReadToItsLastParagraphByDragsAndItsLinksOpenWhereDrawn) {
    server().reply("/long", html("<html><body>" + testsupport::numberedParagraphs(70) + "</body></html>",
                                 "text/html; charset=utf-8"));
    auto page = openNotice(server().base() + "long");
    auto& web = *page->webView;
    EXPECT_TRUE(testsupport::paragraphInSight(web, "第1段"));
    EXPECT_FALSE(testsupport::paragraphInSight(web, "第18段"));

    EXPECT_GT(testsupport::dragToEnd(env, web), 3);
    EXPECT_TRUE(testsupport::paragraphInSight(web, "0000-9670 第70段"));

    // Back up a little way: the number is elsewhere on screen and opens there.
    const ui::Rect r = ui::visibleRectInWindow(web);
    window().drag({r.midX(), r.y() + 20}, {r.midX(), r.y() + 50});
    env.advance(1);
    EXPECT_LT(web.page()->contentOffset().y, web.page()->maximumOffset().y);
    const auto before = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(testsupport::tapLink(web, "tel://0000-9670"));
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://0000-9670");
}
