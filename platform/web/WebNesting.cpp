/*
 * Mirrors, ahead of the HTML parser, its stack of open elements and its list of active formatting
 * elements, and decides for each start tag whether it is kept. start and end apply one tag each
 * through the helpers popTo, closeNearest, popAbove and endFormatting, which keep the per-name
 * counts in step with open_. The depth counts open elements plus formatting entries that a block
 * closed, since reopenFormatting would push those again before the next text or inline element. A
 * start tag dropped at the limit is counted in dropped_, so that an end tag of its name is dropped
 * too.
 */
#include "web/WebNesting.h"

#include <algorithm>

#include "web/WebSource.h"
#include "web/WebTags.h"

namespace web {

namespace {

// How many formatting elements (<b>, <font>, …) may stay open, before
// further start tags of them are dropped; the page's whole nesting is held
// to kWebNestingLimit.
constexpr std::size_t kOpenFormattingLimit = 8;

// A start tag's whole text in lower case, hashed (FNV-1a): formatting
// elements of the same text count as alike, without a copy of the text.
std::uint64_t tagTextHash(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : text) {
        // Each byte is lowered before it is mixed in, so <B> and <b> hash alike.
        h ^= static_cast<unsigned char>(lowerChar(c));
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

bool NestingModel::start(TagId name, std::string_view written, std::string_view tag) {
    const TagKind kind = kindOfTag(name);
    switch (kind) {
        case TagKind::Text:
        // These kinds, and void elements after reopening formatting, are taken without a push, so
        // they add no depth.
        case TagKind::Ignored:
            return true;
        case TagKind::Void:
            reopenFormatting();
            return true;
        case TagKind::Paragraph:
            closeNearest({web::tag("p")});
            break;
        case TagKind::Item:
            // A new item closes the open li, dd or dt unless a list element stands between, then
            // closes any open p.
            closeNearest({web::tag("li"), web::tag("dd"), web::tag("dt")},
                         {web::tag("ul"), web::tag("ol"), web::tag("menu"), web::tag("dl")});
            closeNearest({web::tag("p")});
            break;
        case TagKind::Cell:
            // With no row, table body part or table open, the cell is taken but nothing is pushed.
            if (!popAbove({web::tag("tr"), web::tag("tbody"), web::tag("thead"), web::tag("tfoot"), web::tag("table")})) {
                return true;  // the parser ignores it
            }
            // The parser opens the row, and the table's body, a cell needs.
            if (open_.back().name == web::tag("table")) implied(web::tag("tbody"));
            if (open_.back().name != web::tag("tr")) implied(web::tag("tr"));
            break;
        case TagKind::Row:
            if (!popAbove({web::tag("tbody"), web::tag("thead"), web::tag("tfoot"), web::tag("table")})) return true;
            if (open_.back().name == web::tag("table")) implied(web::tag("tbody"));
            break;
        case TagKind::Section:
            if (!popAbove({web::tag("table")})) return true;
            break;
        case TagKind::Option:
            if (!open_.empty() && open_.back().name == web::tag("option")) popTo(open_.size() - 1);
            if (name == web::tag("optgroup") && !open_.empty() && open_.back().name == web::tag("optgroup") &&
                within(web::tag("select"))) {
                popTo(open_.size() - 1);
            }
            reopenFormatting();
            break;
        case TagKind::Ruby:
            if (within(web::tag("ruby"))) popAbove({web::tag("ruby")});
            break;
        case TagKind::Formatting:
            // A link inside a link, a <nobr> inside another, closes the outer one.
            if (name == web::tag("a") || name == web::tag("nobr")) endFormatting(name, false);
            reopenFormatting();
            break;
        case TagKind::Other:
            if (closesParagraph(name)) {
                closeNearest({web::tag("p")});
            } else {
                reopenFormatting();
            }
            break;
    }
    if (kind != TagKind::Formatting) {
        if (depth() >= kWebNestingLimit) {
            // Counted so that end drops a later end tag of this name.
            ++dropped_[name];
            return false;
        }
        push(name, formatting_.size(), 0, written);
        return true;
    }
    const std::uint64_t text = tagTextHash(tag);
    const auto alike = [&](const Formatting& f) { return f.tag == text && sameLetters(f.text, tag); };
    // The three-alike rule looks only at entries made since the innermost open cell or caption.
    const std::size_t floor = marker();
    // Example: with <b><b><b> in the list, a fourth <b> erases the oldest entry (its element stays
    // open) and is appended, leaving three.
    if (std::count_if(formatting_.begin() + std::ptrdiff_t(floor), formatting_.end(),
                      alike) >= 3) {
        formatting_.erase(std::find_if(formatting_.begin() + std::ptrdiff_t(floor), formatting_.end(), alike));
    }
    // Entries are added only here, below kOpenFormattingLimit, so formatting_ never holds more
    // than 8 and depth's scan of it stays short.
    if (depth() >= kWebNestingLimit || formatting_.size() >= kOpenFormattingLimit) {
        ++dropped_[name];
        return false;
    }
    // Ids start at 1, because a formatting id of 0 in Open means the element is not a formatting
    // one.
    const std::uint64_t id = ++lastId_;
    push(name, formatting_.size(), id);
    formatting_.push_back({text, tag, name, id, true});
    return true;
}

bool NestingModel::end(TagId name, std::string_view written) {
    // Example: after two <div> were dropped, the next two </div> return false and the entry goes.
    if (auto it = dropped_.find(name); it != dropped_.end() && it->second > 0) {
        if (--it->second == 0) dropped_.erase(it);
        return false;
    }
    if (kindOfTag(name) == TagKind::Formatting) {
        endFormatting(name, true);
    } else if (knownTag(name)) {
        closeNearest({name});
    } else if (isOpen(name)) {
        // A name the model does not know: the nearest open element of that very name.
        for (std::size_t i = open_.size(); i-- > 0;) {
            // Unknown names may share an id, so the written letters must match as well.
            if (open_[i].name == name && sameLetters(open_[i].written, written)) {
                popTo(i);
                break;
            }
            if (open_[i].boundary) break;
        }
    }
    return true;
}

void NestingModel::push(TagId name, std::size_t formattingBefore, std::uint64_t formatting,
                        std::string_view written) {
    if (knownTag(name)) {
        ++knownCounts_[name];
    } else {
        ++otherCounts_[name];
    }
    ++made_;
    // Only unknown names keep their written text; cells and captions are markers.
    open_.push_back({name, knownTag(name) ? std::string_view() : written, formattingBefore, formatting,
                     kindOfTag(name) == TagKind::Cell || name == web::tag("caption"), scopeBoundary(name)});
    deepest_ = std::max(deepest_, depth());
}

std::size_t NestingModel::depth() const {
    const std::size_t closed = std::size_t(
        std::count_if(formatting_.begin(), formatting_.end(), [](const Formatting& f) { return !f.open; }));
    return open_.size() + closed;
}

std::size_t NestingModel::marker() const {
    if (!anyOpen({web::tag("td"), web::tag("th"), web::tag("caption")})) return 0;
    for (std::size_t i = open_.size(); i-- > 0;) {
        // Clamped because entries may have left the list since the cell opened, such as through
        // the three-alike rule.
        if (open_[i].marker) return std::min(open_[i].formattingBefore, formatting_.size());
    }
    return 0;
}

bool NestingModel::isOpen(TagId name) const {
    // otherCounts_ holds only names with a nonzero count, since forget erases a name at zero.
    if (knownTag(name)) return knownCounts_[name] > 0;
    return otherCounts_.contains(name);
}

bool NestingModel::anyOpen(std::initializer_list<TagId> names) const {
    return std::any_of(names.begin(), names.end(), [this](TagId name) { return isOpen(name); });
}

void NestingModel::forget(const Open& o) {
    if (knownTag(o.name)) {
        --knownCounts_[o.name];
    } else if (auto it = otherCounts_.find(o.name); it != otherCounts_.end() && --it->second == 0) {
        otherCounts_.erase(it);
    }
}

bool NestingModel::within(TagId name) const {
    if (!isOpen(name)) return false;
    for (std::size_t i = open_.size(); i-- > 0;) {
        if (open_[i].name == name) return true;
        if (open_[i].boundary) return false;
    }
    return false;
}

void NestingModel::closedFormatting(std::uint64_t id) {
    for (auto& f : formatting_) {
        if (f.id == id) f.open = false;
    }
}

void NestingModel::reopenFormatting() {
    if (std::all_of(formatting_.begin(), formatting_.end(), [](const Formatting& f) { return f.open; })) return;
    for (std::size_t i = marker(); i < formatting_.size(); ++i) {
        Formatting& f = formatting_[i];
        if (f.open) continue;
        f.open = true;
        // Pushed again under the same id, so its end tag still finds it; entries below the
        // innermost cell's marker stay closed.
        push(f.name, i, f.id);
    }
}

void NestingModel::popTo(std::size_t size) {
    while (open_.size() > size) {
        // A closing cell takes the formatting opened in it along.
        const Open& top = open_.back();
        // A formatting element popped stays in the list, marked closed, to be opened again later.
        if (top.formatting) closedFormatting(top.formatting);
        if (top.marker || top.name == web::tag("table")) {
            // A closing cell, caption or table cuts the list back to its length when that element
            // opened.
            formatting_.resize(std::min(formatting_.size(), top.formattingBefore));
        }
        forget(top);
        open_.pop_back();
    }
}

void NestingModel::closeNearest(std::initializer_list<TagId> names, std::initializer_list<TagId> stops) {
    if (!anyOpen(names)) return;
    const auto among = [](TagId n, std::initializer_list<TagId> of) {
        return std::find(of.begin(), of.end(), n) != of.end();
    };
    for (std::size_t i = open_.size(); i-- > 0;) {
        const TagId n = open_[i].name;
        if (among(n, names)) {
            popTo(i);
            return;
        }
        // Example: an li inside <ul><li><ul> stops at the inner ul and closes nothing.
        if (open_[i].boundary || among(n, stops)) return;
    }
}

bool NestingModel::popAbove(std::initializer_list<TagId> names) {
    if (!anyOpen(names)) return false;
    for (std::size_t i = open_.size(); i-- > 0;) {
        if (std::find(names.begin(), names.end(), open_[i].name) != names.end()) {
            // Unlike closeNearest, this walk passes scope boundaries.
            popTo(i + 1);
            return true;
        }
    }
    return false;
}

void NestingModel::endFormatting(TagId name, bool endTag) {
    std::size_t k = formatting_.size();
    while (k-- > 0 && formatting_[k].name != name) {
    }
    if (k == std::size_t(-1)) {
        if (endTag) closeNearest({name});
        return;
    }
    const Formatting f = formatting_[k];
    std::size_t at = open_.size();
    if (f.open) {
        while (at-- > 0 && open_[at].formatting != f.id) {
            // The list entry is kept as well.
            if (open_[at].boundary) return;  // not in scope: the parser ignores the end tag
        }
    }
    formatting_.erase(formatting_.begin() + std::ptrdiff_t(k));
    // An entry already closed has no element to remove: leaving the list is enough.
    if (!f.open || at == std::size_t(-1)) return;
    // Example: with list [b, i] and b then i on top, ending b pops both, i marked closed to reopen
    // before the next text; with a div above b, only b leaves open_ and the div stays.
    const bool inlineAbove = std::all_of(open_.begin() + std::ptrdiff_t(at) + 1, open_.end(), [](const Open& o) {
        return o.formatting != 0 || inlineElement(o.name);
    });
    if (inlineAbove) {
        popTo(at);
    } else {
        forget(open_[at]);
        open_.erase(open_.begin() + std::ptrdiff_t(at));
    }
}

}  // namespace web
