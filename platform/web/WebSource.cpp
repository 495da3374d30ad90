#include "web/WebSource.h"

#include <gumbo.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "ui/TextView.h"

namespace ui {

namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- Nesting that no real page reaches ------------------------------------

// How many formatting elements (<b>, <font>, …) may stay open, before
// further start tags of them are dropped; the page's whole nesting is held
// to kWebNestingLimit.
constexpr std::size_t kOpenFormattingLimit = 8;
// Attributes of one tag beyond this many are dropped.
constexpr std::size_t kMostAttributes = 64;

enum class TagKind { Void, Text, Formatting, Section, Row, Cell, Item, Paragraph, Option, Ruby, Ignored, Other };

// What the nesting model needs to know of a tag, looked up once for each tag
// of the page: a page of a million tags asks a million times.
struct TagFacts {
    TagKind kind = TagKind::Other;
    bool closesParagraph = false;  // its start closes an open paragraph
    bool scopeBoundary = false;    // an end tag looks for its element no further down
    bool inlineElement = false;
};

const TagFacts& factsOf(std::string_view name) {
    static const std::unordered_map<std::string_view, TagFacts> facts = [] {
        std::unordered_map<std::string_view, TagFacts> made;
        const auto kind = [&](TagKind k, std::initializer_list<std::string_view> names) {
            for (const auto n : names) made[n].kind = k;
        };
        kind(TagKind::Void, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                             "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame"});
        kind(TagKind::Text, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                             "plaintext"});
        kind(TagKind::Formatting,
             {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
        kind(TagKind::Section, {"tbody", "thead", "tfoot", "caption", "colgroup"});
        kind(TagKind::Row, {"tr"});
        kind(TagKind::Cell, {"td", "th"});
        kind(TagKind::Item, {"li", "dd", "dt"});
        kind(TagKind::Paragraph, {"p"});
        kind(TagKind::Option, {"option", "optgroup"});
        kind(TagKind::Ruby, {"rb", "rp", "rt", "rtc"});
        kind(TagKind::Ignored, {"html", "head", "body"});
        for (const auto n : {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
                             "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
                             "h6", "header", "hgroup", "hr", "main", "menu", "nav", "ol", "pre", "section",
                             "summary", "table", "ul"}) {
            made[n].closesParagraph = true;
        }
        for (const auto n : {"table", "td", "th", "caption", "template", "applet", "object", "marquee", "button"}) {
            made[n].scopeBoundary = true;
        }
        for (const auto n : {"a", "abbr", "acronym", "b", "bdi", "bdo", "big", "cite", "code", "data", "dfn", "em",
                             "font", "i", "kbd", "label", "mark", "nobr", "q", "s", "samp", "small", "span",
                             "strike", "strong", "sub", "sup", "time", "tt", "u", "var"}) {
            made[n].inlineElement = true;
        }
        return made;
    }();
    static const TagFacts none;
    const auto it = facts.find(name);
    return it == facts.end() ? none : it->second;
}

TagKind kindOfTag(std::string_view name) { return factsOf(name).kind; }

bool closesParagraph(std::string_view name) { return factsOf(name).closesParagraph; }

bool scopeBoundary(std::string_view name) { return factsOf(name).scopeBoundary; }

bool inlineElement(std::string_view name) { return factsOf(name).inlineElement; }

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
class NestingModel {
public:
    // Whether the start tag (its name and its whole text) is taken (false: drop it).
    bool start(const std::string& name, std::string_view tag) {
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

    // Text between tags: the parser opens again the formatting elements a block closed.
    void text() { reopenFormatting(); }

    // The deepest the parser may have nested the page so far.
    std::size_t deepest() const { return deepest_; }

    // Whether a formatting element (<b>, <font>, …) is open, or would be
    // opened again around text that follows a block that closed it.
    bool formattingOpen() const { return !formatting_.empty(); }

    // Whether the end tag is taken (false: it closes a start tag that was dropped).
    bool end(const std::string& name) {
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

private:
    struct Open {
        std::string name;
        std::size_t formattingBefore;  // how many formatting elements were in the list when it opened
        std::uint64_t formatting;      // a formatting element: its id (0: not one)
        bool marker;    // a cell or a caption: the formatting opened in it ends with it
        bool boundary;  // what closes nothing beyond it
    };

    void push(const std::string& name, std::size_t formattingBefore, std::uint64_t formatting) {
        ++counts_[name];
        open_.push_back({name, formattingBefore, formatting,
                         kindOfTag(name) == TagKind::Cell || name == "caption", scopeBoundary(name)});
        deepest_ = std::max(deepest_, depth());
    }
    struct Formatting {
        std::string tag;  // its start tag, as written (lower case)
        std::string name;
        std::uint64_t id;
        bool open;  // on the open elements
    };

    // How deep the parser may nest the page now: what is open, and what it
    // would open again.
    std::size_t depth() const {
        const std::size_t closed = std::size_t(
            std::count_if(formatting_.begin(), formatting_.end(), [](const Formatting& f) { return !f.open; }));
        return open_.size() + closed;
    }

    // Where the formatting elements of the innermost open cell begin in their list.
    std::size_t marker() const {
        if (!anyOpen({"td", "th", "caption"})) return 0;
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (open_[i].marker) return std::min(open_[i].formattingBefore, formatting_.size());
        }
        return 0;
    }

    // Whether any element of the names is open (a walk down the open
    // elements for one that is not would take the whole depth at every tag).
    bool anyOpen(std::initializer_list<std::string_view> names) const {
        return std::any_of(names.begin(), names.end(), [this](std::string_view name) {
            const auto it = counts_.find(std::string(name));
            return it != counts_.end() && it->second > 0;
        });
    }
    void forget(const Open& o) { --counts_[o.name]; }

    bool within(std::string_view name) const {
        if (!anyOpen({name})) return false;
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (open_[i].name == name) return true;
            if (open_[i].boundary) return false;
        }
        return false;
    }

