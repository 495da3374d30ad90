// Pages written to crash the app or freeze its window, met as a rider meets
// a page: as an article's text in the news pager, as a charter document,
// and as a page reached by a tapped link. Each shows what it says and the
// screen draws; the attributes and styles that would have the layout
// engine build grids of billions of cells, number a list past the largest
// integer or try a selector on every path through the page are bounded,
// while the ordinary ones still apply.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WebFixture.h"
#include "demo/Gbk.h"
#include "display/Renderer.h"
#include "info/WebViewController.h"
#include "support/Pictures.h"
#include "support/app/Articles.h"
#include "support/app/WebPages.h"

using namespace webtest;
using testsupport::Reply;

namespace {

constexpr const char* kHostileDocPath = "/BusService/Query_GetBusContractDoc/";

std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// "a a … a" of n steps joined by the combinator.
std::string selectorOf(const std::string& step, const std::string& combinator, int n) {
    std::string out = step;
    for (int i = 1; i < n; ++i) out += combinator + step;
    return out;
}

Reply hostileReply(const std::string& body, const std::string& type) {
    Reply reply;
    reply.body = body;
    reply.contentType = type;
    return reply;
}

class HostilePageTest : public WebTest {
protected:
    enum class Way { Article, Document, Link };

    void SetUp() override {
        WebTest::SetUp();
        std::vector<unsigned char> pixels(40 * 20 * 3, 120);
        server().reply("/pic/p.jpg", hostileReply(testsupport::jpegOf(pixels, 40, 20, false, 90, false), "image/jpeg"));
    }

    // The page shown the way given, and its web view once it has settled.
    std::shared_ptr<ui::WebView> open(Way way, const std::string& html) {
        std::shared_ptr<ui::WebView> web;
        switch (way) {
            case Way::Article:
                web = testsupport::openArticle(harness, env, html, "公告");
                break;
            case Way::Document: {
                // Charter documents are written in GBK.
                server().reply("/doc/hostile.html", hostileReply(*demo::utf8ToGbk(html), "text/html"));
                server().reply(kHostileDocPath, 200, "\"" + server().base() + "doc/hostile.html\"");
                auto page = std::make_shared<WebViewController>();
                page->setTitleStr("业务简介");
                harness.stack()->pushViewController(page, true);
                env.advance(kSlide);
                env.settle();
                web = page->aWebview;
                break;
            }
            case Way::Link: {
                server().reply("/docs/start.html",
                               hostileReply("<p><a href=\"hostile.html\">下一页</a></p>", "text/html; charset=utf-8"));
                server().reply("/docs/hostile.html", hostileReply(html, "text/html; charset=utf-8"));
                auto page = openNotice(server().base() + "docs/start.html");
                web = page->webView;
                EXPECT_TRUE(testsupport::tapLink(*web, server().base() + "docs/hostile.html"));
                env.settle();
                EXPECT_EQ(web->url(), server().base() + "docs/hostile.html");
                break;
            }
        }
        return web;
    }
    void close() {
        harness.stack()->popViewController(false);
        env.settle();
    }
    bool draws() { return !display::Renderer::renderPNG(window(), 1).empty(); }

    // The colour the page draws the first text that starts with `text` in.
    static std::optional<ui::Color> colorOf(const ui::WebView& web, const std::string& text) {
        for (const auto& piece : web.page()->laidOut()) {
            for (const auto& paint : piece.layout.paints) {
                if (paint.kind == web::WebPaint::Kind::Text && paint.text.rfind(text, 0) == 0) return paint.color;
            }
        }
        return std::nullopt;
    }

    static constexpr Way kWays[] = {Way::Article, Way::Document, Way::Link};
};

const char* wayName(int way) {
    static const char* names[] = {"article", "charter document", "page by link"};
    return names[way];
}

}  // namespace

