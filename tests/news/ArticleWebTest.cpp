// An article's web page as the rider sees and taps it: its pictures come
// through the image loader and stand in the text at their own size, scaled
// down to the page; a picture that fails, or has no address to go by (the
// article has no base address), takes no room and shows no message. A link
// tapped opens its page in the same view; one whose page fails leaves the
// article as it was; a telephone link, and a number written in the text,
// show the stand-in call screen with the number as written.

#include <gtest/gtest.h>

#include <set>

#include "NewsFixture.h"
#include "support/Pictures.h"
#include "support/app/Articles.h"
#include "support/app/WebPages.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "web/WebPageView.h"
#include "web/WebView.h"

using namespace newstest;
using foundation::Value;

namespace {

testsupport::Reply jpeg(int w, int h) {
    std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 3, 200);
    testsupport::Reply reply;
    reply.body = testsupport::jpegOf(pixels, w, h, false, 90, false);
    reply.contentType = "image/jpeg";
    return reply;
}

testsupport::Reply page(const std::string& html) {
    testsupport::Reply reply;
    reply.body = html;
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

class ArticleWebTest : public NewsTest {
protected:
    // The pager on one article with this HTML body, as a row of the news list opens it.
    std::shared_ptr<ui::WebView> openArticle(const std::string& html) {
        return testsupport::openArticle(harness, env, html);
    }
    void closeArticle() {
        harness.stack()->popViewController(false);
        env.settle();
    }
    // The frame of the first line of the page that starts with text.
    static ui::Rect lineFrame(const ui::WebView& web, const std::string& text) {
        for (const auto& line : web.page()->lines()) {
            if (line.text.rfind(text, 0) == 0) return line.frame;
        }
        ADD_FAILURE() << "no line " << text;
        return {};
    }
    std::string url(const std::string& path) { return server().base() + path; }
};

const std::string kBefore = "<p>示意图如下：</p><p>";
const std::string kAfter = "</p><p>下一段</p>";

}  // namespace

TEST_F(ArticleWebTest, APictureLoadsInTheTextAtItsOwnSizeAndOneThatCannotBeHadTakesNoRoom) {
    server().reply("/pic/small.jpg", jpeg(100, 50));
    server().reply("/pic/wide.jpg", jpeg(640, 250));
    server().reply("/pic/missing.jpg", 404, "not here");
    server().reply("/pic/text.jpg", 200, "not a picture");
    auto plain = openArticle(kBefore + kAfter);
    ASSERT_TRUE(plain);
    const double nextWithout = lineFrame(*plain, "下一段").y();
    closeArticle();

    struct Case {
        const char* name;
        std::string src;
        const char* asked;  // the path the loader asks, or nullptr
        ui::Size shown;     // nothing when it takes no room
    };
    const Case cases[] = {
        {"small", url("pic/small.jpg"), "/pic/small.jpg", {100, 50}},
        // Scaled down to the page's width within its margins, keeping its shape.
        {"wide", url("pic/wide.jpg"), "/pic/wide.jpg", {304, 119}},
        {"failing", url("pic/missing.jpg"), "/pic/missing.jpg", {}},
        {"not a picture", url("pic/text.jpg"), "/pic/text.jpg", {}},
        {"relative, without a base address", "pic/small.jpg", nullptr, {}},
        {"not http", "ftp://127.0.0.1/pic/small.jpg", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        auto web = openArticle(kBefore + "<img src=\"" + c.src + "\">" + kAfter);
        ASSERT_TRUE(web);
        EXPECT_EQ(server().targets(c.asked ? c.asked : "/pic/small.jpg").size(), c.asked ? 1u : 0u);
        const auto pictures = web->page()->pictures({0, 0, 320, 10000});
        const ui::Rect next = lineFrame(*web, "下一段");
        if (c.shown.width > 0) {
            ASSERT_EQ(pictures.size(), 1u);
            EXPECT_EQ(pictures[0].text, c.src);
            EXPECT_EQ(pictures[0].frame.size.width, c.shown.width);
            EXPECT_NEAR(pictures[0].frame.size.height, c.shown.height, 1);
            EXPECT_GT(pictures[0].frame.y(), lineFrame(*web, "示意图如下").maxY());
            EXPECT_GE(next.y(), pictures[0].frame.maxY());
        } else {
            EXPECT_TRUE(pictures.empty());
            EXPECT_EQ(next.y(), nextWithout);
        }
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_TRUE(toasts().empty());
        closeArticle();
    }
}

TEST_F(ArticleWebTest, ATappedLinkOpensItsPageHereAFailedOneLeavesTheArticleAndANumberShowsAsWritten) {
    server().reply("/page/linked.html", page("<html><body><p>链接的页面</p></body></html>"));
    const std::string refused = testsupport::LoopbackServer::refusingBase() + "page/old.html";
    auto web = openArticle("<p>详见<a href=\"" + url("page/linked.html") + "\">公告</a>，或<a href=\"" + refused +
                           "\">旧公告</a>、<a href=\"page/linked.html\">相对地址</a>。</p>"
                           "<p>客服<a href=\"tel:0000-6602701\">热线</a>，或拨打 0000-6602701。</p>");
    ASSERT_TRUE(web);
    const std::string article = testsupport::shownText(*web);
    // A relative address leads nowhere here: it is no link.
    std::set<std::string> links;
    for (const auto& link : web->page()->links({0, 0, 320, 10000})) links.insert(link.url);
    EXPECT_EQ(links, (std::set<std::string>{url("page/linked.html"), refused, "tel:0000-6602701", "tel://0000-6602701"}));

    // A page that cannot be had: the article stays, without a message.
    ASSERT_TRUE(testsupport::tapLink(*web, refused));
    env.settle();
    EXPECT_EQ(testsupport::shownText(*web), article);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(toasts().empty());

    // The telephone link and the number in the text: the call screen's stand-in, the number as written.
    for (const char* link : {"tel:0000-6602701", "tel://0000-6602701"}) {
        SCOPED_TRACE(link);
        const auto before = ui::Application::shared().openedURLs().size();
        ASSERT_TRUE(testsupport::tapLink(*web, link));
        ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
        EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://0000-6602701");
        const auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), "0000-6602701");
        EXPECT_EQ(alerts[0]->message(), ui::Application::kNoCallsMessage);
        ASSERT_TRUE(harness.tapTitle("确定"));
        env.settle();
    }
    EXPECT_TRUE(server().targets("/page/linked.html").empty());

    // The page a link names opens in the same view.
    ASSERT_TRUE(testsupport::tapLink(*web, url("page/linked.html")));
    env.settle();
    const auto asked = server().requestsTo("/page/linked.html");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(testsupport::shownText(*web), "链接的页面");
    EXPECT_EQ(web->url(), url("page/linked.html"));
    EXPECT_EQ(web->source(), ui::WebView::Source::Url);
}