    // An element the parser opens of itself (pushed even past the limit: the
    // depth counts it before the next start tag is taken).
    void implied(const char* name) { push(name, formatting_.size(), 0); }

    void closedFormatting(std::uint64_t id) {
        for (auto& f : formatting_) {
            if (f.id == id) f.open = false;
        }
    }

    void reopenFormatting() {
        if (std::all_of(formatting_.begin(), formatting_.end(), [](const Formatting& f) { return f.open; })) return;
        for (std::size_t i = marker(); i < formatting_.size(); ++i) {
            Formatting& f = formatting_[i];
            if (f.open) continue;
            f.open = true;
            push(f.name, i, f.id);
        }
    }

    void popTo(std::size_t size) {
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
    // Closes the nearest open element of the names (with all above it),
    // unless a scope boundary or one of the stops stands between.
    void closeNearest(std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> stops = {}) {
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
    // Pops what stands above the nearest of the names; false when none is open.
    bool popAbove(std::initializer_list<std::string_view> names) {
        if (!anyOpen(names)) return false;
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (oneOf(open_[i].name, names)) {
                popTo(i + 1);
                return true;
            }
        }
        return false;
    }
    // The end of a formatting element: it leaves the list; on the open
    // elements, what is inline above it closes with it, and when a block
    // stands above it, only it goes (the parser moves the block out of it).
    // An end tag of one that is not in the list closes it as any other.
    void endFormatting(const std::string& name, bool endTag) {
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

    std::vector<Open> open_;
    std::unordered_map<std::string, std::size_t> counts_;  // of the open elements, by name
    std::vector<Formatting> formatting_;  // the parser's list of them, oldest first
    std::uint64_t lastId_ = 0;
    std::unordered_map<std::string, int> dropped_;
    std::size_t deepest_ = 0;
};

// Where the tag starting at html[at] ('<') ends (after its '>'; quoted
// attribute values may hold '>'), and where its attributes beyond
// kMostAttributes start (npos when it has no more).
struct TagSpan {
    std::size_t end;
    std::size_t tooMany = std::string_view::npos;
};

TagSpan tagSpan(std::string_view html, std::size_t at) {
    std::size_t i = at + 1;
    while (i < html.size() && !blank(html[i]) && html[i] != '/' && html[i] != '>') ++i;
    TagSpan span{html.size()};
    std::size_t attributes = 0;
    bool inName = false;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '>') {
            span.end = i + 1;
            return span;
        }
        if (c == '=') {
            inName = false;
            ++i;
            while (i < html.size() && blank(html[i])) ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const std::size_t close = html.find(html[i], i + 1);
                if (close == std::string_view::npos) return span;
                i = close + 1;
            } else {
                while (i < html.size() && !blank(html[i]) && html[i] != '>') ++i;
            }
            continue;
        }
        if (blank(c) || c == '/') {
            inName = false;
        } else if (!inName) {
            inName = true;
            if (++attributes > kMostAttributes && span.tooMany == std::string_view::npos) span.tooMany = i;
        }
        ++i;
    }
    return span;
}

std::string tagName(std::string_view html, std::size_t from) {
    std::size_t end = from;
    while (end < html.size() && !blank(html[end]) && html[end] != '/' && html[end] != '>') ++end;
    return lowerCase(html.substr(from, end - from));
}

// Where the text of a raw-text element (a script, a style) that starts at
// `from` ends: at its own end tag, or at the end of the page.
std::size_t rawTextEnd(std::string_view html, std::size_t from, const std::string& name) {
    for (std::size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
        if (html.size() - at - 2 < name.size()) break;
        if (lowerCase(html.substr(at + 2, name.size())) != name) continue;
        const std::size_t after = at + 2 + name.size();
        if (after == html.size() || blank(html[after]) || html[after] == '/' || html[after] == '>') return at;
    }
    return html.size();
}

