/*
 * Checks the UTF-16 helpers in foundation: counting a UTF-8 string's length in UTF-16 code units,
 * mapping a UTF-16 position back to a UTF-8 byte offset, and trimming Unicode space separators
 * with line breaks either kept or removed.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/TextUtil.h"

using namespace foundation;

TEST(TextUtilTest, LengthsCountUtf16UnitsAsThePhoneDoes) {
    const struct {
        const char* text;
        // Expected UTF-16 units; for example, 意见反馈 is 12 bytes but 4 units, and the 4-byte emoji
        // is 2 units.
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"意见反馈", 4},
        {"a\n\u3000b", 4},
        {"\U0001F68C", 2},         // a bus emoji: outside the BMP
        {"1路\U0001F68C!", 5},
        {"\xff\xfe", 2},           // bad bytes: one unit each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf16Length(c.text), c.units);
    }
}

TEST(TextUtilTest, Utf16PositionsMapToCharacterStarts) {
    // The bytes are a at 0, the emoji at 1 to 4, and 意 at 5 to 7, so the string is 8 bytes long.
    const std::string s = "a\U0001F68C意";  // units: a=0, emoji=1..2, 意=3
    EXPECT_EQ(utf8OffsetOfUtf16(s, 0), 0u);
    EXPECT_EQ(utf8OffsetOfUtf16(s, 1), 1u);
    EXPECT_EQ(utf8OffsetOfUtf16(s, 2), 1u);  // inside the emoji: its start
    EXPECT_EQ(utf8OffsetOfUtf16(s, 3), 5u);
    EXPECT_EQ(utf8OffsetOfUtf16(s, 4), 8u);
    // A position past the end gives the string's byte size.
    EXPECT_EQ(utf8OffsetOfUtf16(s, 99), s.size());
}

// U+2028 and U+2029 count as line breaks here, so only the second function strips them.
TEST(TextUtilTest, TrimmingTakesSpaceSeparatorsAndKeepsLineBreaksUnlessAsked) {
    const struct {
        std::string text, trimmed, trimmedWithBreaks;
    } cases[] = {
        {"  意见  ", "意见", "意见"},
        {"\t\u3000意见\u00a0\u2003", "意见", "意见"},
        {"\u3000\u3000", "", ""},
        {"\n 意见 \n", "\n 意见 \n", "意见"},
        {" a b ", "a b", "a b"},
        {"\u2028x\u2029", "\u2028x\u2029", "x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trimWhitespace(c.text), c.trimmed);
        EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.trimmedWithBreaks);
    }
}
