/*
 * Thin drawing steps over a cairo context. The fill, stroke, line and text helpers each build
 * their own path, pick the colour through setColor, and consume the path, so nothing is left over
 * for the next call. roundedRect only adds a path, for callers that paint it themselves. setColor
 * maps a negative alpha to the CLEAR operator, and that operator stays on the context until the
 * next setColor or verticalGradient call sets OVER again. text lays out through ui::TextMetrics
 * while holding its lock.
 */
#include "Canvas.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/TextMetrics.h"

namespace art {

// Positive amounts scale each channel towards 0 and negative ones move it towards 1 by that share
// of the gap; alpha is kept. For example 0.5 with 0.2 gives 0.4, and 0.5 with -0.2 gives 0.6.
Color darker(Color c, double amount) {
    auto move = [amount](double v) { return amount >= 0 ? v * (1 - amount) : v + (1 - v) * -amount; };
    return {move(c.red), move(c.green), move(c.blue), c.alpha};
}

// A negative alpha switches to CLEAR, and the source alpha is then set to 1 so that the negative
// value never reaches cairo. Any other colour restores OVER, which undoes an earlier clear.
void setColor(cairo_t* cr, Color c) {
    const bool clearing = c.alpha < 0;
    cairo_set_operator(cr, clearing ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, clearing ? 1 : c.alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the shorter side, so w=10, h=4, r=5 draws with r=2 and gives
    // fully round ends.
    r = std::min({r, w / 2, h / 2});
    const double pi = std::numbers::pi;
    // Starts a fresh sub-path so no line joins it to a current point; the arcs then run from the
    // top-right corner round through bottom-right, bottom-left and top-left.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void fillRect(cairo_t* cr, double x, double y, double w, double h, Color c) {
    cairo_rectangle(cr, x, y, w, h);
    setColor(cr, c);
    cairo_fill(cr);
}

void fillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, Color c) {
    roundedRect(cr, x, y, w, h, r);
    setColor(cr, c);
    cairo_fill(cr);
}

// With width 2 on a 10x10 box at the origin, the path runs 8x8 from (1,1) with radius r-1, so the
// stroke's outer edge meets the box; the radius never goes below 0.
void strokeRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, double width, Color c) {
    // Inset by half the pen so that the outline stays inside the box.
    roundedRect(cr, x + width / 2, y + width / 2, w - width, h - width, std::max(0.0, r - width / 2));
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void fillCircle(cairo_t* cr, double cx, double cy, double r, Color c) {
    // Opening a new sub-path keeps the arc from being joined to any current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    setColor(cr, c);
    cairo_fill(cr);
}

void strokeCircle(cairo_t* cr, double cx, double cy, double r, double width, Color c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Color c) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Color top, Color bottom) {
    // The gradient runs along y only, from y to y+h, so the x of its axis does not matter.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.red, top.green, top.blue, top.alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.red, bottom.green, bottom.blue, bottom.alpha);
    cairo_rectangle(cr, x, y, w, h);
    // OVER is set explicitly because a previous hole colour may have left CLEAR on the context.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // cairo holds its own reference while the pattern is the source, so it can be released after
    // the fill.
    cairo_pattern_destroy(p);
}

void text(cairo_t* cr, const std::string& s, const ui::Font& font, double x, double y, double w, double h,
          ui::TextAlignment alignment, Color c) {
    // The lock is held until return, covering layout creation, drawing and release of the layout.
    auto lock = ui::TextMetrics::lock();
    auto* layout = static_cast<PangoLayout*>(
        ui::TextMetrics::createLayout(cr, s, font, w, ui::LineBreak::WordWrap, alignment));
    // If no layout is made, nothing is drawn.
    if (!layout) return;
    int width = 0, height = 0;
    pango_layout_get_size(layout, &width, &height);
    // Pango reports sizes in Pango units; dividing by PANGO_SCALE gives user units.
    const double textHeight = double(height) / PANGO_SCALE;
    // save/restore keeps the operator, source and current point set here from leaking to the
    // caller.
    cairo_save(cr);
    setColor(cr, c);
    // This centres the text vertically: h=20 with a 14-unit-high layout starts 3 units below y.
    // Horizontal placement comes from the layout's width w and alignment.
    cairo_move_to(cr, x, y + (h - textHeight) / 2);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    // The layout from createLayout is released here, so this function owns it.
    g_object_unref(layout);
}

}  // namespace art
