// The legal-notice page: the page fetched by address, kept with the
// reply's charset, the spinner while it loads, failures that show nothing,
// a page that closes under its load, and the page's relative pictures and
// links, which resolve against its address.

#include <gtest/gtest.h>

#include "WebFixture.h"
#include "demo/Gbk.h"
#include "support/Pictures.h"
#include "support/app/WebPages.h"
#include "ui/Application.h"

using namespace webtest;
using testsupport::Reply;

namespace {

// Unlike htmlReply, which always names UTF-8, this lets each test choose the content type, so the
// same notice can be sent as GBK bytes, as a bare text/html, or with a quoted charset.
Reply html(const std::string& body, const std::string& contentType) {
    Reply reply;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// The paragraph sentence here is what the charset test looks for in the shown text, whichever
// encoding carried it.
const std::string kNotice =
    "<html><head><title>法律声明</title></head><body><h1>法律声明</h1><p>本客户端所载信息仅供参考。</p></body></html>";

}  // namespace

TEST_F(WebTest, TheNoticeLoadsWhileTheSpinnerTurnsAndShowsItsTextDecodedByTheRepliesCharset) {
    struct Case {
        const char* name;
        std::string body;
        std::string contentType;
    };
    // The two GBK cases send the same notice converted by demo::utf8ToGbk; the result is
    // dereferenced directly, so the conversion is taken to succeed. Every case must show the same
    // Chinese sentence once decoded.
    const Case cases[] = {
        {"utf-8 named", kNotice, "text/html; charset=utf-8"},
        {"no charset reads as utf-8", kNotice, "text/html"},
        {"GBK", *demo::utf8ToGbk(kNotice), "text/html; charset=GBK"},
        {"quoted charset", *demo::utf8ToGbk(kNotice), "text/html;charset=\"gbk\""},
    };
    // Each case pushes a fresh page and pops it at the end, and clears the server's requests, so
    // the single-GET check below counts only that case's request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply(kNoticePath, html(c.body, c.contentType));
        // Holding the reply keeps the load open, so that openNotice (with settle false) returns
        // while the spinner still turns and the web view still loads.
        server().hold(kNoticePath);
        auto page = openNotice(server().base() + "BusService/user_legalnotices", false);
        // Whatever the opener says, the title is the notice's.
        EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "法律声明");
        auto spinner = page->view()->viewWithTag<ui::ActivityIndicatorView>(CustomDetailPage::kSpinnerTag);
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isAnimating());
        // The spinner's centre is checked at a fixed point in window coordinates, the same for
        // every case.
        EXPECT_EQ(spinner->frame().center().x, 160);
        EXPECT_EQ(spinner->frame().center().y, 208);
        EXPECT_TRUE(page->webView->isLoading());

        // Releasing and then settling delivers the held reply; only then must the spinner be gone
        // and the status be 200.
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

// A 404 is still a finished HTTP load: the spinner goes and the status code is kept rather than
// reset to 0.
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
    // A refused connection, a scheme other than HTTP, a local file and an empty address each end
    // with status 0, no content, no spinner and no toast.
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
    // One second short of kDefaultTimeout the spinner must still be there; two more seconds carry
    // the clock past the timeout.
    env.advance(ui::WebView::kDefaultTimeout - 1);
    EXPECT_TRUE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
    env.advance(2);
    env.settle();
    EXPECT_FALSE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
    EXPECT_EQ(page->webView->statusCode(), 0);
    // The held request is released so it does not stay pending after the test.
    server().release(kNoticePath);
}

