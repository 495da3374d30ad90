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

// What the piece writer tells the layout of an element cut across pieces
// (a page's own attributes of these names are left out):
// - kSeamBefore: on an element opened again, how many element children it
//   had in the pieces before ("N" and, for the tags of those children,
//   ";tag=N" each), so that :nth-child and the like count them;
// - kSeamMore: on an element closed at a cut, that element children follow
//   in the next piece, so that its last one here is not its last child;
// - kSeamCut: on a table in the piece it starts in, closed at a cut, the
//   name of its seam ("P:K", P the index of that piece);
// - kSeamContinued: on a table opened again, the name of its seam.
inline constexpr const char* kSeamBefore = "kelan-before";
inline constexpr const char* kSeamMore = "kelan-more";
inline constexpr const char* kSeamCut = "kelan-cut";
inline constexpr const char* kSeamContinued = "kelan-continued";
// Set by the layout (WebSeams.h) on the cells of such a table: the width of their column.
inline constexpr const char* kSeamWidth = "kelan-width";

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

    // Before each child of the innermost open element but its first;
    // elementFollows: whether an element is among the children to come.
    void betweenChildren(bool elementFollows = true);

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
        int itemsBegun = 0;      // a list: the items begun so far
        std::size_t styleEnd = 0;  // where its style ends in the piece
        long spannedColumns = 0;   // the columns its cells add by their spans, in this piece
        long childrenBegun = 0;    // its element children opened so far, in all pieces
        // Of those, how many of each tag (the first kCountedTags tags).
        std::vector<std::pair<std::string, long>> tagsBegun;
        std::string seam;  // a table cut across pieces: the name of its seam
    };
    static constexpr std::size_t kCountedTags = 32;

    // Bytes of content in the piece (beyond the elements opened again).
    std::size_t written() const { return piece_.size() - contentStart_; }

    static void appendAttribute(std::string& out, std::string_view name, std::string_view value);

    void begin();

    void writeStart(Open& e, bool continued);

    void cut(bool elementFollows = false);

    // The most bytes a piece takes before it is cut: a table row is cut
    // only when it alone is far longer than a piece.
    std::size_t pieceBytes() const;

    std::vector<std::string> pieces_;
    std::size_t finished_ = 0;  // pieces, taken or not
    std::size_t finishedBeforePart_ = 0;
    std::string piece_;
    std::size_t contentStart_ = 0;
    std::vector<Open> open_;
    long rowSpanningLeft_ = kMostRowSpanningColumns;  // in this piece
    int openRows_ = 0;        // table rows among the open elements
    std::size_t seams_ = 0;   // tables cut so far
};

}  // namespace web