// Elements that, at the start of a part, would be read into its head: no
// part starts with their tags.
bool headPart(std::string_view name) {
    return oneOf(name, {"html", "head", "body", "title", "meta", "link", "style", "script", "base", "noscript",
                        "template"});
}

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
    std::string next() {
        std::string part;
        std::optional<std::size_t> cut;
        // A kept tag starts at `at`: a cut there when one is due.
        const auto tagAt = [&](std::size_t at, bool formattingBefore) {
            const std::size_t where = at - dropped_;
            if (!inBody_ || where < nextCut_ || (formattingBefore && where < nextCut_ + kWebPartBytes)) return;
            cut = at;
            nextCut_ = where + kWebPartBytes;
        };
        const std::string_view html = html_;
        std::size_t& i = at_;
        while (!cut && (i = html.find('<', i)) != std::string_view::npos) {
            // A part that took this much of the page ends, even when most of it was dropped.
            if (inBody_ && i - copied_ >= kLongestPart) {
                cut = i;
                nextCut_ = i - dropped_ + kWebPartBytes;
                break;
            }
            if (i > textFrom_) model_.text();
            const std::size_t dropsBefore = drops_.size();
            if (html.compare(i, 4, "<!--") == 0) {
                const std::size_t close = html.find("-->", i + 4);
                i = close == std::string_view::npos ? html.size() : close + 3;
            } else if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
                const std::size_t close = html.find('>', i);
                i = close == std::string_view::npos ? html.size() : close + 1;
            } else if (i + 2 < html.size() && html[i + 1] == '/' && letter(html[i + 2])) {
                const std::size_t end = tagSpan(html, i).end;
                const std::string name = tagName(html, i + 2);
                const bool formattingBefore = model_.formattingOpen();
                if (!model_.end(name)) {
                    drops_.push_back({i, end});
                } else if (!headPart(name) && kindOfTag(name) != TagKind::Text) {
                    tagAt(i, formattingBefore);
                }
                i = end;
            } else if (i + 1 < html.size() && letter(html[i + 1])) {
                const TagSpan span = tagSpan(html, i);
                const std::size_t end = span.end;
                const std::string name = tagName(html, i + 1);
                const bool formattingBefore = model_.formattingOpen();
                if (!model_.start(name, html.substr(i, end - i))) {
                    drops_.push_back({i, end});
                } else {
                    if (!headPart(name)) {
                        tagAt(i, formattingBefore);
                        inBody_ = true;
                    }
                    if (span.tooMany != std::string_view::npos) {
                        // The parser would compare each attribute with every one before it.
                        drops_.push_back({span.tooMany, html[end - 1] == '>' ? end - 1 : end});
                    }
                }
                i = end;
                if (kindOfTag(name) == TagKind::Text) i = name == "plaintext" ? html.size() : rawTextEnd(html, i, name);
            } else {
                ++i;
                continue;  // a "<" that opens nothing: text
            }
            // The tag is done with: its drops count from here on.
            for (std::size_t k = dropsBefore; k < drops_.size(); ++k) dropped_ += drops_[k].second - drops_[k].first;
            textFrom_ = i;
        }
        if (cut) {
            emitTo(part, *cut);
        } else {
            emitTo(part, html.size());
            finished_ = true;
        }
        return part;
    }

private:
    // The page up to `to` (from where the last part ended) without what was dropped.
    void emitTo(std::string& out, std::size_t to) {
        while (applied_ < drops_.size() && drops_[applied_].first < to) {
            out.append(html_.substr(copied_, drops_[applied_].first - copied_));
            copied_ = drops_[applied_].second;
            ++applied_;
        }
        if (applied_ == drops_.size()) {
            drops_.clear();
            applied_ = 0;
        }
        out.append(html_.substr(copied_, to - copied_));
        copied_ = to;
    }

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

// ---- Writing the pieces ----------------------------------------------------

constexpr std::size_t kLongestAttribute = 4096;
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
// An ordered list starts within this of zero (its items count on from there,
// and the engine counts in ints).
constexpr long kFarthestListStart = 1'000'000;
// Lengths the engine takes from attributes (a picture's or a table's width,
// a table's border, …): at most this many pixels, never less than none.
constexpr double kLongestAttributeLength = 10000;
// <font size>: 1 to 7, or a step of at most 7 up or down from 3.
constexpr long kLargestFontStep = 7;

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

bool validName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

