#pragma once

// The drawing primitives the renderer and the map share: safe numbers,
// colours, rounded rectangles, pictures by content mode, and text laid out
// by ui::TextMetrics. Pages hand us whatever their arithmetic produced, so
// every entry point here accepts NaN, infinities and negative sizes and
// draws nothing for them rather than putting the cairo context into its
// sticky error state (after which nothing at all would be drawn).
// Main thread only; text functions expect ui::TextMetrics::lock() held.

#include <cairo.h>

#include <memory>
#include <string>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace display::draw {

// Coordinates beyond this many points are pulled in: cairo keeps positions in
// 24.8 fixed point and would wrap around far away.
constexpr double kMaxCoordinate = 1e6;

double finiteOr(double v, double fallback);
double clampCoordinate(double v);
bool isFinite(const ui::Rect& r);
// The rect with non-finite parts made 0, negative sizes made 0, and
// coordinates pulled within kMaxCoordinate.
ui::Rect sane(const ui::Rect& r);
ui::Rect inset(const ui::Rect& r, double dx, double dy);
ui::Rect inset(const ui::Rect& r, const ui::EdgeInsets& e);

// Components held within 0-1 (NaN as 0).
ui::Color sane(const ui::Color& c);
bool isVisible(const ui::Color& c);
void setColor(cairo_t* cr, const ui::Color& c, double alpha = 1);

void roundedRect(cairo_t* cr, const ui::Rect& r, double radius);
void fillRect(cairo_t* cr, const ui::Rect& r, const ui::Color& c, double radius = 0);

// A blurred look for a layer's shadow without a blur filter: a few rounded
// rectangles, growing and fading, under the shape.
void shadow(cairo_t* cr, const ui::Rect& r, double radius, const ui::Color& color, double opacity,
            ui::Size offset, double blur);

// Draws the picture into r as the content mode places it (no clipping: an
// aspect-filled picture overflows r unless the caller clips). Nothing for a
// missing picture or one that cannot be decoded. The picture is decoded once
// at the size it covers on cr's surface (ImageCache), so drawing it again
// copies its pixels. The drawing step of the picture pipeline
// (docs/architecture.md, "A picture"). Says whether it drew, or drew nothing
// because the picture's pixels are still being decoded (the caller may draw
// what stood there before), or drew nothing for good.
enum class ImageDrawn { Shown, Decoding, Nothing };
ImageDrawn image(cairo_t* cr, const std::shared_ptr<ui::Image>& picture, const ui::Rect& r, ui::ContentMode mode,
                 double alpha = 1);
// Where the content mode puts a picture of size natural in r.
ui::Rect placeImage(ui::Size natural, const ui::Rect& r, ui::ContentMode mode);

// How a block of text is drawn in a box.
struct TextStyle {
    ui::Font font = ui::Font::system(17);
    ui::Color color = ui::Color::black();
    ui::TextAlignment alignment = ui::TextAlignment::Left;
    ui::LineBreak lineBreak = ui::LineBreak::TruncateTail;
    int maxLines = 1;  // 0: as many as fit
    ui::Color shadowColor = ui::Color::clear();
    ui::Size shadowOffset{0, -1};
    // Centred vertically in the box as a phone's label; else from the top.
    bool centreVertically = true;
};

// Draws text in box as a phone's label does: wrapped or truncated as the
// line break says, no more lines than maxLines and than the box holds (never
// fewer than one), the block centred vertically. The layout comes from
// ui::TextMetrics::createLayout, so it is what TextMetrics::measure measured.
// Returns the size of the block drawn.
ui::Size text(cairo_t* cr, const std::string& text, const TextStyle& style, const ui::Rect& box);

// Width of text on one unbroken line, as TextMetrics measures it, at most
// maxWidth when that is above 0 (what lies beyond it is then not measured).
double lineWidth(const std::string& text, const ui::Font& font, double maxWidth = 0);

// Text beyond this many bytes is not drawn: no screen shows that much, and
// laying it out every frame would stall the window.
constexpr std::size_t kMaxDrawnTextBytes = 256 * 1024;
// text cut to at most max bytes at a character boundary.
std::string cutText(const std::string& text, std::size_t max = kMaxDrawnTextBytes);

}  // namespace display::draw
