// The charter documents: which document each title asks for, the address in
// the operator's reply, the GBK bytes in the web view, their pictures, and
// every failure leaving an empty view under the title.

#include <gtest/gtest.h>

#include "CharterFixture.h"
#include "foundation/Log.h"
#include "info/WebViewController.h"
#include "support/Pictures.h"
#include "support/app/WebPages.h"
#include "web/WebPageView.h"
#include "web/WebView.h"

using namespace chartertest;

namespace {

// A UTF-8 page declaring GBK in its meta tag; converted to GBK bytes it is what the server sends.
const std::string kProfileText = "<html><head><meta charset=\"GBK\"></head><body><h1>业务简介</h1><p>通勤包车</p></body></html>";

class DocumentPageTest : public CharterTest {
protected:
    // A reply with a body and a content type; the status is left as Reply sets it.
    static testsupport::Reply html(const std::string& bytes, const std::string& type) {
        testsupport::Reply r;
        r.body = bytes;
        r.contentType = type;
        return r;
    }
    // Pushes a document page with the given title; the document request is made during the push,
    // so a held reply holds up this call.
    std::shared_ptr<WebViewController> openDocument(const std::string& title) {
        auto page = std::make_shared<WebViewController>();
        page->setTitleStr(title);
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        return page;
    }
    // The reply as the operator writes it: a JSON text, slashes escaped.
    std::string quotedEscaped(const std::string& url) {
        std::string out = "\"";
        for (char c : url) {
            if (c == '/') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    // An empty page: still on top, its web view given no content, the title kept, and no toast
    // shown.
    void expectEmptyUnderTitle(WebViewController& page, const std::string& title) {
        EXPECT_EQ(harness.top().get(), &page);
        EXPECT_EQ(page.aWebview->source(), ui::WebView::Source::None);
        EXPECT_EQ(page.navigationItem().title, title);
        EXPECT_TRUE(toasts().empty());
    }
};

}  // namespace

TEST_F(DocumentPageTest, EachTitleAsksItsDocumentAndShowsItsBytesAsGbk) {
    const auto gbk = convert(kProfileText, "UTF-8", "GBK");
    ASSERT_TRUE(gbk);
    server().reply("/doc/page.html", html(*gbk, "text/html; charset=GBK"));
    server().reply(kDocPath, 200, quotedEscaped(server().base() + "doc/page.html"));
    const std::pair<const char*, const char*> titles[] = {
        {"业务简介", "profile"}, {"班车特点", "character"}, {"联系方式", "contact"}};
    // Each title asks for its own Docname, while every document reply points at the same page.
    for (const auto& [title, name] : titles) {
        SCOPED_TRACE(title);
        // Requests are cleared so each title's counts start at zero.
        server().clearRequests();
        auto page = openDocument(title);
        const auto asked = requestsOf(kDocPath);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].target, std::string(kDocPath) + "?Docname=" + name);
        EXPECT_EQ(requestsOf("/doc/page.html").size(), 1u);
        EXPECT_EQ(page->navigationItem().title, title);
        ASSERT_EQ(page->aWebview->source(), ui::WebView::Source::Data);
        EXPECT_EQ(page->aWebview->mimeType(), "text/html");
        EXPECT_EQ(page->aWebview->encoding(), "GBK");
        // The bytes are loaded as data with an empty url, not by address, and reach the view
        // unchanged.
        EXPECT_EQ(page->aWebview->url(), "");
        EXPECT_EQ(page->aWebview->content(), *gbk);
        // Read back as GBK they give the original text.
        EXPECT_EQ(convert(page->aWebview->content(), "GBK", "UTF-8"), kProfileText);
        harness.stack()->popViewController(false);
        env.settle();
    }
    // The address in the reply is logged in replyForLog's form.
    EXPECT_TRUE(env.logged("response==" + foundation::replyForLog(server().base() + "doc/page.html")));
}

TEST_F(DocumentPageTest, TheAddressIsTheReplyReadAsJsonTextElseStrippedOfBackslashesAndQuotes) {
    const std::pair<std::string, std::string> cases[] = {
        {R"("http:\/\/h\/docs\/profile.html")", "http://h/docs/profile.html"},
        {R"("http:\/\/h\/doc?a=1\u0026b=2")", "http://h/doc?a=1&b=2"},
        {"http://h/plain.html", "http://h/plain.html"},
        {R"("http:\/\/h\/bad\q.html")", "http://h/badq.html"},
        {"", ""},
    };
    for (const auto& [reply, address] : cases) {
        EXPECT_EQ(WebViewController::addressInReply(reply), address) << reply;
    }
}

TEST_F(DocumentPageTest, AUtf8DocumentIsStillTakenAsGbk) {
    // The server calls the page UTF-8, but the view still takes it as GBK.
    server().reply("/doc/utf8.html", html(kProfileText, "text/html; charset=utf-8"));
    server().reply(kDocPath, 200, quotedEscaped(server().base() + "doc/utf8.html"));
    auto page = openDocument("班车特点");
    ASSERT_EQ(page->aWebview->source(), ui::WebView::Source::Data);
    EXPECT_EQ(page->aWebview->encoding(), "GBK");
    EXPECT_EQ(page->aWebview->content(), kProfileText);
    // Read as GBK the text comes out garbled, not as what was written.
    EXPECT_NE(convert(page->aWebview->content(), "GBK", "UTF-8"), kProfileText);
    // And the screen can still be drawn.
    EXPECT_TRUE(draws());
}