// Where a text may be cut so that its first part takes at most `most`
// bytes: after the last white space within the last 256 bytes of that
// part, else before a character; never 0 (a text is always shortened).
std::size_t breakWithin(std::string_view text, std::size_t most) {
    if (most >= text.size()) return text.size();
    const std::size_t from = most > 256 ? most - 256 : 0;
    for (std::size_t i = most; i > from; --i) {
        if (blank(text[i - 1])) return i;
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

class PieceWriter {
public:
    PieceWriter() = default;

    using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

    void openElement(std::string name, const Attributes& attributes) {
        Open e;
        e.name = std::move(name);
        long columns = 0, rows = 0;  // the spans it gives (0: none)
        for (const auto& [rawName, value] : attributes) {
            const std::string n = lowerCase(rawName);
            if (!validName(n) || value.size() > kLongestAttribute) continue;
            if (n == "style") {
                e.style = value;
            } else if (n == "start" && e.name == "ol") {
                e.listStart = int(std::clamp(leadingInteger(value), -kFarthestListStart, kFarthestListStart));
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
        if (!open_.empty() && open_.back().name == "ol" && e.name == "li") ++open_.back().itemsBegun;
        open_.push_back(std::move(e));
        if (piece_.empty()) {
            begin();
        } else {
            writeStart(open_.back(), false);
        }
    }

    void closeElement() {
        if (open_.empty()) return;
        if (kindOfTag(open_.back().name) != TagKind::Void) piece_ += "</" + open_.back().name + ">";
        open_.pop_back();
    }

    // Whether nothing is written yet.
    bool empty() const { return piece_.empty() && finished_ == 0; }

    // The pieces finished since the last call.
    std::vector<std::string> takePieces() { return std::exchange(pieces_, {}); }

    // Before each child of the innermost open element but its first.
    void betweenChildren() {
        if (open_.empty() || written() == 0) return;
        const bool blockBoundary = !inlineElement(open_.back().name);
        if ((blockBoundary && written() >= kWebPieceBytes) || written() >= 2 * kWebPieceBytes) cut();
    }

    void text(std::string_view text) {
        while (written() + text.size() > 2 * kWebPieceBytes) {
            if (written() >= kWebPieceBytes) {
                cut();
                continue;
            }
            const std::size_t at = breakWithin(text, kWebPieceBytes - written());
            appendEscaped(piece_, text.substr(0, at), false);
            text.remove_prefix(at);
            cut();
        }
        appendEscaped(piece_, text, false);
    }

    // The end of a part of the page: when the part finished no piece (a
    // part of little but dropped tags), what is written so far ends one, so
    // that the part's text shows as soon as the part is read.
    void endPart() {
        if (finished_ == finishedBeforePart_ && !piece_.empty() && written() > 0) cut();
        finishedBeforePart_ = finished_;
    }

    void finish() {
        if (piece_.empty()) return;
        while (!open_.empty()) closeElement();
        piece_ += "</html>";
        pieces_.push_back(std::move(piece_));
        ++finished_;
        piece_.clear();
    }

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

    static void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value, true);
        out += '"';
    }

    void begin() {
        piece_ = "<html>";
        rowSpanningLeft_ = kMostRowSpanningColumns;
        for (auto& e : open_) e.spannedColumns = 0;
        const bool continued = finished_ > 0;
        for (auto& e : open_) writeStart(e, continued);
        contentStart_ = piece_.size();
    }

    void writeStart(Open& e, bool continued) {
        piece_ += "<" + e.name + e.attributes;
        if (e.name == "ol" && (e.listStart != 1 || continued)) {
            // The next item keeps its number; an item cut in two counts once.
            const bool inItem = &e != &open_.back() && (&e + 1)->name == "li";
            const int first = e.listStart + (continued ? e.itemsBegun - (inItem ? 1 : 0) : 0);
            piece_ += " start=\"" + std::to_string(first) + "\"";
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

    void cut() {
        // Innermost first, so the places of the outer ones stay where they were.
        for (std::size_t i = open_.size(); i-- > 0;) {
            const std::size_t at = open_[i].styleEnd;
            piece_.insert(at, piece_[at - 1] == '"' ? kCutStyle + 1 : kCutStyle);
        }
        for (std::size_t i = open_.size(); i-- > 0;) piece_ += "</" + open_[i].name + ">";
        piece_ += "</html>";
        pieces_.push_back(std::move(piece_));
        ++finished_;
        begin();
    }

    std::vector<std::string> pieces_;
    std::size_t finished_ = 0;  // pieces, taken or not
    std::size_t finishedBeforePart_ = 0;
    std::string piece_;
    std::size_t contentStart_ = 0;
    std::vector<Open> open_;
    long rowSpanningLeft_ = kMostRowSpanningColumns;  // in this piece
};

PieceWriter::Attributes attributesOf(const GumboElement& element) {
    PieceWriter::Attributes out;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        out.emplace_back(a->name ? a->name : "", a->value ? a->value : "");
    }
    return out;
}

std::string elementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    std::string name = lowerCase(std::string_view(original.data ? original.data : "", original.length));
    return validName(name) && letter(name[0]) ? name : "span";
}

// Elements that show nothing here: scripts, objects and frames that are not
// loaded, the head's parts, form fields that cannot be used.
bool leftOut(const GumboElement& element, const std::string& name) {
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return true;
    return oneOf(name, {"head", "script", "style", "template", "iframe", "object", "embed", "applet", "canvas",
                        "video", "audio", "noembed", "noframes", "frameset", "frame", "title", "meta", "link",
                        "base", "input", "select", "datalist", "option", "optgroup", "math", "svg"});
}

const char* attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
    return a ? a->value : nullptr;
}

// The page's style sheets and base address, wherever they stand.
void collectHeadParts(const GumboNode* root, WebSource& out) {
    std::vector<const GumboNode*> todo{root};
    while (!todo.empty()) {
        const GumboNode* node = todo.back();
        todo.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboElement& e = node->v.element;
        if (e.tag == GUMBO_TAG_STYLE && e.tag_namespace == GUMBO_NAMESPACE_HTML) {
            for (unsigned i = 0; i < e.children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(e.children.data[i]);
                if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE) continue;
                const std::size_t room = out.styles.size() < kStyleBytes ? kStyleBytes - out.styles.size() : 0;
                out.styles.append(child->v.text.text, std::min(room, std::strlen(child->v.text.text)));
                out.styles += "\n";
            }
            continue;
        }
        if (e.tag == GUMBO_TAG_BASE && out.baseHref.empty()) {
            if (const char* href = attribute(e, "href")) out.baseHref = href;
        }
        if (e.tag == GUMBO_TAG_SCRIPT || e.tag == GUMBO_TAG_TEMPLATE) continue;
        for (unsigned i = e.children.length; i-- > 0;) todo.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
}

// Text with the web addresses and telephone numbers written in it made
// links, which open as the page's own links do (a number as written).
void writeLinkedText(PieceWriter& writer, const std::string& text) {
    std::size_t at = 0;
    for (const auto& link : TextView::detectLinks(text, DataDetectorAll)) {
        writer.text(std::string_view(text).substr(at, link.begin - at));
        const std::string written = text.substr(link.begin, link.end - link.begin);
        writer.openElement("a", {{"href", link.url.rfind("tel:", 0) == 0 ? "tel://" + written : written}});
        writer.text(written);
        writer.closeElement();
        at = link.end;
    }
    writer.text(std::string_view(text).substr(at));
}

// The elements open at the end of a part, outermost first: along the last
// children from the body, those that no end tag closed.
std::vector<const GumboNode*> openAtEnd(const GumboNode* body) {
    std::vector<const GumboNode*> out;
    const GumboNode* node = body;
    while (node->v.element.children.length > 0) {
        const GumboVector& children = node->v.element.children;
        const auto* last = static_cast<const GumboNode*>(children.data[children.length - 1]);
        if (last->type != GUMBO_NODE_ELEMENT && last->type != GUMBO_NODE_TEMPLATE) break;
        const GumboElement& e = last->v.element;
        if (e.original_end_tag.length > 0 || kindOfTag(elementName(e)) == TagKind::Void) break;
        out.push_back(last);
        node = last;
    }
    return out;
}

// Writes the body of one part of a page: `carried` names the elements the
// part before left open (the writer holds them open; the part's text opens
// them again first), `last` says whether the page ends with it. Returns the
// names of the elements left open at the end of a part that is not the last.
std::vector<std::string> writeBody(const GumboNode* body, PieceWriter& writer, const std::vector<std::string>& carried,
                                   bool last) {
    struct Frame {
        const GumboNode* node;
        unsigned next;
        bool written;
        bool link;
        bool leftOpen;  // open at the end of a part that is not the last: not closed here
        bool elementSeen = false;  // among its children
    };
    const std::vector<const GumboNode*> open = last ? std::vector<const GumboNode*>() : openAtEnd(body);
    int links = 0;  // open links around what is written
    std::vector<Frame> frames;
    const bool first = carried.empty() && writer.empty();
    if (first) writer.openElement("body", attributesOf(body->v.element));
    frames.push_back({body, 0, true, false, !last});
    int depth = 0;  // of the open elements written below the body
    std::size_t reopened = 0;  // of the carried elements, met again in this part
    while (!frames.empty()) {
        Frame& f = frames.back();
        const GumboVector& children = f.node->v.element.children;
        if (f.next >= children.length) {
            if (f.written) {
                if (!f.leftOpen) writer.closeElement();
                --depth;
            }
            if (f.link) --links;
            frames.pop_back();
            continue;
        }
        if (f.next > 0) writer.betweenChildren();
        const auto* child = static_cast<const GumboNode*>(children.data[f.next++]);
        switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                if (links > 0) {
                    writer.text(child->v.text.text);
                } else {
                    writeLinkedText(writer, child->v.text.text);
                }
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement& e = child->v.element;
                std::string name = elementName(e);
                // The first elements of a part along its first children are
                // those carried over, already open.
                const bool again = reopened < carried.size() && reopened + 1 == frames.size() && !f.elementSeen &&
                                   name == carried[reopened];
                if (again) ++reopened;
                f.elementSeen = true;
                // Those left open are the last children down from the body.
                const bool leftOpen = frames.size() <= open.size() && open[frames.size() - 1] == child;
                if (leftOut(e, name)) break;
                // Text that is markup elsewhere is shown as written here.
                if (name == "xmp" || name == "plaintext" || name == "listing") name = "pre";
                const bool write = depth < kWebPieceDepth;
                const bool link = name == "a";
                if (write) {
                    if (!again) writer.openElement(std::move(name), attributesOf(e));
                    ++depth;
                }
                if (link) ++links;
                frames.push_back({child, 0, write, link, leftOpen});
                break;
            }
            default:
                break;
        }
    }
    std::vector<std::string> out;
    for (const GumboNode* node : open) out.push_back(elementName(node->v.element));
    return out;
}

