#include "web/WebPieces.h"

#include <algorithm>
#include <cstdlib>

#include "web/WebSource.h"
#include "web/WebTags.h"

namespace web {

namespace {

constexpr std::size_t kLongestAttribute = 4096;
// An ordered list starts within this of zero (its items count on from there,
// and the engine counts in ints).
constexpr long kFarthestListStart = 1'000'000;
// Lengths the engine takes from attributes (a picture's or a table's width,
// a table's border, …): at most this many pixels, never less than none.
constexpr double kLongestAttributeLength = 10000;
// <font size>: 1 to 7, or a step of at most 7 up or down from 3.
constexpr long kLargestFontStep = 7;
// A table row is cut between pieces only when it alone takes this many
// bytes (a page built to be slow, not a timetable): a row cut in two would
// show its last cells on a line of their own.
constexpr std::size_t kLongestRow = 4 * kWebPieceBytes;

// The elements whose items count on from one piece to the next.
bool listElement(std::string_view name) { return oneOf(name, {"ol", "ul", "menu", "dir"}); }

// The attributes by which the writer tells the layout of a seam; a page's own of these names are left out.
bool seamAttribute(std::string_view name) { return name.starts_with("kelan-"); }

// The integer a text starts with (after white space, with its sign), as the
// engine reads it; 0 when there is none, the nearest long when out of range.
long leadingInteger(std::string_view text) {
    const std::string s(text);
    return std::strtol(s.c_str(), nullptr, 10);
}

bool lengthAttribute(std::string_view name) {
    return oneOf(name, {"width", "height", "border", "cellspacing", "cellpadding"});
}

// A length attribute with its number brought within [0, kLongestAttributeLength]
// (its unit kept); a value that starts with no number is left as it is.
std::string boundedLength(std::string_view value) {
    const std::string s(value);
    char* end = nullptr;
    const double number = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || (number >= 0 && number <= kLongestAttributeLength)) return s;
    const double bounded = number > 0 ? kLongestAttributeLength : 0;  // NaN too gives 0
    return std::to_string(long(bounded)) + std::string(end);
}

// <font size>: "+n" and "-n" step from 3, "n" is the size itself.
std::string boundedFontSize(std::string_view value) {
    const long n = std::clamp(leadingInteger(value), -kLargestFontStep, kLargestFontStep);
    const std::size_t first = value.find_first_not_of(" \t\n\r\f\v");
    const bool step = first != std::string_view::npos && (value[first] == '+' || value[first] == '-');
    return (step && n >= 0 ? "+" : "") + std::to_string(n);
}

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += attribute ? "<" : "&lt;"; break;
            case '>': out += attribute ? ">" : "&gt;"; break;
            case '"': out += attribute ? "&quot;" : "\""; break;
            case '\0': out += "\xEF\xBF\xBD"; break;
            default: out += c;
        }
    }
}

// Where a text may be cut so that its first part takes at most `most`
// bytes: after the last white space within the last 256 bytes of that
// part, else before a character; never 0 (a text is always shortened).
std::size_t breakWithin(std::string_view text, std::size_t most) {
    if (most >= text.size()) return text.size();
    const std::size_t from = most > 256 ? most - 256 : 0;
    for (std::size_t i = most; i > from; --i) {
        if (web::blank(text[i - 1])) return i;
    }
    std::size_t at = most;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    if (at == 0) {
        // Not even one character fits: take the first whole.
        at = 1;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// What an element opened again at the top of a piece does not draw twice.
constexpr const char* kContinuedStyle = "margin-top:0;padding-top:0;border-top-width:0;text-indent:0";
constexpr const char* kContinuedItemStyle = "list-style-type:none";
// What an element closed at a cut does not draw before its real end.
constexpr const char* kCutStyle = ";margin-bottom:0;padding-bottom:0;border-bottom-width:0";

}  // namespace

bool validName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

void PieceWriter::openElement(std::string name, const Attributes& attributes) {
    Open e;
    e.name = std::move(name);
    long columns = 0, rows = 0;  // the spans it gives (0: none)
    for (const auto& [rawName, value] : attributes) {
        const std::string n = lowerCase(rawName);
        if (!validName(n) || value.size() > kLongestAttribute || seamAttribute(n)) continue;
        if (n == "style") {
            e.style = value;
        } else if (n == "start" && listElement(e.name)) {
            // Only an ordered list starts elsewhere; the writer numbers the others' items on across pieces.
            if (e.name == "ol") {
                e.listStart = int(std::clamp(leadingInteger(value), -kFarthestListStart, kFarthestListStart));
            }
        } else if (n == "colspan") {
            columns = std::clamp(leadingInteger(value), 1L, kWidestSpan);
        } else if (n == "rowspan") {
            rows = std::clamp(leadingInteger(value), 1L, kTallestSpan);
        } else if (n == "size" && e.name == "font") {
            appendAttribute(e.attributes, n, boundedFontSize(value));
        } else if (lengthAttribute(n)) {
            appendAttribute(e.attributes, n, boundedLength(value));
        } else {
            appendAttribute(e.attributes, n, value);
        }
    }
    if (columns > 0 || rows > 0) {
        const bool columnsGiven = columns > 0, rowsGiven = rows > 0;
        columns = std::max(columns, 1L);
        rows = std::max(rows, 1L);
        if (!open_.empty()) {
            Open& row = open_.back();
            columns = std::min(columns, 1 + kWidestRowSpans - row.spannedColumns);
            row.spannedColumns += columns - 1;
        }
        if (rows > 1 && columns > rowSpanningLeft_) rows = 1;
        if (rows > 1) rowSpanningLeft_ -= columns;
        if (columnsGiven) appendAttribute(e.attributes, "colspan", std::to_string(columns));
        if (rowsGiven) appendAttribute(e.attributes, "rowspan", std::to_string(rows));
    }
    if (!open_.empty()) {
        Open& parent = open_.back();
        if (listElement(parent.name) && e.name == "li") ++parent.itemsBegun;
        ++parent.childrenBegun;
        auto tag = std::find_if(parent.tagsBegun.begin(), parent.tagsBegun.end(),
                                [&](const auto& t) { return t.first == e.name; });
        if (tag != parent.tagsBegun.end()) {
            ++tag->second;
        } else if (parent.tagsBegun.size() < kCountedTags) {
            parent.tagsBegun.emplace_back(e.name, 1);
        }
    }
    if (e.name == "tr") ++openRows_;
    open_.push_back(std::move(e));
    if (piece_.empty()) {
        begin();
    } else {
        writeStart(open_.back(), false);
    }
}

void PieceWriter::closeElement() {
    if (open_.empty()) return;
    if (kindOfTag(open_.back().name) != TagKind::Void) piece_ += "</" + open_.back().name + ">";
    if (open_.back().name == "tr") --openRows_;
    open_.pop_back();
}

std::size_t PieceWriter::pieceBytes() const { return openRows_ > 0 ? kLongestRow : kWebPieceBytes; }

void PieceWriter::betweenChildren(bool elementFollows) {
    if (open_.empty() || written() == 0) return;
    const bool blockBoundary = !inlineElement(open_.back().name);
    const std::size_t most = pieceBytes();
    if ((blockBoundary && written() >= most) || written() >= 2 * most) cut(elementFollows);
}

void PieceWriter::text(std::string_view text) {
    const std::size_t most = pieceBytes();
    while (written() + text.size() > 2 * most) {
        if (written() >= most) {
            cut();
            continue;
        }
        const std::size_t at = breakWithin(text, most - written());
        appendEscaped(piece_, text.substr(0, at), false);
        text.remove_prefix(at);
        cut();
    }
    appendEscaped(piece_, text, false);
}

void PieceWriter::endPart() {
    if (finished_ == finishedBeforePart_ && !piece_.empty() && written() > 0 &&
        (openRows_ == 0 || written() >= pieceBytes())) {
        cut();
    }
    finishedBeforePart_ = finished_;
}

void PieceWriter::finish() {
    if (piece_.empty()) return;
    while (!open_.empty()) closeElement();
    piece_ += "</html>";
    pieces_.push_back(std::move(piece_));
    ++finished_;
    piece_.clear();
}

void PieceWriter::appendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, value, true);
    out += '"';
}

