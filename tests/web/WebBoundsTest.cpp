// What a page may ask of the layout engine, bounded as it is made ready:
// the attributes the engine turns into counts and sizes, and the style
// sheet, of which only what the engine can match and apply in bounded time
// and memory is kept (comments out, the rest as written).

#include <gtest/gtest.h>

#include <string>

#include "web/WebSource.h"
#include "web/WebStyleSheet.h"

namespace {

std::string onePiece(const std::string& html) {
    const web::WebSource source = web::prepareWebHtml(html);
    return source.pieces.empty() ? std::string() : source.pieces[0];
}

std::string times(const std::string& unit, int n, const std::string& between = "") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? between : "") + unit;
    return out;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The text of the pieces, tags left out, in order.
std::string piecesText(const web::WebSource& source) {
    std::string out;
    for (const auto& piece : source.pieces) {
        bool inTag = false;
        for (char c : piece) {
            if (c == '<') inTag = true;
            if (!inTag) out += c;
            if (c == '>') inTag = false;
        }
    }
    return out;
}

}  // namespace

// A page of megabytes is read by the parser a part at a time (the parser's
// tree would take fifty to a hundred times the page), each part opening
// again what the one before left open: what it says, and the elements it
// says it in, come out as read whole.
TEST(WebBoundsTest, ABigPageReadInPartsSaysAllOfItInTheElementsItWasWrittenIn) {
    std::string lines, items, cells, paragraphs;
    for (int i = 0; i < 60000; ++i) lines += "行" + std::to_string(i) + " <b>粗</b>\n";
    for (int i = 0; i < 40000; ++i) items += "<li>第" + std::to_string(i) + "项";
    for (int i = 0; i < 30000; ++i) cells += "<tr><td>" + std::to_string(i) + "<td>格";
    for (int i = 0; i < 30000; ++i) paragraphs += "<p>段" + std::to_string(i) + "</p>";
    // Lines kept whole across the parts, a leading newline dropped once.
    const web::WebSource pre = web::prepareWebHtml("<pre>\n" + lines + "</pre>");
    std::string expected;
    for (int i = 0; i < 60000; ++i) expected += "行" + std::to_string(i) + " 粗\n";
    EXPECT_EQ(piecesText(pre), expected);

    // A list counts on, a table keeps its rows in order, a colour left open stays on.
    const web::WebSource list = web::prepareWebHtml("<ol start=5>" + items + "</ol>");
    const web::WebSource table = web::prepareWebHtml("<table border=1>" + cells + "</table>");
    const web::WebSource font = web::prepareWebHtml("<font color=red>" + paragraphs);
    for (const auto* source : {&list, &table, &font}) {
        ASSERT_GT(source->pieces.size(), 20u);
    }
    int next = 5;
    for (const auto& piece : list.pieces) {
        const auto start = piece.find("<ol start=\"");
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(std::stoi(piece.substr(start + 11)), next);
        next += int(occurrences(piece, "<li "));
    }
    EXPECT_EQ(next, 5 + 40000);
    std::string rows;
    for (int i = 0; i < 30000; ++i) rows += std::to_string(i) + "格";
    EXPECT_EQ(piecesText(table), rows);
    for (const auto& piece : table.pieces) EXPECT_NE(piece.find("<table border=\"1\""), std::string::npos);
    for (const auto& piece : font.pieces) EXPECT_NE(piece.find("<font color=\"red\""), std::string::npos);
    EXPECT_EQ(occurrences(piecesText(font), "段"), 30000u);
}

TEST(WebBoundsTest, AttributesTheEngineCountsOrSizesByAreBoundedOnEveryElement) {
    struct Case {
        const char* html;
        const char* written;
    };
    const Case cases[] = {
        // Any element a style makes a cell.
        {"<span colspan=2147483647 style=\"display:table-cell\">x</span>", "<span colspan=\"64\""},
        {"<ol colspan=99999999 rowspan=99999999><li>x</ol>", "<ol colspan=\"64\" rowspan=\"1000\""},
        {"<em colspan=-5 rowspan=0>x</em>", "<em colspan=\"1\" rowspan=\"1\""},
        {"<div colspan=\"  77777777777777777777\">x</div>", "<div colspan=\"64\""},
        {"<table><tr><td colspan=3>x</table>", "<td colspan=\"3\""},
        // List numbers within a million of zero.
        {"<ol start=2147483647><li>x</ol>", "<ol start=\"1000000\""},
        {"<ol start=-99999999999999999999><li>x</ol>", "<ol start=\"-1000000\""},
        {"<ol start=12><li>x</ol>", "<ol start=\"12\""},
        // Lengths within 0 to 10000 pixels, their units kept.
        {"<table width=2147483647><tr><td>x</table>", "<table width=\"10000\""},
        {"<table border=1e30px><tr><td>x</table>", "<table border=\"10000px\""},
        {"<table cellspacing=-3 cellpadding=99999><tr><td>x</table>", "<table cellspacing=\"0\" cellpadding=\"10000\""},
        {"<img src=\"http://h/p.png\" width=\"50%\" height=\"120\">", "width=\"50%\" height=\"120\""},
        {"<table><tr><td width=auto>x</table>", "<td width=\"auto\""},
        // Font sizes 1 to 7, or seven steps from 3.
        {"<font size=2147483647>x</font>", "<font size=\"7\""},
        {"<font size=+99999>x</font>", "<font size=\"+7\""},
        {"<font size=-99999>x</font>", "<font size=\"-7\""},
        {"<font size=\"+1\">x</font>", "<font size=\"+1\""},
        {"<font size=5>x</font>", "<font size=\"5\""},
    };
    for (const auto& c : cases) {
        EXPECT_NE(onePiece(c.html).find(c.written), std::string::npos) << c.html << "\n" << onePiece(c.html);
    }

    // A row's cells add at most 256 columns by their spans, and the cells
    // of a piece that span rows take 256 columns in all.
    const std::string wide = onePiece("<table><tr>" + times("<td colspan=64>x</td>", 6) + "</tr></table>");
    EXPECT_EQ(occurrences(wide, "colspan=\"64\""), 4u) << wide;
    EXPECT_EQ(occurrences(wide, "colspan=\"5\""), 1u) << wide;
    EXPECT_EQ(occurrences(wide, "colspan=\"1\""), 1u) << wide;
    const std::string tall =
        onePiece("<table>" + times("<tr><td colspan=64 rowspan=1000>x</td></tr>", 6) + "</table>");
    EXPECT_EQ(occurrences(tall, "rowspan=\"1000\""), 4u) << tall;
    EXPECT_EQ(occurrences(tall, "rowspan=\"1\""), 2u) << tall;
    // Each row has its own.
    const std::string rows =
        onePiece("<table>" + times("<tr><td colspan=64>x</td><td colspan=64>x</td></tr>", 20) + "</table>");
    EXPECT_EQ(occurrences(rows, "colspan=\"64\""), 40u);
}