TEST_F(DocumentPageTest, EveryFailureLeavesAnEmptyViewUnderTheTitle) {
    server().reply("/doc/missing.html", 404, "not here");
    // Four replies: an address nobody answers, a file address, a JSON array with no address, and a
    // document that answers 404.
    const std::vector<std::pair<std::string, std::string>> replies = {
        {"refused", quotedEscaped("http://127.0.0.1:1/doc.html")},
        {"file address", quotedEscaped("file:///etc/hostname")},
        {"no address", "[1,2]"},
        {"document 404", quotedEscaped(server().base() + "doc/missing.html")},
    };
    for (const auto& [what, reply] : replies) {
        SCOPED_TRACE(what);
        server().reply(kDocPath, 200, reply);
        auto page = openDocument("联系方式");
        expectEmptyUnderTitle(*page, "联系方式");
        harness.stack()->popViewController(false);
        env.settle();
    }
    // No answer within 5 s of the clock: the page waited that long, no longer.
    server().hold(kDocPath);
    auto before = foundation::AppClock::now();
    auto page = openDocument("业务简介");
    EXPECT_GE(foundation::AppClock::now() - before, std::chrono::seconds(5));
    EXPECT_LE(foundation::AppClock::now() - before, std::chrono::seconds(5) + std::chrono::milliseconds(500));
    expectEmptyUnderTitle(*page, "业务简介");
    server().release(kDocPath);
    harness.stack()->popViewController(false);
    env.settle();

    // A document that does not come is not waited for: the page is there at
    // once, and stays empty when the document's 5 s are out.
    server().reply(kDocPath, 200, quotedEscaped(server().base() + "doc/slow.html"));
    // Here the address arrives but the document is held: opening returns within half a second, and
    // the page is still empty after 5 s.
    server().hold("/doc/slow.html");
    before = foundation::AppClock::now();
    page = openDocument("班车特点");
    EXPECT_LE(foundation::AppClock::now() - before, std::chrono::milliseconds(500));
    env.advance(5);
    expectEmptyUnderTitle(*page, "班车特点");
    server().release("/doc/slow.html");
}

TEST_F(DocumentPageTest, ALongGbkDocumentIsReadToItsLastParagraphByDrags) {
    // 81 numbered paragraphs make the page far longer than the screen.
    const auto gbk = convert("<html><body><h1>业务简介</h1>" + testsupport::numberedParagraphs(81) + "</body></html>",
                             "UTF-8", "GBK");
    ASSERT_TRUE(gbk);
    server().reply("/doc/long.html", html(*gbk, "text/html; charset=GBK"));
    server().reply(kDocPath, 200, quotedEscaped(server().base() + "doc/long.html"));
    auto page = openDocument("业务简介");
    auto& web = *page->aWebview;
    EXPECT_TRUE(testsupport::paragraphInSight(web, "业务简介"));
    // At the start the heading is in sight and the 18th paragraph is not.
    EXPECT_FALSE(testsupport::paragraphInSight(web, "第18段"));

    // Reaching the end takes more than three drags, ending at the largest offset with the last
    // paragraph in sight and the heading gone.
    EXPECT_GT(testsupport::dragToEnd(env, web), 3);
    EXPECT_EQ(web.page()->contentOffset(), web.page()->maximumOffset());
    EXPECT_TRUE(testsupport::paragraphInSight(web, "0000-9681 第81段"));
    EXPECT_FALSE(testsupport::paragraphInSight(web, "业务简介"));
    EXPECT_EQ(harness.top().get(), page.get());
}

// The document has no base address: a picture with its own http address
// loads, a relative one leads nowhere and takes no room.
TEST_F(DocumentPageTest, ADocumentsPictureWithAnAddressLoadsAndARelativeOneTakesNoRoom) {
    // A 120 by 60 picture of one flat colour, served as JPEG from the loopback server.
    std::vector<unsigned char> pixels(120 * 60 * 3, 60);
    testsupport::Reply picture;
    picture.body = testsupport::jpegOf(pixels, 120, 60, false, 90, false);
    picture.contentType = "image/jpeg";
    server().reply("/doc/bus.jpg", picture);
    const auto gbk = convert("<html><body><h1>班车特点</h1><p><img src=\"" + server().base() +
                                 "doc/bus.jpg\"></p><p><img src=\"bus.jpg\"></p><p>车型齐全</p></body></html>",
                             "UTF-8", "GBK");
    ASSERT_TRUE(gbk);
    server().reply("/doc/page.html", html(*gbk, "text/html; charset=GBK"));
    server().reply(kDocPath, 200, quotedEscaped(server().base() + "doc/page.html"));
    auto page = openDocument("班车特点");
    env.settle();
    // Only the absolute address is fetched; the relative one has no base to resolve against, so
    // nothing asks for /bus.jpg.
    EXPECT_EQ(requestsOf("/doc/bus.jpg").size(), 1u);
    EXPECT_TRUE(requestsOf("/bus.jpg").empty());
    // Within the first 10000 points only one picture is laid out, at its own 120 by 60 size.
    const auto pictures = page->aWebview->page()->pictures({0, 0, 320, 10000});
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].frame.size, (ui::Size{120, 60}));
    // The shown text has the heading and the paragraph with nothing between them, so the relative
    // picture takes no room.
    EXPECT_EQ(testsupport::shownText(*page->aWebview), "班车特点\n车型齐全");
    EXPECT_TRUE(toasts().empty());
}