TEST_F(WebTest, AClosedPageStopsItsLoadAndHearsNothingMore) {
    server().reply(kNoticePath, html(kNotice, "text/html"));
    server().hold(kNoticePath);
    std::weak_ptr<CustomDetailPage> weak;
    // The web view is held apart from the page, so it can be inspected after the page itself has
    // been destroyed.
    std::shared_ptr<ui::WebView> web;
    {
        auto page = openNotice(server().base() + "BusService/user_legalnotices", false);
        weak = page;
        web = page->webView;
        // The page is popped while its reply is still held, and the local page pointer goes out of
        // scope at the closing brace.
        harness.stack()->popViewController(false);
        env.advance(kSlide);
    }
    EXPECT_FALSE(web->isLoading());
    server().release(kNoticePath);
    env.settle();
    // After the reply is released, the page must be gone and the web view must have received
    // nothing: status 0 and empty content.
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
    // With 70 numbered paragraphs, paragraph 18 starts outside the visible area.
    EXPECT_FALSE(testsupport::paragraphInSight(web, "第18段"));

    // dragToEnd must report more than 3 before the last paragraph comes into sight.
    EXPECT_GT(testsupport::dragToEnd(env, web), 3);
    EXPECT_TRUE(testsupport::paragraphInSight(web, "0000-9670 第70段"));

    // Back up a little way: the number is elsewhere on screen and opens there.
    const ui::Rect r = ui::visibleRectInWindow(web);
    // A 30-point drag downward moves the page back from its maximum offset, so the tapped number
    // sits somewhere other than where it was at the end.
    window().drag({r.midX(), r.y() + 20}, {r.midX(), r.y() + 50});
    env.advance(1);
    EXPECT_LT(web.page()->contentOffset().y, web.page()->maximumOffset().y);
    // openedURLs is shared across the application, so the count before the tap is taken and only
    // one new entry is expected.
    const auto before = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(testsupport::tapLink(web, "tel://0000-9670"));
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://0000-9670");
}

TEST_F(WebTest, APageAtAnAddressResolvesItsRelativePicturesAndLinksAgainstItAndTheWheelScrollsIt) {
    // 100 by 50 pixels, three bytes each, all set to 90, encoded as a JPEG for the page to fetch.
    std::vector<unsigned char> pixels(100 * 50 * 3, 90);
    Reply picture;
    picture.body = testsupport::jpegOf(pixels, 100, 50, false, 90, false);
    picture.contentType = "image/jpeg";
    server().reply("/docs/pic/p.jpg", picture);
    server().reply("/docs/a/page.html",
                   html("<html><body><p>正文</p><p><img src=\"../pic/p.jpg\"></p><p><a href=\"next.html\">下一页</a></p>" +
                            testsupport::numberedParagraphs(40) + "</body></html>",
                        "text/html; charset=utf-8"));
    server().reply("/docs/a/next.html", html("<p>下一页的正文</p>", "text/html; charset=utf-8"));
    // From /docs/a/page.html, the picture's "../pic/p.jpg" resolves to /docs/pic/p.jpg and the
    // link's "next.html" to /docs/a/next.html.
    auto page = openNotice(server().base() + "docs/a/page.html");
    auto& web = *page->webView;
    EXPECT_EQ(server().targets("/docs/pic/p.jpg").size(), 1u);
    // A 320 by 10000 rectangle from the top covers the picture, which must keep its own 100 by 50
    // size.
    const auto pictures = web.page()->pictures({0, 0, 320, 10000});
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].text, server().base() + "docs/pic/p.jpg");
    EXPECT_EQ(pictures[0].frame.size, (ui::Size{100, 50}));

    // Three notches of the wheel towards the rider move the page up by three steps.
    const ui::Rect r = ui::visibleRectInWindow(web);
    window().wheel({r.midX(), r.midY()}, {0, -3});
    env.advance(1);
    // Three notches of -3 move the offset down by three times kWheelNotchPoints; the +3 that
    // follows brings it back to exactly 0.
    EXPECT_EQ(web.page()->contentOffset().y, 3 * ui::Window::kWheelNotchPoints);
    window().wheel({r.midX(), r.midY()}, {0, 3});
    env.advance(1);
    EXPECT_EQ(web.page()->contentOffset().y, 0);

    ASSERT_TRUE(testsupport::tapLink(web, server().base() + "docs/a/next.html"));
    env.settle();
    EXPECT_EQ(server().targets("/docs/a/next.html").size(), 1u);
    EXPECT_EQ(testsupport::shownText(web), "下一页的正文");
}

TEST_F(WebTest, ALinkWhosePageIsOnItsWayIsDroppedWithThePageThatCloses) {
    server().reply("/docs/page.html", html("<p><a href=\"slow.html\">慢页面</a></p>", "text/html"));
    server().reply("/docs/slow.html", html("<p>慢</p>", "text/html"));
    server().hold("/docs/slow.html");
    std::weak_ptr<CustomDetailPage> weak;
    std::shared_ptr<ui::WebView> web;
    {
        auto page = openNotice(server().base() + "docs/page.html");
        weak = page;
        web = page->webView;
        // The linked page is held, so the web view is still loading when the page is popped a
        // tenth of a second later.
        ASSERT_TRUE(testsupport::tapLink(*web, server().base() + "docs/slow.html"));
        env.advance(0.1);
        EXPECT_TRUE(web->isLoading());
        harness.stack()->popViewController(false);
        env.advance(kSlide);
    }
    EXPECT_FALSE(web->isLoading());
    server().release("/docs/slow.html");
    env.settle();
    EXPECT_TRUE(weak.expired());
    // Once the slow reply is released, the web view still shows the first page's link text, not
    // the slow page's text.
    EXPECT_EQ(testsupport::shownText(*web), "慢页面");
}