TEST(WebBoundsTest, AStyleSheetKeepsWhatTheEngineCanMatchAndApplyInBoundedTime) {
    struct Case {
        const char* name;
        std::string sheet;
        std::string kept;
    };
    const std::string long1k = "div." + std::string(1100, 'a');
    const Case cases[] = {
        {"a rule", "p { color: red }", "p{color: red;}\n"},
        {"comments out, a list trimmed", "/* x */ h1 , h2/**/,h3{margin:0;;}", "h1,h2,h3{margin:0;}\n"},
        {"16 compound parts", times("div", 16, " > ") + "{color:red}", times("div", 16, " > ") + "{color:red;}\n"},
        {"17 of them", times("div", 17, " ") + ",p{color:red}", "p{color:red;}\n"},
        {"siblings", times("p", 17, " ~ ") + "{color:red}" + times("p", 3, "+") + "{color:blue}", "p+p+p{color:blue;}\n"},
        {":not nested twice", "p:not(:not(.a)){color:red}", "p:not(:not(.a)){color:red;}\n"},
        {":not nested three times", "p:not(:not(:not(.a))){color:red}", ""},
        {"over 1 KB", long1k + "{color:red}", ""},
        {"33 classes", times(".a", 33) + "{color:red}" + times(".a", 32) + "{color:blue}",
         times(".a", 32) + "{color:blue;}\n"},
        {"a comma the engine would cut at", "[title=\"a,b\"],p{color:red}", "p{color:red;}\n"},
        {"short content", "q::before{content:\"\\201C\";color:gray}", "q::before{content:\"\\201C\";color:gray;}\n"},
        {"long content", "p::before{content:\"" + times("字", 30, " ") + "\";color:gray}", "p::before{color:gray;}\n"},
        {"a declaration over 2 KB", "p{background:url(" + std::string(3000, 'a') + ");color:red}", "p{color:red;}\n"},
        {"an empty rule and a stray brace", "} p{} a{color:red}", "a{color:red;}\n"},
        {"@media kept, other at-rules not",
         "@import url(x.css); @font-face{font-family:x} @media screen and (max-width:600px){p{color:red}} "
         "@keyframes k{from{top:0}to{top:1px}} em{color:blue}",
         "@media screen (max-width:600px){\np{color:red;}\n}\nem{color:blue;}\n"},
        {"@media queries the engine can evaluate",
         "@media only screen and (min-width:768px), print and (hover:hover), (prefers-color-scheme:dark)"
         "{p{color:red}}@media (prefers-color-scheme:light) and (max-width:600px), (width >= 600px){a{color:red}}",
         "@media screen (min-width:768px){\np{color:red;}\n}\n@media (max-width:600px){\na{color:red;}\n}\n"},
        {"@media nested five deep", times("@media screen{", 5) + "p{color:red}" + std::string(5, '}'), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web::boundedStyleSheet(c.sheet), c.kept) << c.name;
    }

    // At most 32,768 selectors.
    std::string many;
    for (int i = 0; i < 40000; ++i) many += ".c" + std::to_string(i) + "{color:red}";
    EXPECT_EQ(occurrences(web::boundedStyleSheet(many), "{"), 32768u);
    // Every selector keeps a copy of its block: 8 MB of copies in all.
    const std::string block = "{color:red;" + std::string(1000, ' ') + "margin:" + std::string(990, '0') + "}";
    const std::string copied = web::boundedStyleSheet(times("p", 10000, ",") + block);
    const std::size_t open = copied.find('{');
    ASSERT_NE(open, std::string::npos);
    const std::size_t declarations = copied.rfind('}') - open - 1;
    EXPECT_EQ(occurrences(copied.substr(0, open), "p"), (std::size_t(8) << 20) / declarations);
    // A block keeps 64 KB of its declarations.
    std::string big = "p{";
    for (int i = 0; i < 10000; ++i) big += "--v" + std::to_string(i) + ":" + std::to_string(i) + "px;";
    const std::string kept = web::boundedStyleSheet(big + "}");
    EXPECT_LE(kept.size(), 64u * 1024 + 8);
    EXPECT_GT(kept.size(), 60u * 1024);
}