// What the parser is given before a part of a page after its first, for it
// to read the part as it read the first: the same kind of document type.
std::string doctypeLike(const GumboNode* document) {
    switch (document->v.document.doc_type_quirks_mode) {
        case GUMBO_DOCTYPE_NO_QUIRKS:
            return "<!DOCTYPE html>";
        case GUMBO_DOCTYPE_LIMITED_QUIRKS:
            return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                   "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
        case GUMBO_DOCTYPE_QUIRKS:
            break;
    }
    return {};
}

}  // namespace

std::string webTextAsUtf8(const std::string& bytes, const std::string& encoding) {
    const std::string name = lowerCase(encoding);
    if (name.empty() || name == "utf-8" || name == "utf8") return bytes;
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    // Converted a piece at a time: a long page needs no buffer of its size.
    std::vector<char> buffer(std::min<std::size_t>(4 * bytes.size() + 16, 64 * 1024));
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        out += "\xEF\xBF\xBD";
        if (errno == EINVAL) break;  // cut off at the end
        ++in;                         // EILSEQ: skip the byte that opens nothing
        --inLeft;
    }
    iconv_close(cd);
    return out;
}

namespace {

// The parser's memory for one part, let go all at once: the parser's own
// release walks its tree recursively, a call for every level the page nests.
class ParserMemory {
public:
    ParserMemory() = default;
    ParserMemory(const ParserMemory&) = delete;
    ParserMemory& operator=(const ParserMemory&) = delete;
    ~ParserMemory() {
        while (first_) std::free(std::exchange(first_, first_->next));
    }

