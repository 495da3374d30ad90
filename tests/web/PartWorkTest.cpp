// Pages whose parser trees grow faster than their bytes are read a part of
// bounded work at a time: the first part the parser reads (and so the
// first screen's wait) holds a bounded number of elements whatever the
// page's shape, and a text that runs on for megabytes is cut within, with
// nothing of it lost.

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "web/WebSource.h"

namespace {

std::string repeat(const std::string& unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// The elements the parser makes of a text.
std::size_t elementsParsed(const std::string& html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* out = gumbo_parse_with_options(&options, html.data(), html.size());
    std::size_t count = 0;
    std::vector<const GumboNode*> todo{out->root};
    while (!todo.empty()) {
        const GumboNode* node = todo.back();
        todo.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT) continue;
        ++count;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) todo.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    gumbo_destroy_output(&options, out);
    return count;
}

// The text of pieces, tags left out, in order.
std::string textOf(const std::vector<std::string>& pieces) {
    std::string out;
    for (const auto& piece : pieces) {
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

TEST(PartWorkTest, TheFirstPartOfAnyShapeOfPageHoldsABoundedNumberOfElements) {
    struct Case {
        const char* name;
        std::string html;
    };
    const Case cases[] = {
        {"bold paragraphs", repeat("<b><p>x", 200'000)},
        {"misnested", repeat("<b><i></b></i>", 300'000)},
        {"links", repeat("<a href>", 500'000)},
        {"nobr", repeat("<nobr>x", 500'000)},
        {"ruby", repeat("<ruby><rb>x<rt>", 300'000)},
        {"table rows", "<table>" + repeat("x<tr>", 500'000)},
        {"textarea", "<textarea>" + repeat("柯岚 abc\n", 250'000)},
        {"spaces kept", "<div style=\"white-space:pre-wrap\">" + std::string(2'000'000, ' ') + "x</div>"},
        // Past the nesting limit every tag is dropped: the runs of text
        // between them are the part's work, and a comment is no work.
        {"text between dropped tags", "<p>x</p>" + repeat("x<b><i>", 300'000)},
        {"comments between dropped tags", "<p>x</p>" + repeat("<font><!--c-->", 500'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web::WebHtmlPreparer preparer(c.html);
        const web::WebSource first = preparer.nextPart();
        EXPECT_FALSE(preparer.finished());
        EXPECT_FALSE(first.pieces.empty());
        // An ordinary article's part of 256 KB makes some five thousand.
        EXPECT_LE(elementsParsed(preparer.parsed()), 40'000u);
        EXPECT_LE(preparer.parsed().size(), 2 * web::kWebPartBytes);
        // And as many runs of text (each x a run of its own in these pages).
        EXPECT_LE(std::count(preparer.parsed().begin(), preparer.parsed().end(), 'x'), 40'000);
    }
}

TEST(PartWorkTest, ATextOfMegabytesIsCutWithinAndKeptWhole) {
    const std::string lines = repeat("柯岚 abc &amp; x\n", 100'000);
    struct Case {
        const char* name;
        std::string html, text;
    };
    const Case cases[] = {
        {"textarea", "<textarea>" + lines + "</textarea>", lines},
        {"preformatted", "<pre>" + lines + "</pre>", lines},
        {"spaces kept", "<div style=\"white-space:pre-wrap\">" + std::string(1'000'000, ' ') + "</div>",
         std::string(1'000'000, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web::WebHtmlPreparer preparer(c.html);
        std::vector<std::string> pieces;
        int parts = 0;
        while (!preparer.finished()) {
            auto part = preparer.nextPart();
            ++parts;
            pieces.insert(pieces.end(), part.pieces.begin(), part.pieces.end());
        }
        EXPECT_GT(parts, 3);
        // (Its ampersands written back escaped, as the page has them.)
        const std::string text = textOf(pieces);
        EXPECT_TRUE(text == c.text) << text.size() << " of " << c.text.size();
    }
}
