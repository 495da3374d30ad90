#pragma once

// What the preparer knows of HTML's tags: the kind of element each one
// names, as the parser's tree builder treats it (see WebNesting.h), and the
// few tests of characters and names that the readers of a page's markup
// share.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace web {

inline bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

inline bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

enum class TagKind { Void, Text, Formatting, Section, Row, Cell, Item, Paragraph, Option, Ruby, Ignored, Other };

TagKind kindOfTag(std::string_view name);
// Whether its start tag closes an open paragraph.
bool closesParagraph(std::string_view name);
// Whether an end tag looks for its element no further down than it.
bool scopeBoundary(std::string_view name);
bool inlineElement(std::string_view name);

}  // namespace web