// Attributes the layout engine turns into counts, sizes and allocations:
// each page shows its text, numbers its lists within bounds, and draws.
TEST_F(HostilePageTest, AttributesThatWouldBuildHugeGridsOrOverflowShowThePageBounded) {
    const std::string cellSheet = "<style>.cell{display:table-cell}.row{display:table-row}</style>";
    struct Case {
        const char* name;
        std::string html;
        std::vector<std::string> shown;      // lines the page shows
        std::vector<std::string> notShown;   // text that must not show
        bool picture = false;                // whether it shows a picture, within the page's width
    };
    const Case cases[] = {
        {"a span made a cell by its style, spanning 2^31 columns",
         "<p>x</p><span colspan=2147483647 style=\"display:table-cell\">x</span>", {"x"}, {}},
        {"a list made a cell by its style, spanning 99999999 columns",
         "<p>x</p><ol colspan=99999999 style=\"display:table-cell\"><li>甲</li></ol>", {"x", "1.", "甲"}, {}},
        {"div, li, ol and em made cells by a style sheet, huge and negative spans",
         cellSheet + "<p>起</p><div class=cell colspan=2147483647 rowspan=2147483647>格一</div>"
                     "<ul><li class=cell colspan=-2147483648 rowspan=-1>格二</li></ul>"
                     "<ol class=cell colspan=0 rowspan=99999999><li>格三</li></ol>"
                     "<em class=cell colspan=1e9 rowspan=\"  77777777777777777777\">格四</em>",
         {"起"}, {}},
        {"rows of cells each spanning 64 columns and 1000 rows",
         cellSheet + "<p>起</p>" +
             repeated("<b class=row>" + repeated("<i class=cell colspan=64 rowspan=1000>格</i>", 20) + "</b>", 40) +
             "<table>" + repeated("<tr>" + repeated("<td colspan=64 rowspan=1000>表</td>", 8) + "</tr>", 60) +
             "</table>",
         {"起"}, {}},
        {"list numbers at the ends of the integers",
         "<p>起</p><ol start=2147483647><li>甲</li><li>乙</li></ol>"
         "<ol start=-2147483648 style=\"list-style-type:lower-roman\"><li>丙</li></ol>"
         "<ol start=99999999999999999999 style=\"list-style-type:upper-roman\"><li>丁</li></ol>"
         "<ol><li value=2147483647>戊</li><li>己</li></ol>",
         {"起", "1000000.", "1000001.", "甲", "乙", "丙", "丁", "戊", "2."},
         {"-2147483648", "2147483647", "-2147483647"}},
        {"table, cell, picture and font sizes past any screen",
         "<p>起</p><table border=2147483647 cellspacing=2147483647 cellpadding=2147483647 width=2147483647 "
         "height=1e30><tr><td width=99999999 height=-99999999>格</td></tr></table>"
         "<img src=\"" + server().base() + "pic/p.jpg\" width=2147483647 height=2147483647>"
         "<img src=\"http://127.0.0.1:1/none.jpg\" width=-2147483648 height=1e30>"
         "<font size=2147483647>大</font><font size=-2147483648>小</font><font size=+99999>加</font>"
         "<hr size=2147483647 width=2147483647>",
         {"起"}, {}, true},
        {"lengths of a billion pixels and more in styles",
         "<style>p.big{font-size:1e9px;line-height:1e9px;text-indent:-1e9px;margin:1e9px;padding:1e30px;"
         "border:1e9px solid red}table{border-spacing:1e9px}td{width:1e9px;height:-1e9px}</style><p>起</p>"
         "<p style=\"font-size:99999999999px;letter-spacing:1e9px;word-spacing:-1e9px\">字</p>"
         "<div style=\"width:1e9%;height:1e9em;margin-left:-1e9px;border-width:1e9px;border-style:solid\">块</div>"
         "<table><tr><td>格</td></tr></table><p class=big>大</p>",
         {"起"}, {}},
    };
    for (const auto& c : cases) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(c.name) + " / " + wayName(way));
            auto web = open(kWays[way], "<html><body>" + c.html + "</body></html>");
            ASSERT_TRUE(web);
            const std::string text = testsupport::shownText(*web);
            for (const auto& line : c.shown) EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
            for (const auto& what : c.notShown) EXPECT_EQ(text.find(what), std::string::npos) << what << " in\n" << text;
            const auto pictures = web->page()->pictures({0, 0, 320, 100000});
            EXPECT_EQ(pictures.size(), c.picture ? 1u : 0u);
            for (const auto& picture : pictures) EXPECT_LE(picture.frame.width(), 320);
            EXPECT_TRUE(draws());
            close();
        }
    }
}

