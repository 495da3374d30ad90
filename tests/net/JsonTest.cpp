/*
 * Tests the JSON reader and writer: `parseJson` returns an optional `Value` that is empty for
 * malformed text, and `toJson` writes compact text. The helper `same` compares kind as well as
 * content and recurses into arrays and dictionaries, so a failure names the path where it
 * happened. Table-driven tests cover accepted and rejected texts, nesting up to exactly
 * `Value::kMaxNesting`, writing with escapes and byte replacement, and round trips. A final test
 * checks that a text over 64 KB parses exactly like its repeated unit.
 */
#include "net/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using foundation::Value;

// Value's own == treats all numbers alike (true == 1 == 1.0); here the kind
// matters too.
::testing::AssertionResult same(const Value& expected, const Value& actual) {
    // Kind is checked first, so `Value(1)` against `Value(1.0)` or `Value(true)` fails here even
    // though Value's own == would accept them.
    if (expected.type() != actual.type()) {
        return ::testing::AssertionFailure() << "type " << int(actual.type()) << " instead of "
                                             << int(expected.type()) << ": " << actual.description();
    }
    if (expected.isArray()) {
        if (expected.count() != actual.count()) return ::testing::AssertionFailure() << "array sizes differ";
        for (std::size_t i = 0; i < expected.count(); ++i) {
            auto r = same(expected[i], actual[i]);
            if (!r) return r << " at [" << i << "]";
        }
        return ::testing::AssertionSuccess();
    }
    if (expected.isDictionary()) {
        // Comparing whole key lists catches missing and extra keys before any value is compared.
        if (expected.keys() != actual.keys()) return ::testing::AssertionFailure() << "keys differ";
        for (const auto& key : expected.keys()) {
            auto r = same(expected[key], actual[key]);
            if (!r) return r << " at ." << key;
        }
        return ::testing::AssertionSuccess();
    }
    // Only scalars of the same type reach this point, so == now compares content alone.
    if (expected != actual) {
        return ::testing::AssertionFailure() << actual.description() << " instead of " << expected.description();
    }
    return ::testing::AssertionSuccess();
}

// Depth 3 gives "[[[]]]": depth open brackets, then depth closing ones.
std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

Value nestedArrayValue(std::size_t depth) {
    Value v = Value::array();
    // The loop starts at 1 because the first empty array is already one level; depth 3 wraps it
    // twice, matching nestedArrays(3).
    for (std::size_t i = 1; i < depth; ++i) v = Value::array({v});
    return v;
}

// These int64 bounds must parse as integers, while one past the maximum must become a double.
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinInt = std::numeric_limits<std::int64_t>::min();

struct ParseCase {
    std::string text;
    Value expected;
};

