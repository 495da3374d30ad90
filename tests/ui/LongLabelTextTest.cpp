// Texts far longer than a label or a callout can show: what is laid out is
// bounded by the box, and what the box shows (its lines, its wrapping, its
// ellipsis) is what the whole text gives, drawn pixel for pixel alike.

#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/TextMetrics.h"

using ui::Font;
using ui::LineBreak;
using ui::TextAlignment;
using ui::TextMetrics;

namespace longlabeltext {

// About `bytes` of mixed words, CJK and an occasional paragraph break.
std::string longText(std::size_t bytes, bool paragraphs) {
    std::string out;
    for (int i = 0; out.size() < bytes; ++i) {
        out += "柯岚公交 Line " + std::to_string(i) + " 到站 ";
        if (paragraphs && i % 40 == 39) out += "\n";
    }
    return out;
}

// The first `bytes` of text at a character boundary.
std::string prefix(const std::string& text, std::size_t bytes) {
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// The first `count` paragraphs of text, each cut to its first `bytes`.
std::string paragraphHeads(const std::string& text, std::size_t count, std::size_t bytes) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count && at < text.size(); ++i) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (i) out += "\n";
        out += prefix(text.substr(at, end - at), std::min(bytes, end - at));
        at = end + 1;
    }
    return out;
}

struct Box {
    const char* name;
    double width, height;
    LineBreak lineBreak;
    TextAlignment alignment;
    std::size_t shortBytes;  // a beginning that no box of this size cuts
};

// The pixels of the layout's lines that fit the box, drawn on a surface of its size.
std::string pixels(const std::string& text, const Font& font, const Box& box) {
    auto guard = TextMetrics::lock();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(box.width) + 20, int(box.height) + 20);
    cairo_t* cr = cairo_create(surface);
    auto* layout = static_cast<PangoLayout*>(
        TextMetrics::createLayout(cr, text, font, box.width, box.lineBreak, box.alignment, box.height));
    cairo_rectangle(cr, 0, 0, box.width, box.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface));
    std::string out(data, std::size_t(cairo_image_surface_get_stride(surface)) * (int(box.height) + 20));
    cairo_surface_destroy(surface);
    return out;
}

std::size_t laidOutBytes(const std::string& text, const Font& font, const Box& box) {
    auto guard = TextMetrics::lock();
    auto* layout = static_cast<PangoLayout*>(
        TextMetrics::createLayout(nullptr, text, font, box.width, box.lineBreak, box.alignment, box.height));
    const std::size_t bytes = std::strlen(pango_layout_get_text(layout));
    g_object_unref(layout);
    return bytes;
}

const Box kBoxes[] = {
    {"panel label", 150, 20, LineBreak::WordWrap, TextAlignment::Left, 1000},
    {"tall label", 300, 200, LineBreak::CharWrap, TextAlignment::Center, 8000},
    {"one line", 150, 20, LineBreak::TruncateTail, TextAlignment::Left, 600},
    {"callout title", 200, 0, LineBreak::TruncateTail, TextAlignment::Left, 1000},
    {"head cut", 150, 20, LineBreak::TruncateHead, TextAlignment::Left, 600},
    {"clipped", 150, 20, LineBreak::Clip, TextAlignment::Left, 600},
};

TEST(LongLabelTextTest, AMegabyteLaysOutWhatItsBoxCanShow) {
    const Font font = Font::system(14);
    for (bool paragraphs : {false, true}) {
        const std::string whole = longText(1 << 20, paragraphs);
        for (const auto& box : kBoxes) {
            SCOPED_TRACE(std::string(box.name) + (paragraphs ? " with paragraphs" : ""));
            // Bounded by the box, not by the text (a callout of any height
            // keeps each paragraph's line).
            if (box.height > 0 || !paragraphs) {
                EXPECT_LT(laidOutBytes(whole, font, box), 64000u);
            }
            const ui::Size measured =
                TextMetrics::measure(whole, font, {box.width, box.height}, box.lineBreak);
            if (box.lineBreak == LineBreak::TruncateHead) continue;  // it shows the text's end, compared below
            // What the box shows of the whole text: its beginning; with one
            // line per paragraph, the beginnings of the first paragraphs.
            const bool wraps = box.lineBreak == LineBreak::WordWrap || box.lineBreak == LineBreak::CharWrap;
            const std::string start =
                paragraphs && !wraps ? paragraphHeads(whole, 3, box.shortBytes) : prefix(whole, box.shortBytes);
            ASSERT_EQ(laidOutBytes(start, font, box), start.size()) << "a beginning this short is not cut";
            if (box.height > 0 || !paragraphs) {
                EXPECT_EQ(measured, TextMetrics::measure(start, font, {box.width, box.height}, box.lineBreak));
                EXPECT_TRUE(pixels(whole, font, box) == pixels(start, font, box)) << "drawn alike";
            }
        }
    }
}

TEST(LongLabelTextTest, ATextCutAtItsHeadShowsItsEnd) {
    const Font font = Font::system(14);
    const std::string whole = longText(1 << 20, false);
    const std::string end = whole.substr(whole.size() - 600);
    const Box box = kBoxes[4];
    EXPECT_LT(laidOutBytes(whole, font, box), 64000u);
    EXPECT_TRUE(pixels(whole, font, box) == pixels(end, font, box));
}

TEST(LongLabelTextTest, OrdinaryTextsAreLaidOutWhole) {
    const Font font = Font::system(14);
    for (const auto& box : kBoxes) {
        SCOPED_TRACE(box.name);
        for (const std::string& text : {std::string("车辆:柯A-1021"), longText(400, true), std::string(500, 'x')}) {
            EXPECT_EQ(laidOutBytes(text, font, box), text.size());
        }
    }
}

TEST(LongLabelTextTest, AShrinkingLabelOfAMegabyteTakesItsSmallestSize) {
    const Font font = Font::system(17);
    EXPECT_EQ(TextMetrics::fittingSize(longText(1 << 20, false), font, 150, 10), 10);
    EXPECT_EQ(TextMetrics::fittingSize("柯岚公交", font, 150, 10), 17);
}

}  // namespace longlabeltext
