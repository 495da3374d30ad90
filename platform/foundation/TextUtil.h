#pragma once

// Text measures and trimming as the phone's text classes count: lengths in
// UTF-16 units (a character outside the Basic Multilingual Plane, such as an
// emoji, counts two), and white space as the Unicode space separators.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// The number of UTF-16 units of the UTF-8 text; a byte that starts no valid
// sequence counts as one unit (as its replacement character would).
std::size_t utf16Length(std::string_view text);

// The byte offset in text of the position `units` UTF-16 units from its
// start; a position inside a character moves back to the character's start,
// one past the end gives text.size().
std::size_t utf8OffsetOfUtf16(std::string_view text, std::size_t units);

// Tab and the space separators (U+0020, U+00A0, U+1680, U+2000-U+200A,
// U+202F, U+205F, U+3000); line breaks are not white space here.
bool isWhitespace(char32_t c);
// isWhitespace, and the line breaks U+000A-U+000D, U+0085, U+2028, U+2029.
bool isWhitespaceOrNewline(char32_t c);

// The text without white space at both ends (line breaks stay).
std::string trimWhitespace(std::string_view text);
// The text without white space and line breaks at both ends.
std::string trimWhitespaceAndNewlines(std::string_view text);

}  // namespace foundation
