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
// kWebPartBytes or kPartWork elements and runs of text (as the nesting
// model counts them: the elements the parser opens again count too): the
// parser's tree takes some fifty to a hundred times the bytes it is read
// from, and some pages make an element of every few bytes. A text (or the
// text of a <textarea>, <xmp>, <plaintext> or script) that alone runs on
// beyond kWebPartBytes ends a part within it, after white space where it
// can, never within a character reference.
class PageCutter {
public:
    explicit PageCutter(std::string_view html) : html_(html) {}

    bool finished() const { return finished_; }
    std::size_t deepestNesting() const { return model_.deepest(); }

    // The next part, as the parser is to read it.
    std::string next();

private:
    // Leaves html_[from, to) out of the part.
    void drop(std::size_t from, std::size_t to);
    // The page up to `to` (from where the last part ended) without what was dropped.
    void emitTo(std::string& out, std::size_t to);

    // The most of the page a part takes, with what is dropped from it.
    static constexpr std::size_t kLongestPart = 4 * kWebPartBytes;
    // The elements and runs of text after which a part ends (twice as many
    // when no cut outside a formatting element comes sooner): an ordinary
    // article's part of kWebPartBytes holds some five thousand elements
    // and as many runs of text; a part of markup dense with elements ends
    // sooner, so that its parse and first pieces stay within a frame or two.
    static constexpr std::size_t kPartWork = 8192;

    // The elements and runs of text so far.
    std::size_t work() const { return model_.made() + textRuns_; }
    // Where a part is to end within the text from `from` on (the part goes on
    // to at least near `at`, within the text).
    std::size_t textCut(std::size_t from, std::size_t at) const;

    std::string_view html_;
    NestingModel model_;
    std::vector<std::pair<std::size_t, std::size_t>> drops_;  // not yet left out of a part
    std::size_t applied_ = 0;                                 // of drops_, those left out
    std::size_t dropped_ = 0;                                 // bytes of the drops so far, to the last tag
    std::size_t pendingDropped_ = 0;                          // the same, with the tag's own
    std::size_t nextCut_ = kWebPartBytes;  // where the next cut is wanted, in the page as changed
    std::size_t workFrom_ = 0;             // the work done before the part
    std::size_t textRuns_ = 0;
    std::size_t rawEnd_ = 0;               // a raw text cut within: where it ends
    bool inBody_ = false;                  // past the page's head and its body's own start tag
    std::size_t at_ = 0;                   // where the reading goes on
    std::size_t textFrom_ = 0;             // where the text after the last tag starts
    std::size_t copied_ = 0;               // how far the parts took the page
    bool finished_ = false;
};

}  // namespace web