TEST(JsonTest, ParsesValidTexts) {
    // A duplicate key keeps its last value, and a surrogate pair turns into four UTF-8 bytes.
    // Integers beyond int64 such as 9223372036854775808 become doubles, "30.0" stays a double, and
    // nesting of exactly kMaxNesting is accepted.
    const std::vector<ParseCase> cases = {
        {R"({"code":0,"data":{"lines":[{"name":"1路","up":true},{"name":"K2","up":false}]}})",
         Value::dictionary({{"code", 0},
                            {"data", Value::dictionary({{"lines", Value::array({
                                                                      Value::dictionary({{"name", "1路"}, {"up", true}}),
                                                                      Value::dictionary({{"name", "K2"}, {"up", false}}),
                                                                  })}})}})},
        {R"({"stop":null,"list":[null,1]})",
         Value::dictionary({{"stop", Value::null()}, {"list", Value::array({Value::null(), 1})}})},
        {R"("柯岚公交")", Value("柯岚公交")},
        {R"("\u67ef\u5c9a")", Value("柯岚")},
        {R"("\ud83d\ude8c")", Value("\xF0\x9F\x9A\x8C")},
        {R"("q\"b\\s\/n\nt\tu\u0001")", Value("q\"b\\s/n\nt\tu\x01")},
        {"9223372036854775807", Value(kMaxInt)},
        {"-9223372036854775808", Value(kMinInt)},
        {"9223372036854775808", Value(9223372036854775808.0)},
        {"18446744073709551616", Value(18446744073709551616.0)},
        {"-12", Value(-12)},
        {"0", Value(0)},
        {"1.5", Value(1.5)},
        {"30.0", Value(30.0)},
        {"-0.25e2", Value(-25.0)},
        {"true", Value(true)},
        {"null", Value::null()},
        {"\"\"", Value("")},
        {" \r\n\t[ ] ", Value::array()},
        {"{}", Value::dictionary()},
        {R"({"a":1,"a":"later"})", Value::dictionary({{"a", "later"}})},
        {nestedArrays(Value::kMaxNesting), nestedArrayValue(Value::kMaxNesting)},
    };
    for (const auto& c : cases) {
        // The trace is cut to 80 characters because the nesting case is very long.
        SCOPED_TRACE(c.text.substr(0, 80));
        const auto parsed = net::parseJson(c.text);
        // A failing ASSERT returns from the whole test, so the cases after it are skipped.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(same(c.expected, *parsed));
    }
}

TEST(JsonTest, RejectsInvalidTexts) {
    // Rejected inputs include trailing commas, text after the value, lone surrogates, overlong or
    // truncated UTF-8, and raw NUL or tab inside strings. Also rejected are numbers that overflow
    // a double, leading zeros, comments, and nesting one level past kMaxNesting, whether the
    // innermost array is empty or holds 1.
    const std::vector<std::string> cases = {
        "",
        "   ",
        R"({"a":1)",
        R"({"a":)",
        R"({"a" 1})",
        R"({a:1})",
        "[1,2,]",
        R"({"a":1,})",
        "[1] x",
        "12 13",
        "{}{}",
        R"("abc)",
        R"("\ud800")",
        R"("\udc00x")",
        "\"\xff\"",
        "\"\xC0\xAF\"",
        "\"\xE6\x9F\"",
        std::string("\"a\0b\"", 5),
        "\"tab\there\"",
        "'single'",
        "tru",
        "NaN",
        "1e400",
        "-1e400",
        "01",
        "/* note */ 1",
        std::string(100000, '['),
        nestedArrays(Value::kMaxNesting + 1),
        std::string(Value::kMaxNesting + 1, '[') + "1" + std::string(Value::kMaxNesting + 1, ']'),
        nestedArrays(512),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        // Only refusal is checked; no error detail is expected.
        EXPECT_FALSE(net::parseJson(text).has_value());
    }
}

TEST(JsonTest, DeepObjectsAreRejectedToo) {
    std::string text;
    // Each "{\"k\":" opens one object, so 100000 levels go far past kMaxNesting.
    for (int i = 0; i < 100000; ++i) text += "{\"k\":";
    EXPECT_FALSE(net::parseJson(text).has_value());
    // The first parse sees truncated text. Once it is closed properly, depth is the only thing
    // left to refuse.
    text += "1" + std::string(100000, '}');
    EXPECT_FALSE(net::parseJson(text).has_value());
}

TEST(JsonTest, WritesCompactJson) {
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value(), "null"},
        {Value::null(), "null"},
        {Value::array({Value(), 1, true, "x"}), R"([null,1,true,"x"])"},
        {Value::dictionary({{"b", 1}, {"a", Value::array({false, Value::null()})}}), R"({"a":[false,null],"b":1})"},
        {Value(kMinInt), "-9223372036854775808"},
        {Value(1.5), "1.5"},
        {Value(30.0), "30.0"},
        {Value(-0.0), "-0.0"},
        {Value(1e21), "1e+21"},
        {Value(std::numeric_limits<double>::infinity()), "null"},
        {Value(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Value("柯岚"), "\"柯岚\""},
        {Value("\"\\/\b\f\n\r\t\x01\x1f"), R"("\"\\/\b\f\n\r\t\u0001\u001f")"},
        {Value("a\xff" "b\xC0\xAF" "\xED\xA0\x80"),
         "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {Value::dictionary({{"k\xff", 1}}), "{\"k\xEF\xBF\xBD\":1}"},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(expected);
        const std::string written = net::toJson(value);
        EXPECT_EQ(expected, written);
        // Whatever is written, including replaced bytes, must parse back.
        EXPECT_TRUE(net::parseJson(written).has_value());
    }
}