// Style sheets whose selectors the engine would try on every path through
// the page (minutes, or for ever) or whose rules would make it build
// millions of elements: each page shows its text at once; the rules it
// could follow still apply, those no page writes are left out.
TEST_F(HostilePageTest, StyleSheetsThatWouldFreezeTheWindowShowThePageAndKeepTheirOrdinaryRules) {
    // (Elements nested deeper than 48 lose their tags: the span stays one.)
    const std::string nested = repeated("<div>", 46) + "<span>深</span>" + repeated("</div>", 46);
    const std::string nested250 = repeated("<div>", 250) + "<span>深</span>" + repeated("</div>", 250);
    const std::string paragraphs = repeated("<p>段</p>", 300) + "<div>尾</div>";
    std::string notNested = "p";
    for (int i = 0; i < 10000; ++i) notNested += ":not(";
    notNested += "a" + repeated(")", 10000);
    struct Case {
        const char* name;
        std::string html;
        const char* text;  // a text the page shows
        bool red;          // whether the sheet's rule colours it
    };
    const Case cases[] = {
        {"a descendant selector of 30 divs over 46 nested blocks",
         "<style>" + selectorOf("div", " ", 30) + " span{color:red}</style>" + nested, "深", false},
        {"one of 16 steps: still followed",
         "<style>" + selectorOf("div", " ", 15) + " span{color:red}</style>" + nested, "深", true},
        {"a descendant selector of 5000 divs over 250 nested blocks",
         "<style>" + selectorOf("div", " ", 5000) + "{color:red}</style>" + nested250, "深", false},
        {"24 general-sibling steps over 300 paragraphs",
         "<style>" + selectorOf("p", " ~ ", 24) + " ~ div{color:red}</style>" + paragraphs, "尾", false},
        {"16 of them: still followed",
         "<style>" + selectorOf("p", " ~ ", 15) + " ~ div{color:red}</style>" + paragraphs, "尾", true},
        {"24 universal steps over 48 nested blocks",
         "<style>" + selectorOf("*", " ", 24) + "{color:red}</style>" + repeated("<div>", 48) + "深" +
             repeated("</div>", 48),
         "深", false},
        {":not( nested 10,000 deep", "<style>" + notNested + "{color:red}</style><p>段</p>", "段", false},
        {"64 KB of rules for every element", "<style>" + repeated("*{color:red}", 5400) + "</style>" + paragraphs,
         "段", true},
        {"a ::before of 10,000 words on every paragraph",
         "<style>p::before{content:\"" + repeated("字 ", 10000) + "\"}p{color:red}</style>" + paragraphs, "段",
         true},
    };
    for (const auto& c : cases) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(c.name) + " / " + wayName(way));
            auto web = open(kWays[way], "<html><head>" + c.html.substr(0, c.html.find("</style>") + 8) +
                                            "</head><body>" + c.html.substr(c.html.find("</style>") + 8) +
                                            "</body></html>");
            ASSERT_TRUE(web);
            const auto color = colorOf(*web, c.text);
            ASSERT_TRUE(color) << testsupport::shownText(*web);
            EXPECT_EQ(*color == ui::Color::rgb255(255, 0, 0), c.red);
            EXPECT_EQ(testsupport::shownText(*web).find("字 字"), std::string::npos);
            EXPECT_TRUE(draws());
            close();
        }
    }
}