    void use(GumboOptions& options) {
        options.allocator = &allocate;
        options.deallocator = &release;
        options.userdata = this;
    }

private:
    // Before each block given out, which stays aligned as malloc's.
    struct alignas(std::max_align_t) Header {
        Header* previous;
        Header* next;
    };

    static void* allocate(void* self, std::size_t size) {
        auto* memory = static_cast<ParserMemory*>(self);
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (!header) std::abort();  // as the parser does when malloc fails
        header->previous = nullptr;
        header->next = memory->first_;
        if (memory->first_) memory->first_->previous = header;
        memory->first_ = header;
        return header + 1;
    }

    static void release(void* self, void* block) {
        if (!block) return;
        auto* memory = static_cast<ParserMemory*>(self);
        Header* header = static_cast<Header*>(block) - 1;
        if (header->previous) {
            header->previous->next = header->next;
        } else {
            memory->first_ = header->next;
        }
        if (header->next) header->next->previous = header->previous;
        std::free(header);
    }

    Header* first_ = nullptr;
};

}  // namespace

struct WebHtmlPreparer::State {
    explicit State(std::string text) : html(std::move(text)), cutter(html) {}

    std::string html;
    PageCutter cutter;
    PieceWriter writer;
    // The styles and base address named so far.
    WebSource named;
    // The elements the part before left open, outermost first.
    std::vector<std::string> carried;
    std::string doctype;
    std::string parsed;
    bool first = true;
    bool finished = false;
};

WebHtmlPreparer::WebHtmlPreparer(std::string html) : state_(std::make_unique<State>(std::move(html))) {}

WebHtmlPreparer::~WebHtmlPreparer() = default;

bool WebHtmlPreparer::finished() const { return state_->finished; }

const std::string& WebHtmlPreparer::parsed() const { return state_->parsed; }