TEST(JsonTest, RoundTripsEveryKind) {
    // The smallest subnormal 5e-324, 0.1, -1e300 and an empty key must all survive writing and
    // reading.
    const std::vector<Value> cases = {
        Value::null(),
        Value(true),
        Value(false),
        Value(0),
        Value(kMaxInt),
        Value(kMinInt),
        Value(1.5),
        Value(30.0),
        Value(0.1),
        Value(-1e300),
        Value(5e-324),
        Value(""),
        Value("柯岚 \"引号\" \\ /\n\x01 🚌"),
        Value::array(),
        Value::dictionary(),
        Value::dictionary({{"name", "2路"},
                           {"stops", Value::array({Value::dictionary({{"id", 7}, {"lat", 30.25}}), Value::null()})},
                           {"note", Value::null()},
                           {"", Value::array({Value::array({true})})}}),
        nestedArrayValue(Value::kMaxNesting),
    };
    for (const auto& value : cases) {
        const std::string written = net::toJson(value);
        SCOPED_TRACE(written.substr(0, 80));
        const auto parsed = net::parseJson(written);
        ASSERT_TRUE(parsed.has_value());
        // Because `same` checks kind, 30.0 must come back as a double, not as the integer 30.
        EXPECT_TRUE(same(value, *parsed));
    }
}

}  // namespace

// Texts long enough that the reader first counts each list's values (to give
// every list its room at once) read exactly as short ones do: brackets,
// commas and escaped quotes inside strings, empty and nested lists, lists in
// objects; and malformed long texts are still refused.
TEST(JsonTest, LongTextsReadAsShortOnesDo) {
    // The strings hide brackets, commas, braces and escaped quotes, and "x]" ends in a bracket.
    // The unit has 6 top-level values.
    const std::string unit =
        R"({"s":"a,[b],\"c\",{d}","l":[[],[1,[2,3]],{"k":[4]}],"e":[]},"x]",[ 5 , 6 ],7,true,null)";
    std::string text = "[";
    // 2000 units joined by commas give 12000 elements.
    for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + unit;
    text += "]";
    // At roughly 80 characters per unit, the text is well over 64 KB.
    ASSERT_GT(text.size(), std::size_t(64 * 1024));
    const auto whole = net::parseJson(text);
    const auto one = net::parseJson("[" + unit + "]");
    ASSERT_TRUE(whole && one);
    ASSERT_EQ(whole->count(), 2000u * one->count());
    for (std::size_t i = 0; i < whole->count(); ++i) {
        // i modulo the unit's count maps each element back to its place in the unit; i = 7 is
        // position 1, "x]".
        ASSERT_TRUE(same((*one)[i % one->count()], (*whole)[i])) << i;
    }
    EXPECT_EQ((*whole)[std::size_t(0)]["s"].stringValue(), "a,[b],\"c\",{d}");

    // Each long bad text must be refused: only commas, a missing comma before padding, a dropped
    // final bracket, an extra bracket, and an unterminated string.
    for (const std::string& bad : {"[" + std::string(100000, ',') + "]", "[1 2" + std::string(100000, ' ') + "]",
                                   text.substr(0, text.size() - 1), text + "]", "[\"" + std::string(100000, 'a')}) {
        EXPECT_FALSE(net::parseJson(bad)) << bad.substr(0, 40);
    }
}
