// A page made ready to lay out: cut into pieces of bounded size without
// losing or splitting what it says, lists that go on counting across a cut,
// pages nested without end (or a tag of endless attributes) read at once,
// and the addresses of links and pictures made absolute.

#include <gtest/gtest.h>

#include <string>

#include "net/Url.h"
#include "web/WebSource.h"

namespace {

// The text of the pieces, tags left out and "&amp;" read back, in order.
std::string textOf(const web::WebSource& source) {
    std::string out;
    for (const auto& piece : source.pieces) {
        bool inTag = false;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            if (piece[i] == '<') inTag = true;
            if (!inTag) {
                if (piece.compare(i, 5, "&amp;") == 0) {
                    out += '&';
                    i += 4;
                } else {
                    out += piece[i];
                }
            }
            if (piece[i] == '>') inTag = false;
        }
    }
    return out;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(WebSourceTest, ABigPageIsCutIntoPiecesOfBoundedSizeThatSayAllOfItOnce) {
    std::string paragraphs;
    for (int i = 1; i <= 16000; ++i) paragraphs += "<p>第" + std::to_string(i) + "段</p>";
    std::string escaped;
    while (escaped.size() < 250000) escaped += "&amp;";
    struct Case {
        const char* name;
        std::string html, text;
    };
    const Case cases[] = {
        {"letters with no break point", "<p>" + std::string(262000, 'a') + "</p>", std::string(262000, 'a')},
        {"a long run in a bold text", "<div><b>" + std::string(90000, 'x') + "</b></div>", std::string(90000, 'x')},
        {"bare ampersands", std::string(100000, '&'), std::string(100000, '&')},
        {"escaped ampersands", escaped, std::string(50000, '&')},
        {"paragraphs", paragraphs, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const web::WebSource source = web::prepareWebHtml(c.html);
        ASSERT_GT(source.pieces.size(), 1u);
        for (const auto& piece : source.pieces) {
            EXPECT_TRUE(piece.starts_with("<html><body")) << piece.substr(0, 80);
            EXPECT_TRUE(piece.ends_with("</body></html>"));
            EXPECT_LT(textOf({{piece}, {}, {}}).size(), 2 * web::kWebPieceBytes + 1);
        }
        if (!c.text.empty()) {
            EXPECT_EQ(textOf(source), c.text);
        }
    }
    // Paragraphs are never cut in two: each piece closes every one it opens.
    const web::WebSource source = web::prepareWebHtml(paragraphs);
    std::size_t total = 0;
    for (const auto& piece : source.pieces) {
        EXPECT_EQ(count(piece, "<p "), count(piece, "</p>"));
        total += count(piece, "<p ");
    }
    EXPECT_EQ(total, 16000u);
}

TEST(WebSourceTest, WhatIsOpenAtACutOpensAgainAndAListGoesOnCounting) {
    std::string items;
    for (int i = 0; i < 3000; ++i) items += "<li>第" + std::to_string(i + 1) + "项：柯岚公交提醒乘客文明乘车</li>";
    const web::WebSource source =
        web::prepareWebHtml("<body class=\"doc\"><div style=\"color:red\"><ol start=\"5\">" + items + "</ol></div></body>");
    ASSERT_GT(source.pieces.size(), 2u);
    int next = 5;  // the number of the next item
    for (std::size_t i = 0; i < source.pieces.size(); ++i) {
        const std::string& piece = source.pieces[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(piece.starts_with("<html><body class=\"doc\""));
        EXPECT_NE(piece.find("<div style=\"color:red"), std::string::npos);
        const auto start = piece.find("<ol start=\"");
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(std::stoi(piece.substr(start + 11)), next);
        // Its edges at a seam are not drawn twice.
        if (i > 0) {
            EXPECT_NE(piece.find("margin-top:0"), std::string::npos);
        }
        if (i + 1 < source.pieces.size()) {
            EXPECT_NE(piece.find("margin-bottom:0"), std::string::npos);
        }
        next += int(count(piece, "<li "));
    }
    EXPECT_EQ(next, 5 + 3000);
}

TEST(WebSourceTest, APageNestedWithoutEndOrWithEndlessAttributesIsReadAndShowsItsText) {
    std::string nested, reopened, attributes = "<p";
    for (int i = 0; i < 20000; ++i) nested += "<div><span>";
    for (int i = 0; i < 20000; ++i) nested += "<b><i>";
    // Each paragraph opens again the formatting the one before left open.
    for (int i = 0; i < 5000; ++i) reopened += "<p><b id=\"" + std::to_string(i) + "\">x</p>";
    for (int i = 0; i < 20000; ++i) attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    const std::pair<std::string, std::string> cases[] = {
        {nested + "文字", "文字"}, {reopened, "xxxx"}, {attributes + ">文字", "文字"}};
    for (const auto& [html, text] : cases) {
        const web::WebSource source = web::prepareWebHtml(html);
        ASSERT_FALSE(source.pieces.empty());
        EXPECT_NE(textOf(source).find(text), std::string::npos);
        // What is written out stays near the page's own size.
        std::size_t written = 0;
        for (const auto& piece : source.pieces) written += piece.size();
        EXPECT_LT(written, 64 * html.size());
    }
}

// The parser compares each attribute of a tag with every one before it,
// even those of an end tag, which it then ignores: past the 64th, they are
// not given to it.
TEST(WebSourceTest, ATagsAttributesBeyondTheSixtyFourthAreNotParsedEvenInAnEndTag) {
    std::string many;
    for (int i = 0; i < 100000; ++i) many += " ng";
    for (const std::string& tag : {"<p" + many + ">", "</p" + many + ">", "</thng" + many + ">"}) {
        SCOPED_TRACE(tag.substr(0, 8));
        const std::string page = "<p>首</p>" + tag + "<p>尾</p>";
        web::WebHtmlPreparer preparer(page);
        std::string pieces;
        std::size_t parsed = 0;
        while (!preparer.finished()) {
            for (const auto& piece : preparer.nextPart().pieces) pieces += piece;
            parsed += preparer.parsed().size();
        }
        EXPECT_LT(parsed, 4096u);
        EXPECT_NE(pieces.find("首"), std::string::npos);
        EXPECT_NE(pieces.find("尾"), std::string::npos);
    }
}

// The layout engine makes a cell of its grid for every column and row a
// cell spans: a page cannot ask it for millions.
TEST(WebSourceTest, ACellSpansAtMostSixtyFourColumnsAndAThousandRows) {
    const web::WebSource source =
        web::prepareWebHtml("<table><tr><td colspan=\"99999\" rowspan=\"99999\">a</td><td colspan=\"3\">b</td>"
                           "<td colspan=\"-2\" rowspan=\"x\">c</td></tr></table>");
    ASSERT_EQ(source.pieces.size(), 1u);
    const std::string& piece = source.pieces[0];
    EXPECT_NE(piece.find("<td colspan=\"64\" rowspan=\"1000\""), std::string::npos) << piece;
    EXPECT_NE(piece.find("<td colspan=\"3\""), std::string::npos) << piece;
    EXPECT_NE(piece.find("<td colspan=\"1\" rowspan=\"1\""), std::string::npos) << piece;
}

TEST(WebSourceTest, AddressesResolveAgainstTheBaseOrLeadNowhere) {
    struct Case {
        const char* base;
        const char* reference;
        const char* resolved;
    };
    const Case cases[] = {
        {"", "http://h/a.png", "http://h/a.png"},
        {"", "HTTPS://h/a.png", "HTTPS://h/a.png"},
        {"", "pic/a.png", ""},
        {"", "/pic/a.png", ""},
        {"", "tel:0000-6602701", "tel:0000-6602701"},
        {"http://h/docs/a/page.html", "../pic/p.jpg", "http://h/docs/pic/p.jpg"},
        {"http://h/docs/a/page.html", "next.html", "http://h/docs/a/next.html"},
        {"http://h/docs/a/page.html?x=1#top", "/root.html", "http://h/root.html"},
        {"http://h/docs/a/page.html", "//other/p.png", "http://other/p.png"},
        {"http://h/docs/a/page.html", "?page=2", "http://h/docs/a/page.html?page=2"},
        {"http://h:8765", "a.png", "http://h:8765/a.png"},
        {"http://h/docs/", "  ../../../a b.png ", "http://h/a%20b.png"},
        {"http://h/", "图片.png", "http://h/%E5%9B%BE%E7%89%87.png"},
        {"ftp://h/docs/", "a.png", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::resolveWebAddress(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
    }
}
