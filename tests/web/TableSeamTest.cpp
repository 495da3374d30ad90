// A long table cut across many pieces reads as one table, as the rider
// scrolls through it: its rows are never cut in two, its columns keep the
// edges of its first rows, and stripes set by :nth-child keep alternating
// at every seam; a long list keeps its numbers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "WebFixture.h"
#include "web/WebPageView.h"

using namespace webtest;

namespace {

// Uneven texts, so that each piece's rows alone would give other columns.
std::string cellText(int row) {
    static const char* words[] = {"K10", "岚湖站", "火车站", "科技园北门", "星湖新城", "末班车", "06:00", "延误"};
    std::string out;
    for (int k = 0; k < 1 + (row * 7) % 9; ++k) out += std::string(words[(row + k) % 8]) + " ";
    return out;
}

std::string timetable(int rows) {
    std::string html =
        "<style>table{border-collapse:collapse;width:100%}td{padding:4px 6px;border-top:1px solid #ddd;vertical-align:top}"
        ".striped>tbody>tr:nth-child(odd)>td{background-color:#f2f2f2}</style>"
        "<h1>时刻表</h1><table class=striped><tbody>\n";
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        html += "<tr><td>R" + n + "</td><td>T" + n + " " + cellText(i) + "</td><td>" +
                std::string(i % 5 == 0 ? "W" : "") + "V" + n + "</td></tr>\n";
    }
    return html + "</tbody></table><p>完</p>";
}

}  // namespace

class TableSeamTest : public WebTest {
protected:
    std::shared_ptr<CustomDetailPage> openPage(const std::string& body) {
        server().reply("/table.html", htmlReply("<html><body>" + body + "</body></html>"));
        return openNotice(server().base() + "table.html");
    }
    void turn(ui::WebView& web, double notches) {
        const ui::Rect r = ui::visibleRectInWindow(web);
        window().wheel({r.midX(), r.midY()}, {0, notches});
        env.advance(1);
    }
};

TEST_F(TableSeamTest, ATableCutAcrossPiecesKeepsItsRowsWholeItsColumnsAndItsStripes) {
    constexpr int kRows = 500;
    auto page = openPage(timetable(kRows));
    auto& web = *page->webView;
    auto shown = web.page();
    ASSERT_GE(shown->pieceCount(), 6u);

    // Of each row, as drawn: the left edge and baseline of each of its three
    // cells' first line, whether the stripe's colour is drawn behind it, and
    // the piece it is in.
    struct Row {
        double left[3] = {-1, -1, -1};
        double baseline[3] = {-1, -1, -1};
        bool striped = false;
        std::set<std::size_t> pieces;
    };
    std::map<int, Row> rows;
    const ui::Color stripe = ui::Color::rgb255(0xf2, 0xf2, 0xf2);
    for (int turns = 0; turns < 2000; ++turns) {
        for (const auto& piece : shown->laidOut()) {
            for (const auto& paint : piece.layout.paints) {
                if (paint.kind != web::WebPaint::Kind::Text) continue;
                const std::string& t = paint.text;
                const int cell = t[0] == 'R' ? 0 : t[0] == 'T' ? 1 : t[0] == 'V' || t[0] == 'W' ? 2 : -1;
                if (cell < 0) continue;
                const int n = std::atoi(t.c_str() + (t[0] == 'W' ? 2 : 1));
                if (n < 1 || n > kRows) continue;
                Row& row = rows[n];
                row.pieces.insert(piece.index);
                if (row.baseline[cell] >= 0 && row.baseline[cell] <= paint.baseline) continue;  // its first line only
                row.left[cell] = paint.frame.x();
                row.baseline[cell] = paint.baseline;
                if (cell != 0) continue;
                for (const auto& fill : piece.layout.paints) {
                    if (fill.kind == web::WebPaint::Kind::Fill && fill.color == stripe &&
                        fill.frame.contains({paint.frame.midX(), paint.frame.midY()})) {
                        row.striped = true;
                    }
                }
            }
        }
        const double before = shown->contentOffset().y;
        turn(web, -10);
        if (shown->contentOffset().y == before) break;
    }
    ASSERT_EQ(rows.size(), std::size_t(kRows));
    std::set<std::size_t> pieces;
    for (const auto& [n, row] : rows) pieces.insert(row.pieces.begin(), row.pieces.end());
    EXPECT_GE(pieces.size(), 5u);
    const Row& first = rows[1];
    for (const auto& [n, row] : rows) {
        SCOPED_TRACE("row " + std::to_string(n));
        // Whole: one piece, its cells side by side.
        EXPECT_EQ(row.pieces.size(), 1u);
        EXPECT_EQ(row.baseline[1], row.baseline[0]);
        EXPECT_EQ(row.baseline[2], row.baseline[0]);
        // The columns of the first row.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(row.left[c], first.left[c]) << "cell " << c;
        // Odd rows striped, even ones not: never two alike in a row.
        EXPECT_EQ(row.striped, n % 2 == 1);
    }
}