void PieceWriter::begin() {
    piece_ = "<html>";
    rowSpanningLeft_ = kMostRowSpanningColumns;
    for (auto& e : open_) e.spannedColumns = 0;
    const bool continued = finished_ > 0;
    for (auto& e : open_) writeStart(e, continued);
    contentStart_ = piece_.size();
}

void PieceWriter::writeStart(Open& e, bool continued) {
    piece_ += "<" + e.name + e.attributes;
    const Open* child = &e != &open_.back() ? &e + 1 : nullptr;  // open within it, carried on
    if (listElement(e.name) && (e.listStart != 1 || continued)) {
        // The next item keeps its number; an item cut in two counts once.
        const bool inItem = child && child->name == "li";
        const int first = e.listStart + (continued ? e.itemsBegun - (inItem ? 1 : 0) : 0);
        piece_ += " start=\"" + std::to_string(first) + "\"";
    }
    if (continued) {
        // The children of the pieces before, for the structural
        // pseudo-classes; the child carried on is here again.
        const long before = e.childrenBegun - (child ? 1 : 0);
        if (before > 0) {
            std::string counts = std::to_string(before);
            for (const auto& [tag, n] : e.tagsBegun) {
                const long tagBefore = n - (child && child->name == tag ? 1 : 0);
                if (tagBefore > 0) counts += ";" + tag + "=" + std::to_string(tagBefore);
            }
            appendAttribute(piece_, kSeamBefore, counts);
        }
        if (!e.seam.empty()) appendAttribute(piece_, kSeamContinued, e.seam);
    }
    std::string style = e.style;
    if (continued) {
        if (!style.empty()) style += ";";
        style += kContinuedStyle;
        if (e.name == "li") style += std::string(";") + kContinuedItemStyle;
    }
    piece_ += " style=\"";
    appendEscaped(piece_, style, true);
    e.styleEnd = piece_.size();
    piece_ += "\">";
}

void PieceWriter::cut(bool elementFollows) {
    // Innermost first, so the places of the outer ones stay where they were.
    for (std::size_t i = open_.size(); i-- > 0;) {
        Open& e = open_[i];
        const std::size_t at = e.styleEnd;
        // Written where the element's style ends: its style's end, then attributes of its own.
        std::string added = piece_[at - 1] == '"' ? kCutStyle + 1 : kCutStyle;
        if (e.name == "table" && e.seam.empty()) {
            // It started in this piece (it would have a seam if cut before).
            e.seam = std::to_string(finished_) + ":" + std::to_string(seams_++);
            added += std::string("\" ") + kSeamCut + "=\"" + e.seam;
        }
        if (elementFollows && i + 1 == open_.size()) added += std::string("\" ") + kSeamMore + "=\"1";
        piece_.insert(at, added);
    }
    for (std::size_t i = open_.size(); i-- > 0;) piece_ += "</" + open_[i].name + ">";
    piece_ += "</html>";
    pieces_.push_back(std::move(piece_));
    ++finished_;
    begin();
}

}  // namespace web