// A page of several hundred kilobytes: read aside, it shows its beginning,
// only what comes near the rider is laid out, and what is shown stays where
// it is as more of the page is laid out below it, and when it is laid out again.
TEST_F(WebTest, ABigPageShowsItsBeginningAndIsLaidOutAsTheRiderComesToIt) {
    const std::string body = testsupport::numberedParagraphs(3000);
    // The body must be bigger than kPreparedAtOnce, so that the page is cut into pieces rather
    // than prepared whole.
    ASSERT_GT(body.size(), ui::WebView::kPreparedAtOnce);
    server().reply("/big.html", html("<html><body>" + body + "</body></html>", "text/html; charset=utf-8"));
    auto page = openNotice(server().base() + "big.html");
    auto& web = *page->webView;
    auto shown = web.page();
    EXPECT_TRUE(testsupport::paragraphInSight(web, "第1段"));
    const std::size_t pieces = shown->pieceCount();
    const std::size_t laid = shown->laidOut().size();
    EXPECT_GT(pieces, 10u);
    // Only a few of the more than ten pieces are laid out at first, those near the top.
    EXPECT_LT(laid, 4u);
    // The lines in the top 40 points are kept, to compare with the same area after the page is
    // laid out again.
    const auto first = shown->lines({0, 0, 320, 40});
    ASSERT_FALSE(first.empty());

    const ui::Rect r = ui::visibleRectInWindow(web);
    for (int i = 0; i < 30; ++i) {
        window().drag({r.midX(), r.maxY() - 10}, {r.midX(), r.y() + 10});
        env.advance(1);
    }
    ASSERT_FALSE(shown->laidOut().empty());
    // After 30 drags upward, later pieces have been laid out, but never all of them at once.
    EXPECT_GE(shown->laidOut().back().index, laid);
    EXPECT_LT(shown->laidOut().size(), pieces);
    EXPECT_FALSE(testsupport::paragraphInSight(web, "第1段"));
    // Back at the top (the beginning was let go far from sight and is laid out again).
    for (int i = 0; i < 30; ++i) {
        window().drag({r.midX(), r.y() + 10}, {r.midX(), r.maxY() - 10});
        env.advance(1);
    }
    const auto again = shown->lines({0, 0, 320, 40});
    // After 30 drags back to the top, the same lines must come back with the same count, frame and
    // text.
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again[0].frame, first[0].frame);
    EXPECT_EQ(again[0].text, first[0].text);
}

// A page whose pieces show nothing (a hidden part of half a megabyte) is
// laid out on the layout worker, a few pieces a frame, until what follows
// the hidden part shows.
TEST_F(WebTest, PiecesThatShowNothingAreLaidOutUntilWhatFollowsShows) {
    std::string hidden = "<div style=\"display:none\">";
    while (hidden.size() < 500 * 1024) hidden += "<p>看不见的段落，柯岚公交提醒乘客文明乘车。</p>";
    server().reply("/hidden.html", html("<html><body><p>开头</p>" + hidden + "</div><p>结尾</p></body></html>",
                                        "text/html; charset=utf-8"));
    server().hold("/hidden.html");
    auto page = openNotice(server().base() + "hidden.html");
    server().release("/hidden.html");
    env.settle();
    auto shown = page->webView->page();
    ASSERT_GT(shown->pieceCount(), 20u);
    // A few a frame, so that the shared layout worker is not held for
    // what the rider cannot see.
    EXPECT_LE(shown->laidOut().size(), 6u);
    EXPECT_EQ(testsupport::shownText(*page->webView), "开头");
    env.advance(1);  // the page's later parts, and frames
    // One more second gives the worker enough frames to lay out every piece, so the closing
    // paragraph shows after the hidden part.
    EXPECT_EQ(shown->laidOut().size(), shown->pieceCount());
    EXPECT_EQ(testsupport::shownText(*page->webView), "开头\n结尾");
}
