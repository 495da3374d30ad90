// The pieces of a request the demo server reads itself: Range headers, the
// bytes of the map files, UTF-8 text.

#include <gtest/gtest.h>

#include "demo/MapFileBytes.h"
#include "demo/Reply.h"

namespace {

using demo::ByteRange;
using Kind = demo::ByteRange::Kind;

// Every case is read against a 100-byte body: "bytes=-3" asks for the last three bytes, so first
// is 97 and length 3, and "bytes=90-100000" is cut to the 10 bytes that exist. Reversed, multiple
// or non-byte ranges and unparsable numbers fall back to Whole, while a start at the end, an empty
// suffix or an overflowing number is Unsatisfiable.
TEST(ByteRange, ReadsOneRangeAndIgnoresTheRest) {
    struct Case {
        const char* header;
        Kind kind;
        std::uint64_t first, length;
    };
    const Case cases[] = {
        {"", Kind::Whole, 0, 0},
        {"bytes=0-", Kind::Part, 0, 100},
        {"bytes=5-9", Kind::Part, 5, 5},
        {"bytes= 5 - 9 ", Kind::Part, 5, 5},
        {"bytes=90-100000", Kind::Part, 90, 10},
        {"bytes=99-", Kind::Part, 99, 1},
        {"bytes=-3", Kind::Part, 97, 3},
        {"bytes=-500", Kind::Part, 0, 100},
        {"bytes=100-", Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", Kind::Unsatisfiable, 0, 0},
        {"bytes=99999999999999999999999-", Kind::Unsatisfiable, 0, 0},
        {"bytes=9-3", Kind::Whole, 0, 0},
        {"bytes=1-2,4-5", Kind::Whole, 0, 0},
        {"items=1-2", Kind::Whole, 0, 0},
        {"bytes=abc-", Kind::Whole, 0, 0},
        {"bytes=-", Kind::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        const ByteRange r = demo::byteRange(c.header, 100);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        // first and length are compared only for Part; the other kinds list zeros that are not
        // checked.
        if (c.kind == Kind::Part) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.length, c.length) << c.header;
        }
    }
}

// Each false case is a byte sequence isUtf8 must refuse; the true cases mix Chinese and ASCII
// text.
TEST(Utf8, OnlyWellFormedTextPasses) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"柯岚火车站", true},
        {"K10路 a-z", true},
        {"\xF0\x9F\x9A\x8C", true},
        {"\xFF", false},
        {"\xC3", false},
        {"\xE6\x9F", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE6\x9F\xAF\x80", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(demo::isUtf8(text), ok) << text;
}

}  // namespace
