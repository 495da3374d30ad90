/*
 * Decodes UTF-8 one character at a time: stepAt gives each character's byte length and code point,
 * and every function here walks the text forward with it. Lengths and offsets count a code point
 * above U+FFFF as two UTF-16 units and any other as one. A byte that starts no valid sequence
 * becomes a one-byte U+FFFD. Trimming keeps the bytes from the first to the last character that
 * the predicate rejects.
 */
#include "TextUtil.h"

#include "Utf8.h"

namespace foundation {

namespace {

// The code point at s[i] of a valid sequence of length n.
char32_t decode(std::string_view s, std::size_t i, std::size_t n) {
    // Bytes are read as unsigned, so the masks and shifts never see a sign-extended char.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    switch (n) {
        case 1:
            return b(0);
        case 2:
            // Example: bytes C3 A9 give (0x03 << 6) | 0x29 = U+00E9.
            return char32_t(b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return char32_t(b(0) & 0x0F) << 12 | char32_t(b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default:
            return char32_t(b(0) & 0x07) << 18 | char32_t(b(1) & 0x3F) << 12 | char32_t(b(2) & 0x3F) << 6 |
                   (b(3) & 0x3F);
    }
}

// One character: its byte length (1 for a bad byte) and code point (U+FFFD for a bad byte).
struct Step {
    std::size_t bytes;
    char32_t c;
};

Step stepAt(std::string_view s, std::size_t i) {
    const std::size_t n = utf8SequenceLength(s, i);
    // Stepping one byte past a bad byte keeps every loop moving forward.
    if (n == 0) return {1, 0xFFFD};
    return {n, decode(s, i, n)};
}

template <class Pred>
std::string trim(std::string_view text, Pred pred) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Step st = stepAt(text, begin);
        if (!pred(st.c)) break;
        begin += st.bytes;
    }
    // The end of the last character that is not trimmed.
    std::size_t end = begin;
    // The forward scan keeps character boundaries. If every character is trimmed, begin reaches
    // the end and the result is empty.
    for (std::size_t i = begin; i < text.size();) {
        const Step st = stepAt(text, i);
        i += st.bytes;
        if (!pred(st.c)) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Step st = stepAt(text, i);
        units += st.c > 0xFFFF ? 2 : 1;
        i += st.bytes;
    }
    return units;
}

std::size_t utf8OffsetOfUtf16(std::string_view text, std::size_t units) {
    std::size_t i = 0, counted = 0;
    while (i < text.size()) {
        const Step st = stepAt(text, i);
        const std::size_t width = st.c > 0xFFFF ? 2 : 1;
        // Example: "a😀" with units 2. 'a' counts 1; the emoji would make 3, so this returns 1, the
        // emoji's start.
        if (counted + width > units) break;
        counted += width;
        i += st.bytes;
    }
    return i;
}

bool isWhitespace(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isWhitespaceOrNewline(char32_t c) {
    return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string trimWhitespace(std::string_view text) { return trim(text, isWhitespace); }

std::string trimWhitespaceAndNewlines(std::string_view text) { return trim(text, isWhitespaceOrNewline); }

}  // namespace foundation
