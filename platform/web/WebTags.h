#pragma once

// What the preparer knows of HTML's tags: the kind of element each one
// names, as the parser's tree builder treats it (see WebNesting.h), and the
// few tests of characters and names that the readers of a page's markup
// share.

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace web {

inline bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

inline std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerChar(c);
    return out;
}

// Whether two names are alike but for the case of their letters.
inline bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerChar(x) == lowerChar(y); });
}

inline bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

enum class TagKind { Void, Text, Formatting, Section, Row, Cell, Item, Paragraph, Option, Ruby, Ignored, Other };

// The tags the preparer knows by name; any other is told from them by its id.
inline constexpr std::string_view kKnownTags[] = {
    "a", "abbr", "acronym", "address", "applet", "area", "article", "aside", "b", "base", "basefont", "bdi", "bdo",
    "bgsound", "big", "blockquote", "body", "br", "button", "caption", "center", "cite", "code", "col", "colgroup",
    "data", "dd", "details", "dfn", "dialog", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "figcaption",
    "figure", "font", "footer", "form", "frame", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hgroup",
    "hr", "html", "i", "iframe", "img", "input", "kbd", "keygen", "label", "li", "link", "main", "mark", "marquee",
    "menu", "meta", "nav", "nobr", "noembed", "noframes", "noscript", "object", "ol", "optgroup", "option", "p",
    "param", "plaintext", "pre", "q", "rb", "rp", "rt", "rtc", "ruby", "s", "samp", "script", "section", "select",
    "small", "source", "span", "strike", "strong", "style", "sub", "summary", "sup", "table", "tbody", "td",
    "template", "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track", "tt", "u", "ul", "var", "wbr",
    "xmp"};

// A tag's name as a number, so that the preparer compares, counts and looks
// up names without copying them: a known tag is 1 + its place in
// kKnownTags, any other name a 64-bit hash of it in lower case with the top
// bit set (two names of one hash would be taken for one: a page cannot
// make that happen by chance).
using TagId = std::uint64_t;
inline constexpr TagId kUnknownTagBit = TagId(1) << 63;

// The id of a known tag, where the code names one.
consteval TagId tag(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kKnownTags); ++i) {
        if (kKnownTags[i] == name) return TagId(i + 1);
    }
    throw "not a known tag";
}

// The id of a name as written (in any case); no allocation.
TagId tagId(std::string_view name);
inline bool knownTag(TagId id) { return id != 0 && id <= std::size(kKnownTags); }

TagKind kindOfTag(TagId id);
// Whether its start tag closes an open paragraph.
bool closesParagraph(TagId id);
// Whether an end tag looks for its element no further down than it.
bool scopeBoundary(TagId id);
bool inlineElement(TagId id);
// Of a name in lower case: what the piece writer asks of the elements it writes.
inline TagKind kindOfTag(std::string_view name) { return kindOfTag(tagId(name)); }
inline bool inlineElement(std::string_view name) { return inlineElement(tagId(name)); }

}  // namespace web
