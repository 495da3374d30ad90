#pragma once

// The nesting model: the parser's open elements and its list of active
// formatting elements, followed tag by tag ahead of the parser, so that the
// page cutter (WebPageCutter.h) can drop the start tags that would nest a
// page deeper than kWebNestingLimit before the parser ever sees them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "web/WebTags.h"

namespace web {

// The open elements as the parser will hold them, near enough to know when
// a page nests deeper than any real one: an end tag closes what the parser
// would close, table parts close their open siblings. Formatting elements
// (<b>, <font>, …) nest like any other, and are also kept in the list the
// parser keeps of them: one that a block closed before its own end tag is
// opened again, inside whatever is open then, before the next text or
// inline element, until its end tag or the end of the table cell it was
// opened in; a fourth one just like three in the list takes the place of
// the oldest there (the elements stay open). Where the parser's rules are
// finer than this, the model counts more elements open, never fewer.
//
// The names and tags it is given are the page's own text, which it keeps
// views of: the page outlives the model. Names and tags are compared by
// their hashes and then by their text, so that no page can make two of
// them one.
class NestingModel {
public:
    // Whether the start tag (its name's id, its name as written and its
    // whole text) is taken (false: drop it).
    bool start(TagId name, std::string_view written, std::string_view tag);

    // Text between tags: the parser opens again the formatting elements a block closed.
    void text() { reopenFormatting(); }

    // Whether a formatting element (<b>, <font>, …) is open, or would be
    // opened again around text that follows a block that closed it.
    bool formattingOpen() const { return !formatting_.empty(); }

    // Whether the end tag is taken (false: it closes a start tag that was dropped).
    bool end(TagId name, std::string_view written);

    // The deepest the parser may have nested the page so far.
    std::size_t deepest() const { return deepest_; }
    // The elements the parser will have made so far: those of the start
    // tags taken, those it opens of itself, the formatting elements it
    // opens again.
    std::size_t made() const { return made_; }

private:
    struct Open {
        TagId name;
        std::string_view written;  // a name the model does not know: as the page has it
        std::size_t formattingBefore;  // how many formatting elements were in the list when it opened
        std::uint64_t formatting;      // a formatting element: its id (0: not one)
        bool marker;    // a cell or a caption: the formatting opened in it ends with it
        bool boundary;  // what closes nothing beyond it
    };

    void push(TagId name, std::size_t formattingBefore, std::uint64_t formatting, std::string_view written = {});
    struct Formatting {
        std::uint64_t tag;  // its start tag, as written (in lower case), hashed
        std::string_view text;  // the same, as the page has it
        TagId name;
        std::uint64_t id;
        bool open;  // on the open elements
    };

    // How deep the parser may nest the page now: what is open, and what it
    // would open again.
    std::size_t depth() const;
    // Where the formatting elements of the innermost open cell begin in their list.
    std::size_t marker() const;

    // Whether any element of the names is open (a walk down the open
    // elements for one that is not would take the whole depth at every tag).
    bool anyOpen(std::initializer_list<TagId> names) const;
    bool isOpen(TagId name) const;
    void forget(const Open& o);

    bool within(TagId name) const;

    // An element the parser opens of itself (pushed even past the limit: the
    // depth counts it before the next start tag is taken).
    void implied(TagId name) { push(name, formatting_.size(), 0); }

    void closedFormatting(std::uint64_t id);

    void reopenFormatting();

    void popTo(std::size_t size);
    // Closes the nearest open element of the names (with all above it),
    // unless a scope boundary or one of the stops stands between.
    void closeNearest(std::initializer_list<TagId> names, std::initializer_list<TagId> stops = {});
    // Pops what stands above the nearest of the names; false when none is open.
    bool popAbove(std::initializer_list<TagId> names);
    // The end of a formatting element: it leaves the list; on the open
    // elements, what is inline above it closes with it, and when a block
    // stands above it, only it goes (the parser moves the block out of it).
    // An end tag of one that is not in the list closes it as any other.
    void endFormatting(TagId name, bool endTag);

    std::vector<Open> open_;
    // Of the open elements, by name: the known tags by their ids, the others
    // in a map that holds only those open (so no more than the depth).
    std::array<std::uint32_t, std::size(kKnownTags) + 1> knownCounts_{};
    std::unordered_map<TagId, std::uint32_t> otherCounts_;
    std::vector<Formatting> formatting_;  // the parser's list of them, oldest first
    std::uint64_t lastId_ = 0;
    // Start tags dropped whose end tags are still to be dropped, by name.
    std::unordered_map<TagId, std::size_t> dropped_;
    std::size_t deepest_ = 0;
    std::size_t made_ = 0;
};

}  // namespace web