// The layout engine lays a table's cells out three times over, so a text
// within tables nested a dozen deep would be laid out half a million
// times: such a page still shows its text at once, made of table tags or
// of styles.
TEST_F(HostilePageTest, TextWithinTablesNestedADozenDeepShowsAtOnce) {
    std::string words;
    for (int i = 0; i < 1500; ++i) words += "w" + std::to_string(i) + " ";
    const std::string cases[] = {
        repeated("<table><tr><td>", 12) + words,
        "<style>.t{display:table}.c{display:table-cell}</style>" + repeated("<div class=t><div class=c>", 12) + words,
    };
    for (const auto& html : cases) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(html.substr(0, 60) + " / " + wayName(way));
            auto web = open(kWays[way], "<html><body><p>起</p>" + html + "</body></html>");
            ASSERT_TRUE(web);
            const std::string text = testsupport::shownText(*web);
            EXPECT_NE(text.find("起"), std::string::npos);
            EXPECT_NE(text.find("w0"), std::string::npos);
            EXPECT_TRUE(draws());
            close();
        }
    }
}

// A page built to be slow never holds the window: its pieces, each taking
// the layout engine's whole budget of work, are laid out on the layout
// worker, a piece a frame, and those near sight all show within a few
// frames.
TEST_F(HostilePageTest, PiecesThatEachTakeTheEnginesWholeBudgetShowNearSight) {
    const std::string block = repeated("<table><tr><td>", 12) + "一 二 三" + repeated("</td></tr></table>", 12);
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 400});
    web->loadHTMLString("<html><body>" + repeated(block, 300) + "</body></html>");
    env.settle();  // read on its own thread
    auto page = web->page();
    ASSERT_GT(page->pieceCount(), 4u);
    EXPECT_EQ(page->laidOut().size(), 1u) << "the next waits for a frame";
    env.advance(0.1);
    ASSERT_GE(page->laidOut().size(), 2u);
    EXPECT_GE(page->laidOut()[0].layout.work, 1);
    EXPECT_LT(page->laidOut()[0].layout.height, 1200) << "a piece short enough that more are wanted";
    EXPECT_GE(page->laidOut().back().top + page->laidOut().back().layout.height, 400) << "the view filled";
}

// Words within inline elements nested deep, within tables: the engine
// walks every inline element around a word each time it places it, and a
// table's cells are placed three times over. That work counts against the
// piece's budget as laying out does, and the piece shows as its text once
// it is spent, rather than taking seconds.
TEST_F(HostilePageTest, WordsDeepWithinInlineElementsCountAgainstTheLayoutBudget) {
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 400});
    web->loadHTMLString("<html><body>" + repeated("<table><tr><td>词<q>字 ", 200) + "</body></html>");
    env.advance(0.1);
    auto page = web->page();
    ASSERT_FALSE(page->laidOut().empty());
    EXPECT_GE(page->laidOut()[0].layout.work, 1);
    EXPECT_NE(testsupport::shownText(*web).find("词"), std::string::npos);
}

// Formatting elements that never close, hundreds of thousands of them, alone
// or among blocks and tables: the parser would nest each in the one before,
// and its tree, released recursively, would overflow the stack. Each page
// shows its beginning and its end, and the screen draws.
TEST_F(HostilePageTest, FormattingElementsNestedWithoutEndShowThePage) {
    const std::pair<const char*, std::string> cases[] = {
        {"<b> x 300,000", repeated("<b>", 300000)},
        {"<font> x 300,000", repeated("<font>", 300000)},
        {"<u> x 300,000", repeated("<u>", 300000)},
        {"<b><i> x 100,000", repeated("<b><i>", 100000)},
        {"<div><b> x 100,000", repeated("<div><b>", 100000)},
        {"<table><tr><td><font> x 40,000", repeated("<table><tr><td><font>", 40000)},
    };
    for (const auto& [name, nesting] : cases) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(name) + " / " + wayName(way));
            auto web = open(kWays[way], "<p>x</p>" + nesting + "尾");
            ASSERT_TRUE(web);
            env.advance(1);  // every part read
            const std::string text = testsupport::shownText(*web);
            EXPECT_NE(text.find("x"), std::string::npos);
            EXPECT_NE(text.find("尾"), std::string::npos);
            EXPECT_TRUE(draws());
            web.reset();
            close();
        }
    }
}
