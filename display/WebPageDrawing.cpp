/*
 * Paints a laid-out web page onto a cairo context at a scroll offset. Pieces outside the vertical
 * range [offset.y, offset.y + height] are skipped. The context is shifted left by the clamped
 * horizontal offset, and each paint is moved down by its piece's top minus offset.y. Each paint
 * then goes to a fill, text, picture or marker drawer according to its kind. A save/restore pair
 * keeps the translation from leaking to the caller.
 */
#include "display/WebPageDrawing.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <numbers>

#include "display/Drawing.h"
#include "ui/TextMetrics.h"

namespace display {

namespace {

void drawWebText(cairo_t* cr, const web::WebPaint& paint, double dy) {
    // A space between words in another style shows nothing by itself.
    if (paint.decoration == 0 && paint.text.find_first_not_of(' ') == std::string::npos) return;
    auto* layout = static_cast<PangoLayout*>(ui::TextMetrics::createLayout(
        cr, draw::cutText(paint.text), paint.font, 0, ui::LineBreak::Clip, ui::TextAlignment::Left));
    if (!layout) return;
    // Pango's baseline is measured from the layout's top. Moving to baseline minus ascent puts the
    // text's baseline at paint.baseline + dy.
    const double ascent = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double x = paint.frame.x(), baseline = paint.baseline + dy;
    draw::setColor(cr, paint.color);
    cairo_move_to(cr, x, baseline - ascent);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    // The line is a sixteenth of the font size, but never thinner than 1: 24-point text gets 1.5,
    // and 12-point text gets 1.
    const double thickness = std::max(1.0, paint.font.size / 16);
    const auto line = [&](double y) { draw::fillRect(cr, {x, y, paint.frame.width(), thickness}, paint.color); };
    if (paint.decoration & web::WebPaint::Underline) line(baseline + thickness);
    // Line-through sits 30% of the ascent above the baseline. Overline follows the frame's top.
    if (paint.decoration & web::WebPaint::LineThrough) line(baseline - ascent * 0.3);
    if (paint.decoration & web::WebPaint::Overline) line(paint.frame.y() + dy);
}

void drawMarker(cairo_t* cr, const web::WebPaint& paint, const ui::Rect& r) {
    switch (paint.marker) {
        case web::WebPaint::MarkerShape::Square:
            draw::fillRect(cr, r, paint.color);
            break;
        case web::WebPaint::MarkerShape::Disc:
        case web::WebPaint::MarkerShape::Circle:
            cairo_new_sub_path(cr);
            // The radius is half the shorter side, so the mark stays round inside a non-square
            // box.
            cairo_arc(cr, r.midX(), r.midY(), std::min(r.width(), r.height()) / 2, 0, 2 * std::numbers::pi);
            draw::setColor(cr, paint.color);
            if (paint.marker == web::WebPaint::MarkerShape::Disc) {
                cairo_fill(cr);
            } else {
                // Circle is outlined 1 point wide. Disc is filled.
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
            break;
    }
}

}  // namespace

void drawWebPage(cairo_t* cr, const web::WebPageView& page, ui::Point offset, const ui::Rect& bounds) {
    const double top = offset.y, bottom = offset.y + bounds.height();
    cairo_save(cr);
    cairo_translate(cr, -draw::clampCoordinate(offset.x), 0);
    for (const auto& piece : page.laidOut()) {
        // Example with offset.y=1000 and height 500: a piece at top 1600 is skipped, while one at
        // top 900 with height 150 is drawn, since it reaches 1050.
        if (piece.top > bottom || piece.top + piece.layout.height < top) continue;
        // dy turns a paint's piece-relative y into view coordinates.
        const double dy = piece.top - offset.y;
        for (const auto& paint : piece.layout.paints) {
            const ui::Rect r{paint.frame.x(), paint.frame.y() + dy, paint.frame.width(), paint.frame.height()};
            // Text may reach a little beyond its box (accents, descenders).
            if (r.maxY() + 8 < 0 || r.y() - 8 > bounds.height()) continue;
            switch (paint.kind) {
                case web::WebPaint::Kind::Fill:
                    draw::fillRect(cr, r, paint.color);
                    break;
                case web::WebPaint::Kind::Text:
                    drawWebText(cr, paint, dy);
                    break;
                case web::WebPaint::Kind::Picture:
                    // A picture on its way leaves its room empty.
                    if (paint.image) draw::image(cr, paint.image, r, ui::ContentMode::ScaleToFill);
                    break;
                case web::WebPaint::Kind::Marker:
                    drawMarker(cr, paint, r);
                    break;
            }
        }
    }
    cairo_restore(cr);
}

}  // namespace display
