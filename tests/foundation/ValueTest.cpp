/*
 * Tests pin down what foundation::Value and format observably do: the text each kind of value
 * prints, typed reads that never fail on a wrong type or a missing key, numbers and flags read
 * from texts, deep copies, mutation that turns a value into an array, equality across numeric
 * kinds, and the placeholders format accepts. Each test builds a table of cases or a short
 * sequence of steps and checks each result. The two Value tables stream the case's text with each
 * check, so a failing row names itself. No test relies on state left by another.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foundation/Format.h"
#include "foundation/Value.h"

using foundation::Value;
using foundation::format;

// A default-constructed Value prints "(null)" while Value::null() prints "<null>", so the two nil
// kinds stay apart in text; booleans print as 1 and 0, a whole double such as 30.0 drops its
// fraction, and 1e21 switches to exponent form.
TEST(Value, TextFormOfEveryKind) {
    struct Case {
        Value value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Value(), "(null)"},
        {Value::null(), "<null>"},
        {Value(true), "1"},
        {Value(false), "0"},
        {Value(42), "42"},
        {Value(-7LL), "-7"},
        {Value(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {Value(30.0), "30"},
        {Value(0.1), "0.1"},
        {Value(120.58342), "120.58342"},
        {Value(1e21), "1e+21"},
        {Value("柯岚"), "柯岚"},
        {Value(""), ""},
    };
    // The expected text is streamed so a failed row is identified, though the empty-string row
    // shows nothing.
    for (const auto& c : cases) EXPECT_EQ(c.value.description(), c.text) << c.text;
}

// "1路" reads as integer 1 from its leading digit, an array reads as empty text, and a missing key,
// a dictionary indexed by position, or an array indexed past either end all give nil, which can
// itself be indexed further.
TEST(Value, TypedReadsAreTotal) {
    const Value dict = Value::dictionary({{"id", 12}, {"name", "1路"}, {"list", Value::array({1, 2})}});
    // Wrong types read as nothing or as their text form.
    EXPECT_EQ(dict["id"].stringValue(), "12");
    EXPECT_EQ(dict["name"].intValue(), 1);
    EXPECT_EQ(dict["list"].stringValue(), "");
    EXPECT_TRUE(dict["missing"].isNil());
    EXPECT_TRUE(dict["missing"]["deeper"][3].isNil());
    EXPECT_TRUE(dict[0].isNil());
    EXPECT_TRUE(dict["list"][5].isNil());
    EXPECT_TRUE(dict["list"][-1].isNil());
    EXPECT_EQ(dict["list"][1].intValue(), 2);
    // count is zero for a string and the number of entries for a dictionary or an array.
    EXPECT_EQ(Value("abc").count(), 0u);
    EXPECT_EQ(dict.count(), 3u);
    EXPECT_EQ(dict["list"].count(), 2u);
    EXPECT_TRUE(Value(5).arrayItems().empty());
}

// The integer read skips leading spaces and stops at the first non-digit, so "  -12abc" gives -12,
// "3.75" gives 3 and "1e400" gives 1; the flag is false for "", "abc" and "0" but true for "YES";
// out-of-range texts saturate, twenty nines giving the int64 maximum while the double keeps 1e20,
// and "1e400" giving the double maximum.
TEST(Value, NumbersFromTexts) {
    struct Case {
        const char* text;
        std::int64_t integer;
        double real;
        bool flag;
    };
    const std::vector<Case> cases = {
        {"30", 30, 30, true},        {"  -12abc", -12, -12, true}, {"3.75", 3, 3.75, true},
        {"abc", 0, 0, false},        {"", 0, 0, false},            {"0", 0, 0, false},
        {"YES", 0, 0, true},         {"99999999999999999999", std::numeric_limits<std::int64_t>::max(), 1e20, true},
        {"1e400", 1, std::numeric_limits<double>::max(), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.text).intValue(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(Value(c.text).doubleValue(), c.real) << c.text;
        EXPECT_EQ(Value(c.text).boolValue(), c.flag) << c.text;
    }
    // Double-to-integer conversion also saturates at the int64 maximum and truncates toward zero,
    // so -2.9 becomes -2.
    EXPECT_EQ(Value(1e300).intValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(-2.9).intValue(), -2);
}

// b copies a and inner copies b's entry, so setting x through inner and writing it back changes b
// alone and a still reads 1; append on a string replaces it with a one-element array.
TEST(Value, CopiesAreDeepAndMutationConvertsType) {
    Value a = Value::dictionary({{"inner", Value::dictionary({{"x", 1}})}});
    Value b = a;
    Value inner = b["inner"];
    inner.set("x", 2);
    b.set("inner", inner);
    EXPECT_EQ(a["inner"]["x"].intValue(), 1);
    EXPECT_EQ(b["inner"]["x"].intValue(), 2);

    Value list = "not a list";
    list.append(1);
    list.insert(0, 0);
    list.insert(99, 2);  // clamped to the end
    list.removeAt(10);   // out of range: no change
    EXPECT_EQ(list, Value::array({0, 1, 2}));

    b.set("inner", Value());  // nil removes
    EXPECT_FALSE(b.contains("inner"));
}

// Numbers compare by value across kinds, so 1 equals 1.0 and true equals 1, but a string never
// equals the number it spells, and the two nil kinds differ while each equals itself inside
// arrays.
TEST(Value, EqualityComparesNumbersByValue) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_NE(Value::null(), Value());
    EXPECT_EQ(Value::array({Value::null()}), Value::array({Value::null()}));
}

// %@ prints any argument's description and the printf forms keep width, zero padding and
// precision; a missing argument prints "(null)", a string given to %d is read as its number, a
// trailing lone % stays, %% gives one percent sign, an unknown conversion such as %y is copied
// unchanged, and %.0f rounds 39.6 to 40.
TEST(Format, AppPlaceholders) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {format("%@RouteID=%@&Segmentid=%@", "http://h/", "12", 3), "http://h/RouteID=12&Segmentid=3"},
        {format("Index=%d", 1), "Index=1"},
        {format("%ld米  ", 1000), "1000米  "},
        {format("%i/%u", -3, 7), "-3/7"},
        {format("%.2fM/%.2fM", 1.5, 10.0), "1.50M/10.00M"},
        {format("%.0f%%", 39.6), "40%"},
        {format("%f", 0.4), "0.400000"},
        {format("%@", Value()), "(null)"},
        {format("%@ and %@", "only one"), "only one and (null)"},
        {format("%02d:%02d", 7, 5), "07:05"},
        {format("%d", "12"), "12"},
        {format("%@", 0.1), "0.1"},
        {format("100%"), "100%"},
        {format("%s", "柯岚"), "柯岚"},
        {format("%5@|", "ab"), "   ab|"},
        {format("%y"), "%y"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}
