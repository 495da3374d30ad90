#include "web/WebSeams.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "web/WebPieces.h"

namespace web {

namespace {

using Element = litehtml::element;

// How many children of the tag (all of them when tag is null) the element
// had in the pieces before, from what the writer wrote on it ("N;tag=M;…").
long childrenBefore(const Element& parent, const char* tag) {
    const char* counts = parent.get_attr(kSeamBefore);
    if (!counts) return 0;
    const std::string_view text(counts);
    if (!tag) return std::strtol(counts, nullptr, 10);
    const std::string_view name(tag);
    for (std::size_t at = text.find(';'); at != std::string_view::npos; at = text.find(';', at + 1)) {
        const std::string_view rest = text.substr(at + 1);
        if (rest.size() > name.size() && rest.starts_with(name) && rest[name.size()] == '=') {
            return std::strtol(rest.data() + name.size() + 1, nullptr, 10);
        }
    }
    return 0;
}

bool moreAfter(const Element& parent) { return parent.get_attr(kSeamMore) != nullptr; }

bool sameTag(const Element& a, const Element& b) {
    const char* x = a.get_tagName();
    const char* y = b.get_tagName();
    return x && y && std::strcmp(x, y) == 0;
}

// Whether a place (counted from 1) is the (num·n + off)th for some n >= 0.
bool nth(long place, int num, int off) {
    if (num == 0) return place == off;
    const long d = place - off;
    return d % num == 0 && d / num >= 0;
}

// The rows of a table, in order: its own and those of its row groups.
template <class F>
void eachRow(const litehtml::element::ptr& table, F f) {
    for (std::size_t i = 0, n = table->get_children_count(); i < n; ++i) {
        const auto child = table->get_child(int(i));
        switch (child->get_display()) {
            case litehtml::display_table_row:
                f(child);
                break;
            case litehtml::display_table_row_group:
            case litehtml::display_table_header_group:
            case litehtml::display_table_footer_group:
                for (std::size_t k = 0, m = child->get_children_count(); k < m; ++k) {
                    const auto row = child->get_child(int(k));
                    if (row->get_display() == litehtml::display_table_row) f(row);
                }
                break;
            default:
                break;
        }
    }
}

// The cells of a table that span one column, with the column each stands
// in (counted by the spans of the cells before it in its row).
template <class F>
void eachSingleCell(const litehtml::element::ptr& table, F f) {
    eachRow(table, [&](const litehtml::element::ptr& row) {
        long column = 0;
        for (std::size_t i = 0, n = row->get_children_count(); i < n; ++i) {
            const auto cell = row->get_child(int(i));
            if (cell->get_display() != litehtml::display_table_cell) continue;
            const long span = std::max(1L, std::strtol(cell->get_attr("colspan", "1"), nullptr, 10));
            if (span == 1) f(cell, std::size_t(column));
            column += span;
        }
    });
}

// The tables of a document that carry the attribute (and not the one that
// says they are carried on, when given), outermost first.
std::vector<litehtml::element::ptr> tablesWith(litehtml::document& doc, const char* attribute,
                                               const char* without = nullptr) {
    std::vector<litehtml::element::ptr> out;
    std::vector<litehtml::element::ptr> todo{doc.root()};
    while (!todo.empty()) {
        const auto e = std::move(todo.back());
        todo.pop_back();
        if (!e) continue;
        if (e->get_attr(attribute) && !(without && e->get_attr(without))) out.push_back(e);
        for (std::size_t i = e->get_children_count(); i-- > 0;) todo.push_back(e->get_child(int(i)));
    }
    return out;
}

}  // namespace

bool seamNthChild(const litehtml::element& parent, const SeamChildren& children,
                  const std::shared_ptr<litehtml::element>& el, int num, int off, bool ofType, bool fromEnd) {
    // As the engine counts: the children that are not text.
    long place = 1;
    bool found = false;
    const std::size_t n = children.size();
    for (std::size_t k = 0; k < n; ++k) {
        const auto& child = children[fromEnd ? n - 1 - k : k];
        if (child == el) {
            found = true;
            break;
        }
        if (child->get_display() != litehtml::display_inline_text && (!ofType || sameTag(*child, *el))) ++place;
    }
    if (!found) return false;
    if (!fromEnd) return nth(place + childrenBefore(parent, ofType ? el->get_tagName() : nullptr), num, off);
    // More children follow in the next piece: how many is not known here,
    // but this one is not among the last few.
    if (moreAfter(parent)) return num > 0 && nth(place, num, off);
    return nth(place, num, off);
}

int seamCellWidth(const litehtml::element& cell, int width) {
    const char* fixed = cell.get_attr(kSeamWidth);
    return fixed ? std::min(width, std::atoi(fixed)) : width;
}

bool seamOnlyChild(const litehtml::element& parent, const SeamChildren& children,
                   const std::shared_ptr<litehtml::element>& el, bool ofType) {
    if (moreAfter(parent) || childrenBefore(parent, ofType ? el->get_tagName() : nullptr) > 0) return false;
    int count = 0;
    for (std::size_t k = 0; k < children.size() && count < 2; ++k) {
        const auto& child = children[k];
        if (child->get_display() != litehtml::display_inline_text && (!ofType || sameTag(*child, *el))) ++count;
    }
    return count <= 1;
}

const TableSeams::Columns* TableSeams::known(const std::string& seam, int width) const {
    const auto it = tables_.find(seam);
    return it != tables_.end() && it->second.width == width ? &it->second : nullptr;
}

std::vector<std::size_t> TableSeams::unmeasured(const std::string& piece, int width) const {
    std::vector<std::size_t> out;
    const std::string key = std::string(kSeamContinued) + "=\"";
    for (std::size_t at = piece.find(key); at != std::string::npos; at = piece.find(key, at + key.size())) {
        const std::size_t from = at + key.size();
        const std::size_t end = piece.find('"', from);
        if (end == std::string::npos) break;
        const std::string seam = piece.substr(from, end - from);
        if (known(seam, width)) continue;
        const std::size_t first = std::size_t(std::strtoull(seam.c_str(), nullptr, 10));
        if (std::find(out.begin(), out.end(), first) == out.end()) out.push_back(first);
    }
    return out;
}

void TableSeams::apply(const std::string& piece, litehtml::document& doc, int width) const {
    if (piece.find(kSeamContinued) == std::string::npos && (tables_.empty() || piece.find(kSeamCut) == std::string::npos)) {
        return;
    }
    std::vector<litehtml::element::ptr> tables = tablesWith(doc, kSeamContinued);
    for (const auto& table : tables) {
        // The space between its rows (of separate borders) was drawn below
        // the last row of the piece before: not again above the first here.
        const char* collapse = table->get_style_property("border-collapse", true, "separate");
        if (!collapse || std::strcmp(collapse, "collapse") == 0) continue;
        litehtml::css_length spacing;
        spacing.fromString(table->get_style_property("-litehtml-border-spacing-y", true, "0px"));
        const int y = doc.cvt_units(spacing, table->get_font_size());
        if (y <= 0) continue;
        // Its own style is read again with its rules: written there, after
        // what the writer wrote for the seam.
        const char* own = table->get_attr("style", "");
        table->set_attr("style", (std::string(own) + ";margin-top:-" + std::to_string(std::min(y, 10000)) + "px").c_str());
        table->parse_styles(true);
    }
    for (auto& table : tablesWith(doc, kSeamCut, kSeamContinued)) tables.push_back(std::move(table));
    for (const auto& table : tables) {
        const char* seam = table->get_attr(kSeamContinued);
        const Columns* columns = known(seam ? seam : table->get_attr(kSeamCut), width);
        if (!columns) continue;
        eachSingleCell(table, [&](const litehtml::element::ptr& cell, std::size_t column) {
            if (column >= columns->columns.size() || columns->columns[column].whole <= 0) return;
            // The engine takes a cell's width in a column of a given width as
            // the column's, padding and borders included.
            const int whole = columns->columns[column].whole;
            litehtml::css_length length;
            length.set_value(float(whole), litehtml::css_units_px);
            cell->set_css_width(length);
            // What does not fit runs over, as in a table of fixed layout.
            cell->set_attr(kSeamWidth, std::to_string(whole).c_str());
        });
        // The table reads its columns' widths from its cells when it is made: made again.
        table->init();
    }
}

void TableSeams::measure(const std::string& piece, litehtml::document& doc, int width, bool laidOut) {
    if (piece.find(kSeamCut) == std::string::npos) return;
    for (const auto& table : tablesWith(doc, kSeamCut, kSeamContinued)) {
        const std::string seam = table->get_attr(kSeamCut);
        if (known(seam, width)) continue;
        if (tables_.size() >= kMostTables) tables_.clear();
        Columns& columns = tables_[seam];
        columns.width = width;
        columns.columns.clear();
        if (!laidOut) continue;
        eachSingleCell(table, [&](const litehtml::element::ptr& cell, std::size_t column) {
            if (column >= kMostColumns) return;
            if (column >= columns.columns.size()) columns.columns.resize(column + 1);
            Column& c = columns.columns[column];
            if (c.whole > 0) return;
            c.whole = std::max(1, cell->get_position().width + cell->content_margins_left() +
                                      cell->content_margins_right());
        });
    }
}

}  // namespace web
