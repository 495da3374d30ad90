// Pages that nest without end, read as the parser reads them: whatever the
// page, the tree the parser builds of each part stays within the nesting
// limit (formatting elements such as <b> count like any other), and the
// page's text is all there.

#include <gtest/gtest.h>
#include <gumbo.h>

#include <string>
#include <utility>
#include <vector>

#include "web/WebSource.h"

namespace {

std::string manyOf(const std::string& unit, int times) {
    std::string out;
    out.reserve(unit.size() * std::size_t(times));
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// How deep the parser's tree of a text nests (<html> is the first level).
std::size_t deepestNesting(const std::string& text) {
    GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    std::size_t deepest = 0;
    std::vector<std::pair<const GumboNode*, std::size_t>> todo{{parsed->root, 1}};
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            todo.emplace_back(static_cast<const GumboNode*>(children.data[i]), depth + 1);
        }
    }
    // Released only when shallow: the parser's release recurses as deep as the tree.
    if (deepest <= 4 * web::kWebNestingLimit) gumbo_destroy_output(&kGumboDefaultOptions, parsed);
    return deepest;
}

}  // namespace

TEST(DeepPageTest, WhatTheParserReadsOfAPageNestedWithoutEndStaysWithinTheNestingLimit) {
    std::string distinct;
    for (int i = 0; i < 30000; ++i) distinct += "<b class=c" + std::to_string(i) + ">";
    struct Case {
        const char* name;
        std::string nesting;
        bool endShown = true;  // false: within an element not shown (an option group)
        std::size_t words = 0;  // when not 0: how many times "字" is on the page
    };
    const Case cases[] = {
        {"<b> x 300,000", manyOf("<b>", 300000)},
        {"<font> x 300,000", manyOf("<font>", 300000)},
        {"<u> x 300,000", manyOf("<u>", 300000)},
        {"<b><i> x 100,000", manyOf("<b><i>", 100000)},
        {"<b> of distinct classes x 30,000", distinct},
        {"<div><b> x 30,000", manyOf("<div><b>", 30000)},
        {"<table><tr><td><b> x 30,000", manyOf("<table><tr><td><b>", 30000)},
        {"a <b> that a block closed, opened again: x 30,000", manyOf("<div><b></div>w", 30000)},
        {"<a> x 30,000", manyOf("<a href=#>", 30000)},
        {"<nobr> x 30,000", manyOf("<nobr>", 30000)},
        {"<optgroup> x 30,000", manyOf("<optgroup>", 30000), false},
        {"<rt> x 30,000", manyOf("<rt>", 30000)},
        {"<span><b></span> x 30,000", manyOf("<span><b>x</span>", 30000)},
        // Comments the parser ends where a reader looking for "-->" would not.
        {"<font><!--> x 3,000", manyOf("<font><!-->x", 3000)},
        {"<font><!---> x 3,000", manyOf("<font><!--->x", 3000)},
        {"<font><!-- --!> x 3,000", manyOf("<font><!-- --!>x", 3000)},
        {"<font><!-- -- > --> x 3,000", manyOf("<font><!-- -- > -->x", 3000)},
        // Parts cut at a dropped tag right after a dropped comment.
        {"<div>字<!--c--> x 12,000", manyOf("<div>字<!--c-->", 12000), true, 12000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = "<p>首</p>" + c.nesting + "尾";
        // The model that drops start tags, first: a page it lets nest without
        // end would take the parser minutes below.
        const std::size_t modelled = web::webNestingDepth(page);
        EXPECT_LE(modelled, web::kWebNestingLimit + 2) << "nested by the model";
        if (modelled > web::kWebNestingLimit + 2) continue;
        web::WebHtmlPreparer preparer(page);
        std::size_t deepest = 0, parts = 0;
        std::string pieces;
        while (!preparer.finished()) {
            for (auto& piece : preparer.nextPart().pieces) pieces += piece;
            deepest = std::max(deepest, deepestNesting(preparer.parsed()));
            ++parts;
        }
        // <html>, <body>, the text, and the formatting elements opened again after a block.
        EXPECT_LE(deepest, web::kWebNestingLimit + 3 + 8);
        EXPECT_NE(pieces.find("首"), std::string::npos);
        EXPECT_EQ(pieces.find("尾") != std::string::npos, c.endShown);
        if (c.words > 0) {
            std::size_t words = 0;
            for (auto at = pieces.find("字"); at != std::string::npos; at = pieces.find("字", at + 1)) ++words;
            EXPECT_EQ(words, c.words) << "every word once";
        }
        EXPECT_GE(parts, 1u);
    }
}

// Ordinary nesting keeps its elements: a few hundred levels of formatting
// and blocks, closed as written, lose no tag up to the limit.
TEST(DeepPageTest, NestingWithinTheLimitKeepsEveryElement) {
    const std::string html = "<p>首</p>" + manyOf("<div><b>", 100) + "深" + manyOf("</b></div>", 100) + "尾";
    web::WebHtmlPreparer preparer(html);
    while (!preparer.finished()) preparer.nextPart();
    EXPECT_EQ(deepestNesting(preparer.parsed()), 2 + 200 + 1u) << "<html>, <body>, 200 elements, the text";
}

// A page of many parts gives its pieces a part at a time, the same pieces
// as the page prepared at once.
TEST(DeepPageTest, APageReadAPartAtATimeGivesThePiecesOfThePageReadAtOnce) {
    std::string html = "<html><head><style>p{color:red}</style></head><body>";
    for (int i = 0; i < 12000; ++i) html += "<p>第" + std::to_string(i) + "段 <b>粗</b> 文字文字文字文字</p>";
    html += "</body></html>";
    const web::WebSource whole = web::prepareWebHtml(html);
    web::WebHtmlPreparer preparer(html);
    std::vector<std::string> pieces;
    std::size_t parts = 0;
    while (!preparer.finished()) {
        web::WebSource part = preparer.nextPart();
        EXPECT_EQ(part.styles, whole.styles);
        for (auto& piece : part.pieces) pieces.push_back(std::move(piece));
        ++parts;
    }
    EXPECT_GT(parts, 2u);
    EXPECT_EQ(pieces, whole.pieces);
}
