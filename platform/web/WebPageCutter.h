#pragma once

// The page cut into the parts the parser reads one at a time, with the
// tags and attributes no real page needs left out before it reads them.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/WebNesting.h"
#include "web/WebSource.h"

namespace web {

// A page read a part at a time (see prepareWebHtml), with the start tags
// dropped that would nest it beyond the limits (and the end tags that would
// close them), and the attributes of a tag beyond kMostAttributes. A part
// ends before a tag, outside comments and the text of scripts and style
// sheets, where possible with no formatting element open, once it holds
// kWebPartBytes: the parser's tree takes some fifty to a hundred times the
// bytes it is read from.
class PageCutter {
public:
    explicit PageCutter(std::string_view html) : html_(html) {}

    bool finished() const { return finished_; }
    std::size_t deepestNesting() const { return model_.deepest(); }

    // The next part, as the parser is to read it.
    std::string next();

private:
    // The page up to `to` (from where the last part ended) without what was dropped.
    void emitTo(std::string& out, std::size_t to);

    // The most of the page a part takes, with what is dropped from it.
    static constexpr std::size_t kLongestPart = 4 * kWebPartBytes;

    std::string_view html_;
    NestingModel model_;
    std::vector<std::pair<std::size_t, std::size_t>> drops_;  // not yet left out of a part
    std::size_t applied_ = 0;                                 // of drops_, those left out
    std::size_t dropped_ = 0;                                 // bytes of the drops so far
    std::size_t nextCut_ = kWebPartBytes;  // where the next cut is wanted, in the page as changed
    bool inBody_ = false;                  // past the page's head and its body's own start tag
    std::size_t at_ = 0;                   // where the reading goes on
    std::size_t textFrom_ = 0;             // where the text after the last tag starts
    std::size_t copied_ = 0;               // how far the parts took the page
    bool finished_ = false;
};

}  // namespace web
