#pragma once

// Seams: what the layout does so that an element the piece writer cut
// across pieces (WebPieces.h) reads as one element, as it would on one page.
//
// - The structural pseudo-classes (:nth-child, :nth-of-type,
//   :first-child, :last-child, :only-child and the like) count the children
//   an element had in the pieces before, and know that more follow in the
//   next one, from what the writer wrote on it.
// - A table keeps the columns of the piece it starts in: once that piece
//   is laid out, the widths of its columns are kept (by the table's seam
//   and the width laid out at), and every piece of the table, that one
//   included when laid out again, takes them as the widths of its cells. A
//   cell whose content cannot be made that narrow still widens its column
//   in its own piece.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace litehtml {
class document;
class element;
}  // namespace litehtml

namespace web {

using SeamChildren = std::vector<std::shared_ptr<litehtml::element>>;

// Whether el, one of parent's children (in this piece), is the
// (num·n + off)th of them (of its tag, ofType), counted from the first, or
// from the last (fromEnd), of the whole element across pieces.
bool seamNthChild(const litehtml::element& parent, const SeamChildren& children,
                  const std::shared_ptr<litehtml::element>& el, int num, int off, bool ofType, bool fromEnd);
// Whether el is the only child of parent (of its tag, ofType) across pieces.
bool seamOnlyChild(const litehtml::element& parent, const SeamChildren& children,
                   const std::shared_ptr<litehtml::element>& el, bool ofType);

// The width a table cell takes in its column: at most the width its seam
// gives it, whatever its content (which runs over), else `width`.
int seamCellWidth(const litehtml::element& cell, int width);

class TableSeams {
public:
    // The indexes of the pieces whose tables this piece continues and whose
    // columns are not known at the width: to be laid out first.
    std::vector<std::size_t> unmeasured(const std::string& piece, int width) const;
    // After the piece's document is made, before it is laid out: the tables
    // of the piece whose columns are known take them.
    void apply(const std::string& piece, litehtml::document& doc, int width) const;
    // After it is laid out: the columns of the tables it starts, not known
    // yet. A piece that was not laid out in full (over its budget) gives
    // its tables no columns, and those pieces that carry them on take their
    // own, rather than lay it out again each.
    void measure(const std::string& piece, litehtml::document& doc, int width, bool laidOut = true);

private:
    struct Column {
        int whole = 0;  // a cell's width with its padding and borders (0: not known)
    };
    struct Columns {
        int width = 0;  // laid out at
        std::vector<Column> columns;  // by index
    };
    // The most tables kept, and columns of each.
    static constexpr std::size_t kMostTables = 4096;
    static constexpr std::size_t kMostColumns = 1024;

    const Columns* known(const std::string& seam, int width) const;

    std::unordered_map<std::string, Columns> tables_;
};

}  // namespace web
