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

}  // namespace

bool NestingModel::start(const std::string& name, std::string_view tag) {
    const TagKind kind = kindOfTag(name);
    switch (kind) {
        case TagKind::Text:
        case TagKind::Ignored:
            return true;
        case TagKind::Void:
            reopenFormatting();
            return true;
        case TagKind::Paragraph:
            closeNearest({"p"});
            break;
        case TagKind::Item:
            closeNearest({"li", "dd", "dt"}, {"ul", "ol", "menu", "dl"});
            closeNearest({"p"});
            break;
        case TagKind::Cell:
            if (!popAbove({"tr", "tbody", "thead", "tfoot", "table"})) return true;  // the parser ignores it
            // The parser opens the row, and the table's body, a cell needs.
            if (open_.back().name == "table") implied("tbody");
            if (open_.back().name != "tr") implied("tr");
            break;
        case TagKind::Row:
            if (!popAbove({"tbody", "thead", "tfoot", "table"})) return true;
            if (open_.back().name == "table") implied("tbody");
            break;
        case TagKind::Section:
            if (!popAbove({"table"})) return true;
            break;
        case TagKind::Option:
            if (!open_.empty() && open_.back().name == "option") popTo(open_.size() - 1);
            if (name == "optgroup" && !open_.empty() && open_.back().name == "optgroup" && within("select")) {
                popTo(open_.size() - 1);
            }
            reopenFormatting();
            break;
        case TagKind::Ruby:
            if (within("ruby")) popAbove({"ruby"});
            break;
        case TagKind::Formatting:
            // A link inside a link, a <nobr> inside another, closes the outer one.
            if (name == "a" || name == "nobr") endFormatting(name, false);
            reopenFormatting();
            break;
        case TagKind::Other:
            if (closesParagraph(name)) {
                closeNearest({"p"});
            } else {
                reopenFormatting();
            }
            break;
    }
    if (kind != TagKind::Formatting) {
        if (depth() >= kWebNestingLimit) {
            ++dropped_[name];
            return false;
        }
        push(name, formatting_.size(), 0);
        return true;
    }
    const std::string text = lowerCase(tag);
    const std::size_t floor = marker();
    if (std::count_if(formatting_.begin() + std::ptrdiff_t(floor), formatting_.end(),
                      [&](const Formatting& f) { return f.tag == text; }) >= 3) {
        formatting_.erase(std::find_if(formatting_.begin() + std::ptrdiff_t(floor), formatting_.end(),
                                       [&](const Formatting& f) { return f.tag == text; }));
    }
    if (depth() >= kWebNestingLimit || formatting_.size() >= kOpenFormattingLimit) {
        ++dropped_[name];
        return false;
    }
    const std::uint64_t id = ++lastId_;
    push(name, formatting_.size(), id);
    formatting_.push_back({text, name, id, true});
    return true;
}

bool NestingModel::end(const std::string& name) {
    if (auto it = dropped_.find(name); it != dropped_.end() && it->second > 0) {
        --it->second;
        return false;
    }
    if (kindOfTag(name) == TagKind::Formatting) {
        endFormatting(name, true);
    } else {
        closeNearest({name});
    }
    return true;
}

void NestingModel::push(const std::string& name, std::size_t formattingBefore, std::uint64_t formatting) {
    ++counts_[name];
    ++made_;
    open_.push_back({name, formattingBefore, formatting,
                     kindOfTag(name) == TagKind::Cell || name == "caption", scopeBoundary(name)});
    deepest_ = std::max(deepest_, depth());
}

std::size_t NestingModel::depth() const {
    const std::size_t closed = std::size_t(
        std::count_if(formatting_.begin(), formatting_.end(), [](const Formatting& f) { return !f.open; }));
    return open_.size() + closed;
}

std::size_t NestingModel::marker() const {
    if (!anyOpen({"td", "th", "caption"})) return 0;
    for (std::size_t i = open_.size(); i-- > 0;) {
        if (open_[i].marker) return std::min(open_[i].formattingBefore, formatting_.size());
    }
    return 0;
}

bool NestingModel::anyOpen(std::initializer_list<std::string_view> names) const {
    return std::any_of(names.begin(), names.end(), [this](std::string_view name) {
        const auto it = counts_.find(std::string(name));
        return it != counts_.end() && it->second > 0;
    });
}

bool NestingModel::within(std::string_view name) const {
    if (!anyOpen({name})) return false;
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
        push(f.name, i, f.id);
    }
}

void NestingModel::popTo(std::size_t size) {
    while (open_.size() > size) {
        // A closing cell takes the formatting opened in it along.
        const Open& top = open_.back();
        if (top.formatting) closedFormatting(top.formatting);
        if (top.marker || top.name == "table") {
            formatting_.resize(std::min(formatting_.size(), top.formattingBefore));
        }
        forget(top);
        open_.pop_back();
    }
}

void NestingModel::closeNearest(std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> stops) {
    if (!anyOpen(names)) return;
    for (std::size_t i = open_.size(); i-- > 0;) {
        const std::string& n = open_[i].name;
        if (oneOf(n, names)) {
            popTo(i);
            return;
        }
        if (open_[i].boundary || oneOf(n, stops)) return;
    }
}

bool NestingModel::popAbove(std::initializer_list<std::string_view> names) {
    if (!anyOpen(names)) return false;
    for (std::size_t i = open_.size(); i-- > 0;) {
        if (oneOf(open_[i].name, names)) {
            popTo(i + 1);
            return true;
        }
    }
    return false;
}

void NestingModel::endFormatting(const std::string& name, bool endTag) {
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
            if (open_[at].boundary) return;  // not in scope: the parser ignores the end tag
        }
    }
    formatting_.erase(formatting_.begin() + std::ptrdiff_t(k));
    if (!f.open || at == std::size_t(-1)) return;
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
