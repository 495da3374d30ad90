/*
 * Checks TextMetrics: the line height of a font, measure, which gives the size text takes in a box
 * under a line-break mode, and fittingSize, which picks a smaller font size for text to fit a
 * width. Heights are checked as whole line counts through linesHigh and lineCount, so the tests
 * hold against ratios to the font's line height instead of exact pixel values. A box of width 0
 * leaves the line unbounded, as the one-line measurements of the long notice show.
 */
#include "ui/TextMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using ui::Font;
using ui::LineBreak;
using ui::Size;
using ui::TextMetrics;

namespace {

// Used for one-line width checks and for the bold and fitting cases below.
const std::string kTitle = "智慧城市.柯岚公交";
// 33 CJK characters and punctuation marks, about 561 pt on one line at 17 pt.
const std::string kNotice = "柯岚公交为您提供实时公交到站信息，请在站台耐心等候，车辆即将进站。";
// Both values are fed into sizes and font sizes in the bad-input test.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The height of n lines of the font, as measure reports it.
double linesHigh(int n, const Font& font) { return std::ceil(n * TextMetrics::lineHeight(font)); }

// The number of lines a measured size holds; -1 unless it is whole lines.
int lineCount(const Size& size, const Font& font) {
    // Rounding gives the nearest count, and the exact comparison rejects any height that is not
    // whole lines; if a line were 21.5 points high, three lines measure ceil(64.5) = 65, 65 / 21.5
    // rounds to 3 and 65 equals linesHigh(3), so 3; a height of 54 would round to 3 but fail the
    // comparison and give -1.
    const int lines = static_cast<int>(std::lround(size.height / TextMetrics::lineHeight(font)));
    return size.height == linesHigh(lines, font) ? lines : -1;
}

}  // namespace

