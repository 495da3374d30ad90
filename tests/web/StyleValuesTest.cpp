// Style sheets as sites write them, and as pages written to freeze the
// window write them, met as a rider meets a page (an article's text, a page
// by address): custom properties read through var() (fallbacks, ancestors,
// rules after the one that reads them), bounded where they would grow
// without end; rows nested in rows by a sheet; a page's colours set through
// custom properties on :root and body in every piece; a sheet of a megabyte
// read whole; @media rules evaluated at the view's width; ::before made only
// where it shows something.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "WebFixture.h"
#include "support/app/Articles.h"
#include "support/app/WebPages.h"

using namespace webtest;

namespace {

std::string repeatedUnit(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

const web::WebPaint* paintSaying(const web::WebPieceLayout& layout, const std::string& text) {
    for (const auto& paint : layout.paints) {
        if (paint.kind == web::WebPaint::Kind::Text && paint.text == text) return &paint;
    }
    return nullptr;
}

// The fill drawn last under the middle of a paint drawn after it: what the
// rider sees behind it.
const web::WebPaint* fillUnder(const web::WebPieceLayout& layout, const web::WebPaint& over) {
    const web::WebPaint* behind = nullptr;
    for (const auto& paint : layout.paints) {
        if (&paint == &over) break;
        if (paint.kind == web::WebPaint::Kind::Fill && paint.frame.contains(over.frame.center())) behind = &paint;
    }
    return behind;
}

// ":root{--v0:var(--v1) var(--v1);…;--v<n>:x}": --v0 is 2^n x's.
std::string doublingChain(int n, bool definitionsFirst) {
    std::vector<std::string> declarations;
    for (int i = 0; i < n; ++i) {
        const std::string next = "var(--v" + std::to_string(i + 1) + ")";
        declarations.push_back("--v" + std::to_string(i) + ":" + next + " " + next);
    }
    declarations.push_back("--v" + std::to_string(n) + ":x");
    std::string out = ":root{";
    if (definitionsFirst) {
        for (auto it = declarations.rbegin(); it != declarations.rend(); ++it) out += *it + ";";
    } else {
        for (const auto& d : declarations) out += d + ";";
    }
    return out + "}";
}

const ui::Color kGreen = ui::Color::rgb255(0, 128, 0), kRed = ui::Color::rgb255(255, 0, 0);
const ui::Color kBlue = ui::Color::rgb255(0, 0, 255);

class StyleValuesTest : public WebTest {
protected:
    // The page by address, as the legal notice opens it.
    std::shared_ptr<ui::WebView> openPage(const std::string& html) {
        const std::string path = "/docs/page" + std::to_string(pages_++) + ".html";
        server().reply(path, htmlReply(html));
        auto opened = openNotice(server().base() + path.substr(1));
        return opened->webView;
    }
    void close() {
        harness.stack()->popViewController(false);
        env.settle();
    }

    // The first paint of the page that says `text`, with the piece it is in.
    static std::pair<const web::WebPaint*, const web::WebPieceLayout*> find(const ui::WebView& web,
                                                                          const std::string& text) {
        for (const auto& piece : web.page()->laidOut()) {
            if (const auto* paint = paintSaying(piece.layout, text)) return {paint, &piece.layout};
        }
        return {nullptr, nullptr};
    }

    // Drags the page up, a screen at a time, to its end, calling `each`
    // after each drag.
    void scrollToTheEnd(ui::WebView& web, const std::function<void()>& each) {
        auto view = web.page();
        const ui::Rect r = ui::visibleRectInWindow(web);
        for (int i = 0; i < 400; ++i) {
            const double before = view->contentOffset().y;
            window().drag({r.midX(), r.maxY() - 10}, {r.midX(), r.y() + 10});
            env.advance(1);
            each();
            if (view->contentOffset().y == before) break;
        }
    }

    int pages_ = 0;
};

}  // namespace

// Pages of a few hundred bytes that would have the engine put values in
// place 2^22 times, or lay rows nested in rows out 3^24 times: each shows
// its first line and its last, as an article and as a page by address.
TEST_F(StyleValuesTest, VarChainsAndRowsNestedByTheSheetShowThePage) {
    const std::string rows = "<style>.c{display:table-cell}.r{display:table-row}</style>";
    const std::pair<const char*, std::string> cases[] = {
        {"a chain of 22 doubling var()s, read by a rule",
         "<style>" + doublingChain(22, false) + "p{font-family:var(--v0)}</style><p>起</p><p>尾</p>"},
        {"… its properties set before they are named",
         "<style>" + doublingChain(22, true) + "p{font-family:var(--v0)}</style><p>起</p><p>尾</p>"},
        {"… read by a style attribute",
         "<style>" + doublingChain(22, false) + "</style><p style=\"font-family:var(--v0)\">起</p><p>尾</p>"},
        {"… read by ::before", "<style>" + doublingChain(22, false) +
                                   "p::before{content:\"\";font-family:var(--v0)}</style><p>起</p><p>尾</p>"},
        {"… read by a custom property of every paragraph",
         "<style>" + doublingChain(22, true) + "p{--w:var(--v0) var(--v0);font-family:var(--w)}</style>" +
             repeatedUnit("<p>起</p>", 50) + "<p>尾</p>"},
        {"rows nested in rows 24 deep", rows + "<p>起</p>" + repeatedUnit("<b class=r><i class=c>d</i>", 24) + "尾"},
        {"rows nested in rows 40 deep, cells of rows of cells",
         rows + "<p>起</p>" + repeatedUnit("<b class=r><i class=c>d<u class=c>e</u>", 40) + "尾"},
    };
    for (const auto& [name, body] : cases) {
        for (const bool article : {true, false}) {
            SCOPED_TRACE(std::string(name) + (article ? " / article" : " / page by address"));
            const std::string html = "<html><body>" + body + "</body></html>";
            auto web = article ? testsupport::openArticle(harness, env, html, "公告") : openPage(html);
            ASSERT_TRUE(web && web->page());
            const std::string text = testsupport::shownText(*web);
            EXPECT_EQ(text.rfind("起", 0), 0u) << text.substr(0, 200);
            EXPECT_NE(text.find("尾"), std::string::npos) << text.substr(0, 200);
            web.reset();
            close();
        }
    }
}

// Custom properties read as a browser reads them, one small page each.
TEST_F(StyleValuesTest, CustomPropertiesAreReadWhereverTheCascadeSetsThem) {
    struct Case {
        const char* name;
        std::string sheet;
        std::string body;
        const char* text;                     // the text checked
        std::optional<ui::Color> color;       // of the text, when given
        std::optional<ui::Color> background;  // behind the text, when given
    };
    const Case cases[] = {
        {"set on :root", ":root{--c:#ff0000}p{color:var(--c)}", "<p>字</p>", "字", kRed, {}},
        {"set on body, as a shorthand's part", "body{--bg:#0000ff}p{background:var(--bg)}", "<p>字</p>", "字", {},
         kBlue},
        {"the nearest ancestor's", ":root{--c:#ff0000}div{--c:#008000}p{color:var(--c)}", "<div><p>字</p></div>",
         "字", kGreen, {}},
        {"a fallback", "p{color:var(--none, #008000)}", "<p>字</p>", "字", kGreen, {}},
        {"a fallback that reads another", ":root{--b:#008000}p{color:var(--none, var(--b))}", "<p>字</p>", "字",
         kGreen, {}},
        {"set by a rule after the one that reads it", ".btn{color:var(--c)}.btn-go{--c:#008000}",
         "<p class=\"btn btn-go\">字</p>", "字", kGreen, {}},
        {"one that reads one set after it", ":root{--a:var(--b);--b:#008000}p{color:var(--a)}", "<p>字</p>", "字",
         kGreen, {}},
        {"set by the style attribute", "p{color:var(--c)}", "<p style=\"--c:#008000\">字</p>", "字", kGreen, {}},
        {"set by an ancestor's style attribute", "p{color:var(--c)}", "<div style=\"--c:#008000\"><p>字</p></div>",
         "字", kGreen, {}},
        {"read by the style attribute", ":root{--c:#008000}", "<p style=\"color:var(--c)\">字</p>", "字", kGreen,
         {}},
        {"read by ::before", ":root{--c:#ff0000}p::before{content:\"《\";color:var(--c)}", "<p>字</p>", "《", kRed,
         {}},
        {"none set and no fallback: the colour inherited, not black",
         "body{color:#008000}p{color:var(--none)}", "<p>字</p>", "字", kGreen, {}},
        {"properties that name each other: the colour inherited",
         "body{color:#008000}p{--a:var(--b);--b:var(--a);color:var(--a)}", "<p>字</p>", "字", kGreen, {}},
        {"a value past the bound: the colour inherited",
         doublingChain(22, false) + "body{color:#008000}p{color:var(--v0)}", "<p>字</p>", "字", kGreen, {}},
        {"… and one within it still read",
         doublingChain(6, false) + "p{color:#008000;font-family:var(--v0)}", "<p>字</p>", "字", kGreen, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto web = openPage("<html><head><style>" + c.sheet + "</style></head><body>" + c.body + "</body></html>");
        ASSERT_TRUE(web && web->page());
        const auto [text, layout] = find(*web, c.text);
        ASSERT_TRUE(text) << testsupport::shownText(*web);
        if (c.color) {
            EXPECT_EQ(text->color, *c.color);
        }
        if (c.background) {
            const web::WebPaint* fill = fillUnder(*layout, *text);
            ASSERT_TRUE(fill);
            EXPECT_EQ(fill->color, *c.background);
        }
        close();
    }
}

// A documentation page in its theme's colours, set through custom
// properties on :root and body (among hundreds of the theme's own, more
// than 8 KB of them), with a table, code blocks and lists enough for many
// pieces: the rider reads it to its end, and every piece has the first
// piece's background behind its text, and its text colour.
TEST_F(StyleValuesTest, EveryPieceIsDrawnInThePagesColours) {
    std::string theme = ":root{";
    for (int i = 0; i < 400; ++i) theme += "--theme-space-" + std::to_string(i) + ":" + std::to_string(i) + "px;";
    theme += "--bg:#fdfdf0;--fg:#202830}body{--code-fg:var(--fg);background:var(--bg);color:var(--fg);height:100%}"
             "html,body{margin:0}code{color:var(--code-fg);background:var(--bg)}td{padding:var(--theme-space-4)}";
    std::string body;
    for (int i = 0; i < 600; ++i) body += "<p>第" + std::to_string(i) + "段：柯岚公交提醒乘客文明乘车，先下后上。</p>";
    body += "<table>";
    for (int i = 0; i < 500; ++i) body += "<tr><td>行" + std::to_string(i) + "</td><td>柯岚湖站</td></tr>";
    body += "</table>";
    for (int i = 0; i < 40; ++i) body += "<pre><code>code " + std::to_string(i) + "</code></pre>";
    body += "<ul>" + repeatedUnit("<li>条目</li>", 300) + "</ul>";
    auto web = openPage("<html><head><style>" + theme + "</style></head><body>" + body + "</body></html>");
    ASSERT_TRUE(web && web->page());
    auto view = web->page();
    ASSERT_GE(view->pieceCount(), 8u);

    const ui::Color bg = ui::Color::rgb255(0xfd, 0xfd, 0xf0), fg = ui::Color::rgb255(0x20, 0x28, 0x30);
    std::map<std::size_t, int> textsOfPiece;
    const auto check = [&] {
        for (const auto& piece : view->laidOut()) {
            if (textsOfPiece.count(piece.index)) continue;
            SCOPED_TRACE("piece " + std::to_string(piece.index));
            int texts = 0;
            for (const auto& paint : piece.layout.paints) {
                if (paint.kind != web::WebPaint::Kind::Text) continue;
                ++texts;
                EXPECT_EQ(paint.color, fg) << paint.text;
                const web::WebPaint* fill = fillUnder(piece.layout, paint);
                ASSERT_TRUE(fill) << paint.text;
                EXPECT_EQ(fill->color, bg) << paint.text;
            }
            textsOfPiece[piece.index] = texts;
        }
    };
    check();
    scrollToTheEnd(*web, check);
    EXPECT_EQ(textsOfPiece.size(), view->pieceCount());
}

// Inherited styles reach every word, however deep within, as each
// element's ancestors set them: the table's colour (its style attribute,
// read again where the table carries on into a later piece), a bold span,
// "inherit", a <font> colour, in every piece of a table cut across many.
TEST_F(StyleValuesTest, InheritedStylesReachEveryWordAsItsAncestorsSetThem) {
    std::string rows;
    for (int i = 0; i < 400; ++i) {
        rows += "<tr><td><span style=\"font-weight:bold\">粗" + std::to_string(i) +
                "<i style=\"color:inherit\">斜</i></span><font color=\"#0000ff\">蓝<b>粗蓝</b></font>平</td></tr>";
    }
    auto web = openPage("<html><body><div style=\"color:#008000\"><table style=\"border-spacing:4px\">" + rows +
                        "</table></div></body></html>");
    ASSERT_TRUE(web && web->page());
    auto view = web->page();
    ASSERT_GE(view->pieceCount(), 3u);
    const auto bold = [](const web::WebPaint& p) { return p.font.weight == ui::Font::Weight::Bold; };
    std::map<std::size_t, bool> checked;
    const auto check = [&] {
        for (const auto& piece : view->laidOut()) {
            if (checked.count(piece.index)) continue;
            SCOPED_TRACE("piece " + std::to_string(piece.index));
            checked[piece.index] = true;
            for (const auto& paint : piece.layout.paints) {
                if (paint.kind != web::WebPaint::Kind::Text) continue;
                const std::string& t = paint.text;
                SCOPED_TRACE(t);
                if (t.rfind("粗", 0) == 0 && t != "粗蓝") {
                    EXPECT_EQ(paint.color, kGreen);
                    EXPECT_TRUE(bold(paint));
                } else if (t == "斜") {
                    EXPECT_EQ(paint.color, kGreen);
                    EXPECT_TRUE(bold(paint));
                } else if (t == "蓝" || t == "粗蓝") {
                    EXPECT_EQ(paint.color, kBlue);
                    EXPECT_EQ(bold(paint), t == "粗蓝");
                } else if (t == "平") {
                    EXPECT_EQ(paint.color, kGreen);
                    EXPECT_FALSE(bold(paint));
                }
            }
        }
    };
    check();
    scrollToTheEnd(*web, check);
    EXPECT_EQ(checked.size(), view->pieceCount());
}

// A sheet of a megabyte of ordinary rules, the ones a table needs last in
// it (past 900 KB): its rows are drawn as those rules say, in the first
// piece and in the last.
TEST_F(StyleValuesTest, ASheetOfAMegabyteIsReadToItsEnd) {
    std::string sheet;
    for (int i = 0; sheet.size() < 900 * 1024; ++i) {
        const std::string n = std::to_string(i);
        sheet += ".note-" + n + "{margin:0 0 " + std::to_string(i % 20) + "px;color:#333;border-left:2px solid #eee}"
                 ".menu-" + n + " > li > a{display:block;padding:4px " + std::to_string(i % 9) + "px}";
    }
    sheet += ".grid td{background:#e0e8f0;padding:5px 7px}";
    std::string rows;
    for (int i = 0; i < 600; ++i) rows += "<tr><td>R" + std::to_string(i) + "</td><td>柯岚湖站</td></tr>";
    auto web = openPage("<html><head><style>" + sheet + "</style></head><body><table class=\"grid\">" + rows +
                        "</table></body></html>");
    ASSERT_TRUE(web && web->page());
    auto view = web->page();
    ASSERT_GT(view->pieceCount(), 2u);
    const auto rowStyled = [&](int row) {
        const auto [text, layout] = find(*web, "R" + std::to_string(row));
        if (!text) return false;
        const web::WebPaint* fill = fillUnder(*layout, *text);
        EXPECT_TRUE(fill) << row;
        if (!fill) return false;
        EXPECT_EQ(fill->color, ui::Color::rgb255(0xe0, 0xe8, 0xf0)) << row;
        EXPECT_NEAR(text->frame.x() - fill->frame.x(), 7, 0.5) << row;
        return true;
    };
    EXPECT_TRUE(rowStyled(0));
    EXPECT_TRUE(rowStyled(1));
    testsupport::dragToEnd(env, *web);
    EXPECT_TRUE(rowStyled(599));
    EXPECT_TRUE(rowStyled(598));
}

// @media rules hold or not at the view's width, on a screen in a light
// colour scheme; an element for ::before or ::after is made only where its
// rules give it something to show.
TEST_F(StyleValuesTest, MediaRulesHoldAtTheViewsWidthAndBeforeShowsOnlyWithContent) {
    struct Case {
        const char* name;
        std::string sheet;
        ui::Color color;  // of the paragraph's text
    };
    const std::string base = "p{color:#0000ff}";
    const Case cases[] = {
        {"a width the view is within", base + "@media (max-width: 600px){p{color:#008000}}", kGreen},
        {"a width the view is not", base + "@media (min-width: 2000px){p{color:#ff0000}}", kBlue},
        {"a screen", base + "@media screen{p{color:#008000}}", kGreen},
        {"only a screen of a width it has", base + "@media only screen and (min-width: 100px){p{color:#008000}}",
         kGreen},
        {"print", base + "@media print{p{color:#ff0000}}", kBlue},
        {"print of a width it has", base + "@media print and (min-width: 1px){p{color:#ff0000}}", kBlue},
        {"a dark scheme", base + "@media (prefers-color-scheme: dark){p{color:#ff0000}}", kBlue},
        {"a light scheme", base + "@media (prefers-color-scheme: light){p{color:#008000}}", kGreen},
        {"a feature the engine does not know", base + "@media (hover: hover){p{color:#ff0000}}", kBlue},
        {"one query of a list that holds", base + "@media print, (max-width: 600px){p{color:#008000}}", kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto web = openPage("<html><head><style>" + c.sheet + "</style></head><body><p>字</p></body></html>");
        ASSERT_TRUE(web && web->page());
        const auto [text, layout] = find(*web, "字");
        ASSERT_TRUE(text) << testsupport::shownText(*web);
        EXPECT_EQ(text->color, c.color);
        close();
    }

    // A block ::before with no content takes no room; one with content does.
    for (const bool content : {false, true}) {
        SCOPED_TRACE(content ? "with content" : "without content");
        auto web = openPage(std::string("<html><head><style>body{margin:0}p{margin:0}*,::before,::after{box-sizing:"
                                        "border-box}p::before{display:block;height:200px") +
                            (content ? ";content:\"\"" : "") + "}</style></head><body><p>字</p></body></html>");
        ASSERT_TRUE(web && web->page());
        const auto [text, layout] = find(*web, "字");
        ASSERT_TRUE(text);
        if (content) {
            EXPECT_GE(text->frame.y(), 200);
        } else {
            EXPECT_LT(text->frame.y(), 50);
        }
        close();
    }
}
