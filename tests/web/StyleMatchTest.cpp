// A page's style sheet as a rider sees it applied: a sheet of hundreds of
// ordinary rules keeps its styles on every row of a dense table, down to
// the last row of every piece, and the rules that win on an element are the
// ones the cascade picks (specificity, then order; !important; ids, classes
// and tags in any case; attributes, :nth-child, ::before).

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "WebFixture.h"
#include "support/app/WebPages.h"

using namespace webtest;
using testsupport::Reply;

namespace {

// The first text paint of a piece that says `text`.
const web::WebPaint* textPaint(const web::WebPieceLayout& layout, const std::string& text) {
    for (const auto& paint : layout.paints) {
        if (paint.kind == web::WebPaint::Kind::Text && paint.text == text) return &paint;
    }
    return nullptr;
}

// The fill drawn last under the middle of a paint drawn after it: what the
// rider sees behind it.
const web::WebPaint* fillBehind(const web::WebPieceLayout& layout, const web::WebPaint& over) {
    const web::WebPaint* behind = nullptr;
    for (const auto& paint : layout.paints) {
        if (&paint == &over) break;
        if (paint.kind == web::WebPaint::Kind::Fill && paint.frame.contains(over.frame.center())) behind = &paint;
    }
    return behind;
}

constexpr int kRows = 900;
constexpr int kColumns = 6;

// Several hundred rules in the manner of a site's own sheet: most of them
// name classes, tags and attributes this page does not use.
std::string ordinarySheet() {
    std::string css =
        "body{margin:0;font-size:13px}table{border-collapse:separate;border-spacing:0}"
        "table.grid{width:100%}.grid td{padding:5px 7px;background:#f0f0f0}"
        ".grid > tbody > tr:nth-child(odd) > td{background:#e0e8f0}"
        ".grid td[data-col=\"0\"]{border-left:3px solid #204080}"
        "div.wrap table td + td{text-align:right}"
        ".grid tr td + td{color:#303030}";
    for (int i = 0; i < 120; ++i) {
        const std::string n = std::to_string(i);
        css += ".col-" + n + "{width:" + std::to_string(i % 12 + 1) + "0px;float:left}";
        css += "ul.menu-" + n + " > li{display:inline;margin-right:" + n + "px}";
        css += "[data-role=\"panel-" + n + "\"] .title{font-weight:bold;padding:" + n + "px}";
        css += "h3.head-" + n + "::before{content:\"§\";color:#800}";
        css += "table.t-" + n + " tr:nth-child(" + std::to_string(i % 5 + 2) + "n) td{background:#fafafa}";
        css += "section#s" + n + " p a[href]{text-decoration:none;color:#0" + std::to_string(i % 10) + "0}";
    }
    return css;
}

std::string denseTable() {
    std::string html = "<html><head><style>" + ordinarySheet() +
                       "</style></head><body><div class=\"wrap\"><table class=\"grid\"><tbody>";
    for (int r = 0; r < kRows; ++r) {
        html += "<tr>";
        for (int c = 0; c < kColumns; ++c) {
            html += c == 0 ? "<td data-col=\"0\">R" + std::to_string(r) : "<td>" + std::to_string(r * kColumns + c);
            html += "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody></table></div></body></html>";
}

}  // namespace

// Each piece of the page is checked where the rider sees it, at its last
// row: the cell keeps its background (the striped or the plain one), its
// padding and the left border of the first column.
TEST_F(WebTest, AnOrdinarySheetOverADenseTableStylesTheLastRowOfEveryPiece) {
    server().reply("/docs/table.html", htmlReply(denseTable()));
    auto opened = openNotice(server().base() + "docs/table.html");
    auto web = opened->webView;
    ASSERT_TRUE(web && web->page());
    auto view = web->page();
    ASSERT_GT(view->pieceCount(), 4u);

    const ui::Color plain = ui::Color::rgb255(0xf0, 0xf0, 0xf0), striped = ui::Color::rgb255(0xe0, 0xe8, 0xf0);
    const ui::Color edge = ui::Color::rgb255(0x20, 0x40, 0x80);
    std::map<std::size_t, int> lastRowOfPiece;  // piece index to its last row, once checked
    const auto check = [&] {
        for (const auto& piece : view->laidOut()) {
            if (lastRowOfPiece.count(piece.index)) continue;
            // The last row it holds whole (a piece may end within a row).
            int last = -1;
            for (const auto& paint : piece.layout.paints) {
                if (paint.kind != web::WebPaint::Kind::Text || paint.text.rfind("R", 0) != 0) continue;
                const int row = std::stoi(paint.text.substr(1));
                if (row > last && textPaint(piece.layout, std::to_string(row * kColumns + kColumns - 1))) last = row;
            }
            if (last < 0) continue;
            SCOPED_TRACE("piece " + std::to_string(piece.index) + ", row " + std::to_string(last));
            lastRowOfPiece[piece.index] = last;
            const web::WebPaint* first = textPaint(piece.layout, "R" + std::to_string(last));
            const web::WebPaint* second = textPaint(piece.layout, std::to_string(last * kColumns + 1));
            ASSERT_TRUE(first && second);
            const web::WebPaint* cell = fillBehind(piece.layout, *second);
            ASSERT_TRUE(cell) << "no background behind the last row";
            EXPECT_TRUE(cell->color == plain || cell->color == striped);
            // Padding of 5 points above and 7 to the left of the text.
            EXPECT_NEAR(second->frame.x() - cell->frame.x(), 7, 0.5);
            EXPECT_GE(second->frame.y() - cell->frame.y(), 5 - 0.5);
            EXPECT_NEAR(cell->frame.height(), second->frame.height() + 10, 1);
            // The first column's own border.
            const web::WebPaint* border = fillBehind(piece.layout, *first);
            ASSERT_TRUE(border);
            EXPECT_EQ(border->color, cell->color);
            bool edged = false;
            for (const auto& paint : piece.layout.paints) {
                edged = edged || (paint.kind == web::WebPaint::Kind::Fill && paint.color == edge &&
                                  paint.frame.width() == 3 && paint.frame.y() <= first->frame.y() &&
                                  paint.frame.maxY() >= first->frame.maxY());
            }
            EXPECT_TRUE(edged) << "no left border on the first cell";
        }
    };

    // The rider reads the page to its end.
    check();
    const ui::Rect r = ui::visibleRectInWindow(*web);
    for (int i = 0; i < 400; ++i) {
        const double before = view->contentOffset().y;
        window().drag({r.midX(), r.maxY() - 10}, {r.midX(), r.y() + 10});
        env.advance(1);
        check();
        if (view->contentOffset().y == before) break;
    }
    EXPECT_EQ(lastRowOfPiece.size(), view->pieceCount());
    ASSERT_FALSE(lastRowOfPiece.empty());
    EXPECT_EQ(lastRowOfPiece.rbegin()->second, kRows - 1);
}

// Which rule wins on an element: one small page for each way rules compete.
TEST_F(WebTest, TheRulesThatWinOnAnElementAreTheOnesTheCascadePicks) {
    struct Case {
        const char* name;
        std::string sheet;
        std::string body;
        const char* text;                     // the text checked
        std::optional<ui::Color> color;       // of the text, when given
        std::optional<ui::Color> background;  // behind the text, when given
    };
    const ui::Color red = ui::Color::rgb255(255, 0, 0), green = ui::Color::rgb255(0, 128, 0);
    const ui::Color blue = ui::Color::rgb255(0, 0, 255), grey = ui::Color::rgb255(128, 128, 128);
    const Case cases[] = {
        {"equal specificity: the later rule", "p.a{color:red}p.b{color:green}", "<p class=\"b a\">字</p>", "字",
         green, {}},
        {"an id over two classes written after it", "#x{color:red}p.a.b{color:green}",
         "<p id=\"x\" class=\"a b\">字</p>", "字", red, {}},
        {"!important over an id", "p{color:red !important}#x{color:green}", "<p id=\"x\">字</p>", "字", red, {}},
        {"a class over the universal rule after it", ".a{background:green}*{background:red}",
         "<p class=\"a\">字</p>", "字", {}, green},
        {"the universal rule where no other applies", ".b{background:green}*{background:blue}",
         "<p class=\"a\">字</p>", "字", {}, blue},
        {"ids and classes in another case", "#Big{color:red}.Small{background:blue}",
         "<p id=\"big\" class=\"SMALL\">字</p>", "字", red, blue},
        {"tags in another case", "P{color:green}", "<p>字</p>", "字", green, {}},
        {"a class named twice on the element", ".a.b{color:green}.a{color:red}", "<p class=\"a a b\">字</p>",
         "字", green, {}},
        {"[class=…] asks only for a class attribute", "[class=\"zzz\"]{color:green}", "<p class=\"a\">字</p>",
         "字", green, {}},
        {"attribute selectors", "td[data-k=\"3\"]{background:green}td[data-k]{color:blue}a[href^=\"http\"]{color:red}",
         "<table><tr><td data-k=\"3\">字</td><td data-k=\"4\"><a href=\"http://h/\">链</a></td></tr></table>", "字",
         blue, green},
        {"an attribute that begins as asked", "a[href^=\"http\"]{color:red}",
         "<p><a href=\"http://h/\">链</a></p>", "链", red, {}},
        {":nth-child and a class of equal weight: the later rule", "li:nth-child(2n+1){color:red}li.x{color:green}",
         "<ul><li>一</li><li>二</li><li class=\"x\">三</li></ul>", "三", green, {}},
        {":nth-child where it counts", "li:nth-child(2n+1){color:green}li.x{color:red}li{color:blue}",
         "<ul><li>一</li><li>二</li><li class=\"x\">三</li></ul>", "一", green, {}},
        {"… and not where it does not", "li:nth-child(2n+1){color:green}li.x{color:red}li{color:blue}",
         "<ul><li>一</li><li>二</li><li class=\"x\">三</li></ul>", "二", blue, {}},
        {":not of a class", "p:not(.x){color:green}p{color:red}", "<p class=\"y\">字</p>", "字", green, {}},
        {"descendant and child of equal weight: the later rule", "div>p{color:red}div p{color:green}",
         "<div><p>字</p></div>", "字", green, {}},
        {"::before has its own rules", "p.q::before{content:\"《\";color:red}p.q{color:grey}",
         "<p class=\"q\">字</p>", "《", red, {}},
        {"… and leaves the element's own", "p.q::before{content:\"《\";color:red}p.q{color:grey}",
         "<p class=\"q\">字</p>", "字", grey, {}},
        {"a rule for an id and a tag together", "p#x{color:green}#x{color:red}", "<p id=\"x\">字</p>", "字", green,
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/docs/case" + std::to_string(n++) + ".html";
        server().reply(path, htmlReply("<html><head><style>" + c.sheet + "</style></head><body>" + c.body +
                                  "</body></html>"));
        auto opened = openNotice(server().base() + path.substr(1));
        ASSERT_TRUE(opened->webView && !opened->webView->page()->laidOut().empty());
        const auto& layout = opened->webView->page()->laidOut().front().layout;
        const web::WebPaint* text = textPaint(layout, c.text);
        ASSERT_TRUE(text) << testsupport::shownText(*opened->webView);
        if (c.color) {
            EXPECT_EQ(text->color, *c.color);
        }
        if (c.background) {
            const web::WebPaint* fill = fillBehind(layout, *text);
            ASSERT_TRUE(fill);
            EXPECT_EQ(fill->color, *c.background);
        }
        harness.stack()->popViewController(false);
        env.settle();
    }
}
