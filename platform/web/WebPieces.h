#pragma once

// The piece writer: what the parser read of a page, written out again as
// pieces of bounded size, each a whole document for the layout engine. The
// elements open at a cut close there and open again, with their
// attributes, at the start of the next piece; the attributes the engine
// turns into counts and sizes are bounded as they are written.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

// The layout engine makes a cell of its grid for every column of every row
// of a table, reading colspan and rowspan from any element a style makes a
// table cell. A cell spans at most 64 columns and 1000 rows; the cells of
// one element (a row) add at most kWidestRowSpans columns to it by their
// spans, and the cells of a piece that span rows, whose columns push the
// rows below them to the right, span kMostRowSpanningColumns in all: so a
// piece's grid has no more columns than a row has cells and some hundreds.
constexpr long kWidestSpan = 64;
constexpr long kTallestSpan = 1000;
constexpr long kWidestRowSpans = 256;
constexpr long kMostRowSpanningColumns = 256;

// Whether a name may be written as an element's or an attribute's.
bool validName(std::string_view name);

class PieceWriter {
public:
    PieceWriter() = default;

    using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

    void openElement(std::string name, const Attributes& attributes);

    void closeElement();

    // Whether nothing is written yet.
    bool empty() const { return piece_.empty() && finished_ == 0; }

    // The pieces finished since the last call.
    std::vector<std::string> takePieces() { return std::exchange(pieces_, {}); }

    // Before each child of the innermost open element but its first.
    void betweenChildren();

    void text(std::string_view text);

    // The end of a part of the page: when the part finished no piece (a
    // part of little but dropped tags), what is written so far ends one, so
    // that the part's text shows as soon as the part is read.
    void endPart();

    void finish();

private:
    struct Open {
        std::string name;
        std::string attributes;  // written as they are, but the style
        std::string style;       // the element's own style
        int listStart = 1;       // an ordered list: the number of its first item
        int itemsBegun = 0;      // an ordered list: the items begun so far
        std::size_t styleEnd = 0;  // where its style ends in the piece
        long spannedColumns = 0;   // the columns its cells add by their spans, in this piece
    };

    // Bytes of content in the piece (beyond the elements opened again).
    std::size_t written() const { return piece_.size() - contentStart_; }

    static void appendAttribute(std::string& out, std::string_view name, std::string_view value);

    void begin();

    void writeStart(Open& e, bool continued);

    void cut();

    std::vector<std::string> pieces_;
    std::size_t finished_ = 0;  // pieces, taken or not
    std::size_t finishedBeforePart_ = 0;
    std::string piece_;
    std::size_t contentStart_ = 0;
    std::vector<Open> open_;
    long rowSpanningLeft_ = kMostRowSpanningColumns;  // in this piece
};

}  // namespace web