WebSource WebHtmlPreparer::nextPart() {
    State& s = *state_;
    WebSource out;
    if (s.finished) return out;
    // A part after the first is given the start tags of the elements the
    // part before left open (their names: the writer has their attributes),
    // so that no more than one part's tree is held; the writer goes on
    // inside those elements.
    std::string part = s.cutter.next();
    const bool last = s.cutter.finished();
    if (s.first) {
        s.parsed = std::move(part);
    } else {
        s.parsed = s.doctype;
        for (const auto& name : s.carried) s.parsed += "<" + name + ">";
        s.parsed += part;
    }
    GumboOptions options = kGumboDefaultOptions;
    // Errors are not wanted, and recording each would cost time and memory.
    options.max_errors = 0;
    ParserMemory memory;
    memory.use(options);
    const GumboOutput* parsed = gumbo_parse_with_options(&options, s.parsed.data(), s.parsed.size());
    if (parsed) {
        if (s.first) s.doctype = doctypeLike(parsed->document);
        collectHeadParts(parsed->root, s.named);
        const GumboNode* body = nullptr;
        const GumboVector& top = parsed->root->v.element.children;
        for (unsigned i = 0; i < top.length && !body; ++i) {
            const auto* node = static_cast<const GumboNode*>(top.data[i]);
            if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY) body = node;
        }
        if (body) s.carried = writeBody(body, s.writer, s.carried, last);
        // What is opened again is no deeper than what the parser may nest.
        if (s.carried.size() > kWebNestingLimit) s.carried.resize(kWebNestingLimit);
    }
    s.first = false;
    if (last || !parsed) {
        s.writer.finish();
        s.finished = true;
    } else {
        s.writer.endPart();
    }
    out.pieces = s.writer.takePieces();
    out.styles = s.named.styles;
    out.baseHref = s.named.baseHref;
    return out;
}

std::size_t webNestingDepth(std::string_view html) {
    PageCutter cutter(html);
    while (!cutter.finished()) cutter.next();
    return cutter.deepestNesting();
}

WebSource prepareWebHtml(const std::string& html) {
    WebSource out;
    WebHtmlPreparer preparer(html);
    while (!preparer.finished()) {
        WebSource part = preparer.nextPart();
        out.pieces.insert(out.pieces.end(), std::make_move_iterator(part.pieces.begin()),
                          std::make_move_iterator(part.pieces.end()));
        out.styles = std::move(part.styles);
        out.baseHref = std::move(part.baseHref);
    }
    return out;
}

WebSource prepareWebPlainText(const std::string& text, const std::string& bodyStyle, bool links) {
    WebSource out;
    PieceWriter writer;
    writer.openElement("body", {{"style", bodyStyle}});
    writer.openElement("div", {{"style", "white-space:pre-wrap"}});
    if (links) {
        writeLinkedText(writer, text);
    } else {
        writer.text(text);
    }
    writer.finish();
    out.pieces = writer.takePieces();
    return out;
}

// ---- Style sheets ------------------------------------------------------------

