#include "web/WebTextBreaks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace web {

namespace {

// A run of letters longer than this is broken into pieces of kWordPiece:
// a line can break between them, so no line is wider than the page.
constexpr std::size_t kLongestWord = 20;
constexpr std::size_t kWordPiece = 10;

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 6) return 2;
    if ((lead >> 4) == 14) return 3;
    if ((lead >> 3) == 30) return 4;
    return 1;
}

std::uint32_t codePoint(const char* s, std::size_t n) {
    const auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(s[i])); };
    switch (n) {
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default: return b(0);
    }
}

// Characters between any two of which a line may break: the CJK scripts and their punctuation.
bool breaksAround(std::uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that never starts a line: it stays with the character before it.
bool closingPunctuation(std::uint32_t c) {
    switch (c) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF01: case 0xFF1F:
        case 0xFF09: case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011: case 0x201D: case 0x2019:
        case 0x2026:
            return true;
        default:
            return false;
    }
}

}  // namespace

void splitWords(const char* text, const std::function<void(const char*)>& on_word,
                const std::function<void(const char*)>& on_space) {
    std::string word;
    std::size_t letters = 0;  // in word
    const auto flush = [&] {
        if (word.empty()) return;
        if (letters > kLongestWord) {
            // Pieces of kWordPiece characters, whole characters each.
            std::size_t at = 0, count = 0, start = 0;
            while (at < word.size()) {
                at += utf8Length(static_cast<unsigned char>(word[at]));
                if (++count == kWordPiece || at >= word.size()) {
                    on_word(word.substr(start, std::min(at, word.size()) - start).c_str());
                    start = at;
                    count = 0;
                }
            }
        } else {
            on_word(word.c_str());
        }
        word.clear();
        letters = 0;
    };
    const std::size_t size = std::strlen(text);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(text[i])), size - i);
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flush();
            const char space[2] = {c, 0};
            on_space(space);
        } else {
            const std::uint32_t cp = codePoint(text + i, n);
            if (breaksAround(cp)) {
                // One character a word; closing punctuation stays with the one before it.
                if (closingPunctuation(cp) && !word.empty()) {
                    word.append(text + i, n);
                    flush();
                } else {
                    flush();
                    word.assign(text + i, n);
                    letters = 1;
                    // Wait for what follows: it may be punctuation to keep with it.
                    if (i + n >= size || !closingPunctuation(codePoint(text + i + n, std::min(
                                             utf8Length(static_cast<unsigned char>(text[i + n])), size - i - n)))) {
                        flush();
                    }
                }
            } else {
                word.append(text + i, n);
                ++letters;
            }
        }
        i += n;
    }
    flush();
}

}  // namespace web