// Every width the later tests expect assumes this font face.
TEST(TextMetrics, PinsWenQuanYiMicroHei) {
    EXPECT_EQ(TextMetrics::fontFamily(), "WenQuanYi Micro Hei");
    EXPECT_EQ(TextMetrics::fontFile(), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
}

// The bold face must share the line height so the bold and regular texts of the same size take the
// same height.
TEST(TextMetrics, LineHeightIsAboutOneAndAQuarterEm) {
    for (double size : {12.0, 17.0, 30.0}) {
        SCOPED_TRACE(size);
        const double height = TextMetrics::lineHeight(Font::system(size));
        EXPECT_GT(height, 1.0 * size);
        EXPECT_LT(height, 1.4 * size);
        EXPECT_EQ(TextMetrics::lineHeight(Font::boldSystem(size)), height);
    }
}

TEST(TextMetrics, ChineseTitleIsOneLineOfFullWidthGlyphs) {
    const Font font = Font::system(17);
    // A maximum height of 0 leaves the text its full line; the 280-point width is more than the
    // title needs.
    const Size size = TextMetrics::measure(kTitle, font, {280, 0});
    // Eight ideographs of 1 em and a narrow full stop.
    EXPECT_GE(size.width, 8 * 17);
    EXPECT_LE(size.width, 9.5 * 17);
    EXPECT_EQ(size.height, linesHigh(1, font));
}

TEST(TextMetrics, IdeographsHaveRealGlyphsOfOneEm) {
    const Font font = Font::system(17);
    // A box of {0, 0} sets no limit, so one ideograph measures exactly one em wide and one line
    // high.
    const Size em{17, linesHigh(1, font)};
    for (const char* ideograph : {"智", "慧", "城", "市", "柯", "岚", "公", "交", "网", "畅"}) {
        EXPECT_EQ(TextMetrics::measure(ideograph, font, {0, 0}), em) << ideograph;
    }
    // What a character the font lacks measures instead (a hex box), which
    // the ideographs above would show as if the font had no CJK glyphs.
    EXPECT_NE(TextMetrics::measure("\u0F40", font, {0, 0}), em);
}

TEST(TextMetrics, ToastFitsOneLine) {
    const Font font = Font::system(12);
    // Six ideographs of one em at 12 points are 72 points wide, well within the 200 by 100 box.
    EXPECT_EQ(TextMetrics::measure("网络连接不畅", font, {200, 100}), (Size{6 * 12, linesHigh(1, font)}));
}

TEST(TextMetrics, LongTextWrapsIntoWholeLines) {
    const Font font = Font::system(17);
    // Measured in an unbounded box, the notice stays on one line, giving its full width.
    const double oneLine = TextMetrics::measure(kNotice, font, {0, 0}).width;
    ASSERT_GT(oneLine, 400);
    const Size wrapped = TextMetrics::measure(kNotice, font, {200, 0});
    EXPECT_LE(wrapped.width, 200);
    // More than 166 points: a line is cut only when the next glyph no longer fits.
    EXPECT_GT(wrapped.width, 200 - 2 * 17);  // lines are filled, up to about one glyph
    // At least ceil(oneLine / 200) lines, and more when the unused ends of lines add up.
    EXPECT_GE(lineCount(wrapped, font), static_cast<int>(std::ceil(oneLine / 200)));
}

TEST(TextMetrics, EachLineBreakModeKeepsToTheWidth) {
    const Font font = Font::system(17);
    struct Case {
        LineBreak mode;
        int lines;
    };
    const Case cases[] = {
        {LineBreak::WordWrap, 3},     {LineBreak::CharWrap, 3},     {LineBreak::Clip, 1},
        {LineBreak::TruncateHead, 1}, {LineBreak::TruncateTail, 1}, {LineBreak::TruncateMiddle, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The wrapping modes give three lines; the clipping and truncating modes keep one line,
        // and the width above 150 shows that line still fills the box.
        const Size size = TextMetrics::measure(kNotice, font, {200, 0}, c.mode);
        EXPECT_LE(size.width, 200);
        EXPECT_GT(size.width, 150);
        EXPECT_EQ(lineCount(size, font), c.lines);
        // Paragraphs always begin new lines.
        EXPECT_EQ(lineCount(TextMetrics::measure("柯岚\n公交", font, {200, 0}, c.mode), font), 2);
    }
}

TEST(TextMetrics, WordWrapMovesALongWordToItsOwnLinesButStillBreaksIt) {
    const Font font = Font::system(17);
    // The run of x's has no space in it, so word wrapping can only move it whole or cut it between
    // characters.
    const std::string text = "a " + std::string(40, 'x');
    const Size byWord = TextMetrics::measure(text, font, {100, 0}, LineBreak::WordWrap);
    const Size byChar = TextMetrics::measure(text, font, {100, 0}, LineBreak::CharWrap);
    EXPECT_LE(byWord.width, 100);
    EXPECT_LE(byChar.width, 100);
    // Character wrapping fills the first line after "a "; word wrapping leaves
    // "a" alone on it, and so needs one line more.
    const int charLines = lineCount(byChar, font);
    EXPECT_GE(charLines, 3);
    EXPECT_EQ(lineCount(byWord, font), charLines + 1);
}

TEST(TextMetrics, HeightKeepsOnlyWholeLinesButAtLeastOne) {
    const Font font = Font::system(17);
    const double line = TextMetrics::lineHeight(font);
    // The three-line baseline makes each case below a count out of three.
    ASSERT_EQ(lineCount(TextMetrics::measure(kNotice, font, {200, 0}), font), 3);
    struct Case {
        double maxHeight;
        int lines;
    };
    // 2.5 lines keep 2; exactly three line heights keep 3, though linesHigh rounds up; 0.1 less
    // keeps 2; 5 points, less than a line, still keep 1; a negative maximum sets no limit, so all
    // 3 remain.
    const Case cases[] = {{2.5 * line, 2}, {3 * line, 3}, {3 * line - 0.1, 2}, {line, 1}, {5, 1}, {-10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxHeight);
        const Size size = TextMetrics::measure(kNotice, font, {200, c.maxHeight});
        EXPECT_EQ(lineCount(size, font), c.lines);
        EXPECT_LE(size.width, 200);
    }
}

TEST(TextMetrics, EmptyTextMeasuresNothing) {
    for (LineBreak mode : {LineBreak::WordWrap, LineBreak::CharWrap, LineBreak::Clip, LineBreak::TruncateTail}) {
        EXPECT_EQ(TextMetrics::measure("", Font::system(17), {200, 100}, mode), (Size{0, 0}));
    }
    // Empty text needs no shrinking, so the font's own 17 points come back.
    EXPECT_EQ(TextMetrics::fittingSize("", Font::system(17), 100, 8), 17);
}

TEST(TextMetrics, BadInputNeverCrashes) {
    // These texts hold raw bytes, an embedded NUL and a 20,000-character run, each measured in
    // every box and at every font size below.
    const std::string texts[] = {
        "ab\xff\xfe" "c", "\xe6\x99", "\xed\xa0\x80", std::string("a\0b", 3), "\xc0\xaf", "公交\xf8\x88\x80\x80\x80",
        std::string(20000, 'w'),
    };
    const Size boxes[] = {{200, 100}, {0, 0}, {-5, -5}, {kNaN, kNaN}, {kInf, kInf}, {1e300, 1e300}, {0.001, 0.001}};
    const double fontSizes[] = {17, 0, -3, kNaN, kInf, 1e30};
    for (const std::string& text : texts) {
        for (const Size& box : boxes) {
            for (double fontSize : fontSizes) {
                const Size size = TextMetrics::measure(text, Font::system(fontSize), box, LineBreak::CharWrap);
                ASSERT_TRUE(std::isfinite(size.width) && std::isfinite(size.height));
                ASSERT_GE(size.width, 0);
                ASSERT_GE(size.height, 0);
                // Only a positive finite font size gives a height above 0, so 1e30 counts as
                // visible while 0, -3, NaN and infinity give no height.
                const bool visible = fontSize > 0 && std::isfinite(fontSize);
                ASSERT_EQ(size.height > 0, visible);
            }
        }
        // NaN as both the width and the minimum must still give a finite size.
        const double fitted = TextMetrics::fittingSize(text, Font::system(17), kNaN, kNaN);
        ASSERT_TRUE(std::isfinite(fitted));
    }
    // Invalid bytes are shown as replacement characters, so they take room.
    EXPECT_GT(TextMetrics::measure("ab\xff\xfe" "c", Font::system(17), {0, 0}).width,
              TextMetrics::measure("abc", Font::system(17), {0, 0}).width);
    // The minimum of -1 is below any valid size, yet the fitted size must stay finite for every
    // font size in the list.
    for (double fontSize : fontSizes) {
        EXPECT_TRUE(std::isfinite(TextMetrics::lineHeight(Font::system(fontSize))));
        EXPECT_TRUE(std::isfinite(TextMetrics::fittingSize(kTitle, Font::system(fontSize), 100, -1)));
    }
}

TEST(TextMetrics, BoldIsAtLeastAsWideAsRegular) {
    // Mixed text is included so the rule is checked on Latin glyphs as well as ideographs.
    for (const std::string& text : {kTitle, std::string("Kelan Bus 42"), std::string("网络连接不畅")}) {
        const Size regular = TextMetrics::measure(text, Font::system(17), {0, 0});
        const Size bold = TextMetrics::measure(text, Font::boldSystem(17), {0, 0});
        EXPECT_GE(bold.width, regular.width) << text;
        EXPECT_EQ(bold.height, regular.height) << text;
    }
    // A named bold font is expected to measure as the bold system font.
    EXPECT_EQ(TextMetrics::measure(kTitle, Font::named("Helvetica-Bold", 17), {0, 0}),
              TextMetrics::measure(kTitle, Font::boldSystem(17), {0, 0}));
}

TEST(TextMetrics, FittingSizeShrinksByHalfPoints) {
    const Font font = Font::system(17);
    // Fourteen ideographs of 1 em: 238 pt at 17 pt; at most 200 / 14 = 14.28 pt fit.
    const std::string longTitle = "柯岚公交实时到站查询服务中心";
    struct Case {
        std::string text;
        double width, minimum, expected;
    };
    // At 17 points the long title is 238 points wide; 14.5 points would give 203, over 200, so 14
    // is the largest half-point step; a minimum of 15 wins over that; a minimum of 30 is above 17,
    // which stays; with width 0 the minimum 9 is returned.
    const Case cases[] = {
        {kTitle, 200, 8, 17},          // fits as it is
        {longTitle, 200, 8, 14},       // the largest half-point step that fits
        {longTitle, 200, 15, 15},      // nothing fits above the minimum
        {longTitle, 238, 8, 17},       // exactly wide enough
        {longTitle, 200, 30, 17},      // a minimum above the size never enlarges
        {longTitle, 0, 9, 9},          // no room at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        const double fitted = TextMetrics::fittingSize(c.text, font, c.width, c.minimum);
        EXPECT_EQ(fitted, c.expected);
        // Only when the result lies strictly between the minimum and the font size can the
        // half-point step above it be checked not to fit.
        if (fitted < font.size && fitted > c.minimum) {
            EXPECT_LE(TextMetrics::measure(c.text, Font::system(fitted), {0, 0}, LineBreak::Clip).width, c.width);
            EXPECT_GT(TextMetrics::measure(c.text, Font::system(fitted + 0.5), {0, 0}, LineBreak::Clip).width,
                      c.width);
        }
    }
}

// Each thread writes only its own element of results and only reads font, so all four can be
// compared to the result of a single call afterwards.
TEST(TextMetrics, SameInputMeasuresTheSameOnEveryThread) {
    const Font font = Font::system(17);
    const Size expected = TextMetrics::measure(kNotice, font, {200, 0});
    EXPECT_EQ(TextMetrics::measure(kNotice, font, {200, 0}), expected);
    std::vector<Size> results(4);
    std::vector<std::thread> threads;
    for (Size& result : results) {
        threads.emplace_back([&result, &font] {
            for (int i = 0; i < 20; ++i) result = TextMetrics::measure(kNotice, font, {200, 0});
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Size& result : results) EXPECT_EQ(result, expected);
}