namespace {

constexpr std::size_t kLongestSelector = 1024;
constexpr int kMostCompounds = 16;
constexpr int kMostSimpleSelectors = 32;
constexpr int kDeepestParentheses = 2;
constexpr std::size_t kMostSelectors = 4096;
constexpr std::size_t kLongestDeclaration = 2048;
constexpr std::size_t kLongestContent = 64;
constexpr std::size_t kLongestBlock = 8192;
constexpr std::size_t kMostBlockCopies = 1 << 20;
constexpr std::size_t kLongestMediaQuery = 1024;
constexpr int kDeepestMedia = 4;

bool cssBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f'; }

std::string_view trimmedCss(std::string_view s) {
    while (!s.empty() && cssBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && cssBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The text with its comments taken out, as the engine takes them out
// (within strings too; one left open runs to the end).
std::string withoutCssComments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("/*", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::size_t close = text.find("*/", open + 2);
        if (close == std::string_view::npos) break;
        at = close + 2;
    }
    return out;
}

// A character of a string that `quote` opened: its closing quote ends it,
// and a backslash takes the character after it along (i moves past that one).
void stepInCssString(std::string_view text, std::size_t& i, char& quote) {
    if (text[i] == '\\') {
        ++i;
    } else if (text[i] == quote) {
        quote = 0;
    }
}

// The parts of a text between the separators that stand outside quotes,
// parentheses and brackets.
std::vector<std::string_view> splitCss(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    int nesting = 0;
    char quote = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            stepInCssString(text, i, quote);
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++nesting;
        } else if ((c == ')' || c == ']') && nesting > 0) {
            --nesting;
        } else if (c == separator && nesting == 0) {
            out.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    out.push_back(text.substr(from));
    return out;
}

// Whether the engine can match a selector (one of a rule's list) at a
// bounded cost: see boundedStyleSheet.
bool boundedSelector(std::string_view selector) {
    if (selector.empty() || selector.size() > kLongestSelector) return false;
    if (selector.find_first_of(",{};@") != std::string_view::npos) return false;
    int parentheses = 0, deepest = 0, brackets = 0, compounds = 0, simple = 0;
    bool inCompound = false;
    char quote = 0;
    for (std::size_t i = 0; i < selector.size(); ++i) {
        const char c = selector[i];
        if (quote) {
            stepInCssString(selector, i, quote);
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            deepest = std::max(deepest, ++parentheses);
        } else if (c == ')') {
            parentheses = std::max(0, parentheses - 1);
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            brackets = std::max(0, brackets - 1);
        }
        if (parentheses == 0 && brackets == 0 && (cssBlank(c) || c == '>' || c == '+' || c == '~')) {
            inCompound = false;
            continue;
        }
        if (c == '.' || c == '#' || c == '[' || c == ':') ++simple;
        if (!inCompound) {
            inCompound = true;
            ++compounds;
        }
    }
    return compounds <= kMostCompounds && simple <= kMostSimpleSelectors && deepest <= kDeepestParentheses;
}

// A rule's declarations without those the engine would pay too much for.
std::string boundedDeclarations(std::string_view block) {
    std::string out;
    for (std::string_view declaration : splitCss(block, ';')) {
        declaration = trimmedCss(declaration);
        if (declaration.empty() || declaration.size() > kLongestDeclaration) continue;
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lowerCase(trimmedCss(declaration.substr(0, colon)));
        if (name == "content" && trimmedCss(declaration.substr(colon + 1)).size() > kLongestContent) continue;
        if (out.size() + declaration.size() + 1 > kLongestBlock) break;
        out += declaration;
        out += ';';
    }
    return out;
}

class SheetFilter {
public:
    std::string run(std::string_view sheet) {
        const std::string text = withoutCssComments(sheet);
        rules(text, 0);
        return std::move(out_);
    }

private:
    // The rules of a text, read as the engine reads them: a rule's block
    // ends at the first "}", an at-rule's at its matching one.
    void rules(std::string_view text, int depth) {
        std::size_t at = 0;
        while (true) {
            while (at < text.size() && cssBlank(text[at])) ++at;
            if (at >= text.size()) return;
            if (text[at] == '@') {
                const std::size_t open = text.find_first_of("{;", at);
                if (open == std::string_view::npos) return;
                if (text[open] == ';') {  // @import, @charset: nothing here
                    at = open + 1;
                    continue;
                }
                const std::size_t close = matchingBrace(text, open);
                const std::string_view prelude = trimmedCss(text.substr(at, open - at));
                const std::string_view inner =
                    text.substr(open + 1, (close == std::string_view::npos ? text.size() : close) - open - 1);
                if (depth < kDeepestMedia && prelude.size() <= kLongestMediaQuery &&
                    lowerCase(prelude.substr(0, 6)) == "@media" &&
                    (prelude.size() == 6 || cssBlank(prelude[6]) || prelude[6] == '(')) {
                    const std::size_t before = out_.size();
                    out_ += prelude;
                    out_ += "{\n";
                    const std::size_t opened = out_.size();
                    rules(inner, depth + 1);
                    if (out_.size() == opened) {
                        out_.resize(before);
                    } else {
                        out_ += "}\n";
                    }
                }
                if (close == std::string_view::npos) return;
                at = close + 1;
                continue;
            }
            const std::size_t open = text.find('{', at), close = text.find('}', at);
            if (open == std::string_view::npos || close == std::string_view::npos) return;
            if (close < open) {  // a "}" with no rule before it
                at = close + 1;
                continue;
            }
            rule(text.substr(at, open - at), text.substr(open + 1, close - open - 1));
            at = close + 1;
        }
    }

    static std::size_t matchingBrace(std::string_view text, std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < text.size(); ++i) {
            if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}' && --depth == 0) {
                return i;
            }
        }
        return std::string_view::npos;
    }

    void rule(std::string_view selectors, std::string_view block) {
        const std::string declarations = boundedDeclarations(block);
        if (declarations.empty()) return;
        std::string kept;
        std::size_t count = 0;
        for (std::string_view selector : splitCss(selectors, ',')) {
            selector = trimmedCss(selector);
            if (selectors_ >= kMostSelectors || copies_ + declarations.size() > kMostBlockCopies) break;
            if (!boundedSelector(selector)) continue;
            if (count++) kept += ',';
            kept += selector;
            ++selectors_;
            copies_ += declarations.size();
        }
        if (kept.empty()) return;
        out_ += kept;
        out_ += '{';
        out_ += declarations;
        out_ += "}\n";
    }

    std::string out_;
    std::size_t selectors_ = 0;  // kept so far
    std::size_t copies_ = 0;     // bytes of the blocks' copies, one for each selector kept
};

}  // namespace

std::string boundedStyleSheet(std::string_view sheet) { return SheetFilter().run(sheet); }

}  // namespace ui