TEST_F(TableSeamTest, StructuralPseudoClassesAndListNumbersCountAcrossPieces) {
    // :first-child and :last-child of the rows, the stripes of a table without
    // a body of its own, and the numbers of a list styled as decimal.
    std::string html =
        "<style>tr:first-child td{color:#0000ff}tr:last-child td{color:#ff0000}"
        "li:nth-of-type(3n){color:#00aa00}ul{list-style-type:decimal}</style><table>";
    constexpr int kRows = 600, kItems = 900;
    for (int i = 1; i <= kRows; ++i) html += "<tr><td>R" + std::to_string(i) + " 柯岚公交线路时刻</td></tr>";
    html += "</table><ul>";
    for (int i = 1; i <= kItems; ++i) html += "<li>L" + std::to_string(i) + " 柯岚公交站点名称</li>";
    html += "</ul>";
    auto page = openPage(html);
    auto& web = *page->webView;
    auto shown = web.page();
    ASSERT_GE(shown->pieceCount(), 6u);
    std::map<std::string, ui::Color> colours;  // of each row's and item's text
    std::map<int, std::string> markers;        // the number before each item
    for (int turns = 0; turns < 3000; ++turns) {
        for (const auto& piece : shown->laidOut()) {
            // The numbers of the items, drawn before them, on their baselines.
            std::map<double, std::string> numbers;
            for (const auto& paint : piece.layout.paints) {
                if (paint.kind == web::WebPaint::Kind::Text && paint.text.ends_with(".")) {
                    numbers[paint.baseline] = paint.text;
                }
            }
            for (const auto& paint : piece.layout.paints) {
                if (paint.kind != web::WebPaint::Kind::Text) continue;
                const std::string& t = paint.text;
                if (t[0] == 'R' || t[0] == 'L') colours[t.substr(0, t.find(' '))] = paint.color;
                if (t[0] == 'L' && numbers.count(paint.baseline)) markers[std::atoi(t.c_str() + 1)] = numbers[paint.baseline];
            }
        }
        const double before = shown->contentOffset().y;
        turn(web, -10);
        if (shown->contentOffset().y == before) break;
    }
    ASSERT_EQ(colours.size(), std::size_t(kRows + kItems));
    const ui::Color black = ui::Color::rgb255(0, 0, 0);
    for (int i = 1; i <= kRows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const ui::Color expected = i == 1 ? ui::Color::rgb255(0, 0, 255) : i == kRows ? ui::Color::rgb255(255, 0, 0)
                                                                                      : black;
        EXPECT_EQ(colours["R" + std::to_string(i)], expected);
    }
    ASSERT_EQ(markers.size(), std::size_t(kItems));
    for (int i = 1; i <= kItems; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(colours["L" + std::to_string(i)], i % 3 == 0 ? ui::Color::rgb255(0, 0xaa, 0) : black);
        EXPECT_EQ(markers[i], std::to_string(i) + ".");
    }
}
