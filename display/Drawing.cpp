/*
 * Drawing helpers over cairo that turn non-finite or out-of-range geometry and colours into usable
 * values first. finiteOr, clampCoordinate and sane replace NaN and infinities with 0 and clamp to
 * kMaxCoordinate. Fills, rounded rects and ring-built shadows sit on top of those. image places a
 * picture by content mode, asks ImageCache for a surface at its device-pixel size, and paints it.
 * text lays out with Pango under the TextMetrics lock, works out how many lines fit, and draws a
 * shadow pass and then the text.
 */
#include "display/Drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "display/ImageCache.h"
#include "ui/TextMetrics.h"

namespace display::draw {

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// NaN and infinities become 0 before the clamp.
double clampCoordinate(double v) { return std::clamp(finiteOr(v, 0), -kMaxCoordinate, kMaxCoordinate); }

bool isFinite(const ui::Rect& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

ui::Rect sane(const ui::Rect& r) {
    // Sizes may reach 2*kMaxCoordinate, so a rect starting at -max can still span to +max.
    // Negative sizes become 0.
    const auto extent = [](double v) { return std::clamp(finiteOr(v, 0), 0.0, 2 * kMaxCoordinate); };
    return {clampCoordinate(r.x()), clampCoordinate(r.y()), extent(r.width()), extent(r.height())};
}

ui::Rect inset(const ui::Rect& r, double dx, double dy) {
    // A negative inset grows the rect; a size never goes below 0.
    return {r.x() + dx, r.y() + dy, std::max(0.0, r.width() - 2 * dx), std::max(0.0, r.height() - 2 * dy)};
}

ui::Rect inset(const ui::Rect& r, const ui::EdgeInsets& e) {
    const double left = finiteOr(e.left, 0), right = finiteOr(e.right, 0);
    const double top = finiteOr(e.top, 0), bottom = finiteOr(e.bottom, 0);
    return {r.x() + left, r.y() + top, std::max(0.0, r.width() - left - right),
            std::max(0.0, r.height() - top - bottom)};
}

ui::Color sane(const ui::Color& c) {
    const auto unit = [](double v) { return std::clamp(finiteOr(v, 0), 0.0, 1.0); };
    return {unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha)};
}

bool isVisible(const ui::Color& c) { return sane(c).alpha > 0; }

void setColor(cairo_t* cr, const ui::Color& c, double alpha) {
    const ui::Color s = sane(c);
    // The extra alpha multiplies the colour's own; a NaN alpha gives a transparent source.
    cairo_set_source_rgba(cr, s.red, s.green, s.blue, s.alpha * std::clamp(finiteOr(alpha, 0), 0.0, 1.0));
}

void roundedRect(cairo_t* cr, const ui::Rect& raw, double radius) {
    const ui::Rect r = sane(raw);
    // Capped at half the shorter side so the corner arcs cannot overlap: a 100x30 rect caps at 15.
    radius = std::clamp(finiteOr(radius, 0), 0.0, std::min(r.width(), r.height()) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    constexpr double kQuarter = std::numbers::pi / 2;
    // A new subpath keeps the first arc from drawing a line from any current point.
    cairo_new_sub_path(cr);
    // With y pointing down, angles grow clockwise: the corners go top right, bottom right, bottom
    // left, top left, joined by straight sides.
    cairo_arc(cr, r.maxX() - radius, r.y() + radius, radius, -kQuarter, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, kQuarter);
    cairo_arc(cr, r.x() + radius, r.maxY() - radius, radius, kQuarter, 2 * kQuarter);
    cairo_arc(cr, r.x() + radius, r.y() + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

void fillRect(cairo_t* cr, const ui::Rect& r, const ui::Color& c, double radius) {
    if (!isVisible(c) || sane(r).isEmpty()) return;
    setColor(cr, c);
    roundedRect(cr, r, radius);
    cairo_fill(cr);
}

void shadow(cairo_t* cr, const ui::Rect& raw, double radius, const ui::Color& color, double opacity,
            ui::Size offset, double blur) {
    // The requested opacity is scaled by the colour's own alpha.
    opacity = std::clamp(finiteOr(opacity, 0), 0.0, 1.0) * sane(color).alpha;
    const ui::Rect r = sane(raw);
    if (opacity <= 0 || r.isEmpty()) return;
    blur = std::clamp(finiteOr(blur, 0), 0.0, 50.0);
    const ui::Rect moved{r.x() + clampCoordinate(offset.width), r.y() + clampCoordinate(offset.height), r.width(),
                         r.height()};
    const int steps = blur > 0 ? 4 : 1;
    // Each ring adds the same alpha, so the middle, covered by all of them,
    // reaches the layer's opacity and the edge fades out over the blur.
    const double each = 1 - std::pow(1 - std::min(opacity, 0.999), 1.0 / steps);
    for (int i = steps; i >= 1; --i) {
        // The widest ring is drawn first: blur 8 grows by 7, 5, 3, then 1.
        const double grow = blur * (i - 0.5) / steps;
        // Alpha 1 on the colour, because its alpha is already in each.
        setColor(cr, sane(color).withAlpha(1), each);
        roundedRect(cr, inset(moved, -grow, -grow), radius + grow);
        cairo_fill(cr);
    }
}

ui::Rect placeImage(ui::Size natural, const ui::Rect& r, ui::ContentMode mode) {
    const double w = natural.width, h = natural.height;
    // A non-positive or NaN natural size gives an empty rect.
    if (!(w > 0) || !(h > 0)) return {};
    switch (mode) {
        case ui::ContentMode::ScaleToFill:
            return r;
        case ui::ContentMode::ScaleAspectFit:
        case ui::ContentMode::ScaleAspectFill: {
            const double sx = r.width() / w, sy = r.height() / h;
            // Fit takes the smaller scale so the whole picture shows; Fill takes the larger so it
            // covers r. 200x100 into 100x100 gives 100x50 for Fit and 200x100, starting 50 left of
            // r, for Fill.
            const double s = mode == ui::ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            return {r.midX() - w * s / 2, r.midY() - h * s / 2, w * s, h * s};
        }
        case ui::ContentMode::Center:
            return {r.midX() - w / 2, r.midY() - h / 2, w, h};
        case ui::ContentMode::Top:
            return {r.midX() - w / 2, r.y(), w, h};
        case ui::ContentMode::Bottom:
            return {r.midX() - w / 2, r.maxY() - h, w, h};
        case ui::ContentMode::Left:
            return {r.x(), r.midY() - h / 2, w, h};
        case ui::ContentMode::Right:
            return {r.maxX() - w, r.midY() - h / 2, w, h};
    }
    // Reached only for a mode value the switch does not list, which stretches the picture to r.
    return r;
}

ImageDrawn image(cairo_t* cr, const std::shared_ptr<ui::Image>& picture, const ui::Rect& r, ui::ContentMode mode,
                 double alpha) {
    if (!picture || !(alpha > 0)) return ImageDrawn::Nothing;
    const ui::Size natural = picture->size();
    if (!(natural.width > 0) || !(natural.height > 0) || !std::isfinite(natural.width) ||
        !std::isfinite(natural.height)) {
        return ImageDrawn::Nothing;  // a header of no size: nothing that decodes
    }
    const ui::Rect dest = sane(placeImage(natural, sane(r), mode));
    if (dest.width() < 1e-3 || dest.height() < 1e-3) return ImageDrawn::Nothing;

    // The pixels the picture covers on the surface: the context may be
    // scaled (the window's and a screenshot's scale) or turned (a view's
    // transform). The picture is asked for at that size, so that drawing it
    // copies pixels rather than decoding or scaling it down each time.
    const auto devicePixels = [cr](double dx, double dy) {
        cairo_user_to_device_distance(cr, &dx, &dy);
        const double length = std::hypot(dx, dy);
        // The length is rounded and held between 1 and 2^20 pixels; a non-finite one gives 1.
        return std::isfinite(length) ? int(std::clamp(std::lround(length), 1L, long(1) << 20)) : 1;
    };
    int width = devicePixels(dest.width(), 0), height = devicePixels(0, dest.height());
    // Never decoded at more pixels than what it is drawn on (the screen)
    // holds: a picture drawn larger shows scaled up.
    if (cairo_surface_t* target = cairo_get_target(cr); cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        const double room = double(cairo_image_surface_get_width(target)) * cairo_image_surface_get_height(target);
        // Both sides are scaled by the same factor until the area fits: 4000x3000 on a 2000x1500
        // target gives fit 0.5, so 2000x1500.
        const double fit = std::sqrt(std::max(1.0, room) / (double(width) * height));
        if (fit < 1) {
            width = std::max(1, int(width * fit));
            height = std::max(1, int(height * fit));
        }
    }
    bool decoding = false;
    SurfaceRef surface = ImageCache::surfaceFor(picture, width, height, &decoding);
    // No surface while the picture is still decoding reports Decoding rather than Nothing.
    if (!surface) return decoding ? ImageDrawn::Decoding : ImageDrawn::Nothing;
    const double pw = cairo_image_surface_get_width(surface.get());
    const double ph = cairo_image_surface_get_height(surface.get());
    if (pw <= 0 || ph <= 0) return ImageDrawn::Nothing;

    cairo_save(cr);
    cairo_translate(cr, dest.x(), dest.y());
    // The scale maps whatever size the cache returned onto dest.
    cairo_scale(cr, dest.width() / pw, dest.height() / ph);
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    // Padding the edges and clipping to the picture keeps a stretched
    // picture's border crisp instead of fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::min(alpha, 1.0));
    cairo_restore(cr);
    return ImageDrawn::Shown;
}

std::string cutText(const std::string& text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

double lineWidth(const std::string& text, const ui::Font& font, double maxWidth) {
    return ui::TextMetrics::measure(cutText(text), font, {maxWidth, 0}, ui::LineBreak::Clip).width;
}

namespace {

double points(int units) { return static_cast<double>(units) / PANGO_SCALE; }

bool truncates(ui::LineBreak mode) {
    return mode == ui::LineBreak::TruncateHead || mode == ui::LineBreak::TruncateTail ||
           mode == ui::LineBreak::TruncateMiddle;
}

PangoEllipsizeMode ellipsizeFor(ui::LineBreak mode) {
    switch (mode) {
        case ui::LineBreak::TruncateHead:
            return PANGO_ELLIPSIZE_START;
        case ui::LineBreak::TruncateMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        default:
            return PANGO_ELLIPSIZE_END;
    }
}

struct Line {
    PangoLayoutLine* line;  // owned by the layout
    double originX;         // where the line starts, in layout coordinates
    double baseline;
    double width;
    double bottom;
};

std::vector<Line> linesOf(PangoLayout* layout) {
    std::vector<Line> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical, own;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        pango_layout_line_get_extents(line, nullptr, &own);
        // originX is the line's start in layout coordinates: the line's logical x in the layout
        // less its x about its own origin.
        lines.push_back({line, points(logical.x - own.x), points(pango_layout_iter_get_baseline(iter)),
                         points(logical.width), points(logical.y + logical.height)});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines;
}

struct LayoutRelease {
    void operator()(PangoLayout* l) const {
        if (l) g_object_unref(l);
    }
};

}  // namespace

ui::Size text(cairo_t* cr, const std::string& raw, const TextStyle& style, const ui::Rect& rawBox) {
    const ui::Rect box = sane(rawBox);
    if (raw.empty() || box.width() <= 0 || !std::isfinite(style.font.size) || !(style.font.size > 0)) return {};
    if (!isVisible(style.color) && !isVisible(style.shadowColor)) return {};
    const std::string content = cutText(raw);
    // The lock is held through layout and drawing.
    auto pangoLock = ui::TextMetrics::lock();

    // A label of several lines wraps even when it truncates: the truncation
    // marks its last line. Clip keeps every paragraph on one unbroken line.
    const bool single = style.maxLines == 1;
    ui::LineBreak mode = style.lineBreak;
    // More than one line always wraps, by word unless CharWrap is asked for; truncation is applied
    // below only to the last line shown.
    if (!single && mode != ui::LineBreak::CharWrap) mode = ui::LineBreak::WordWrap;
    std::unique_ptr<PangoLayout, LayoutRelease> layout(static_cast<PangoLayout*>(
        ui::TextMetrics::createLayout(cr, content, style.font, box.width(), mode, style.alignment, box.height())));
    if (!layout) return {};

    std::vector<Line> lines = linesOf(layout.get());
    std::size_t fit = 0;
    while (fit < lines.size() && lines[fit].bottom <= box.height() + 0.5) ++fit;
    // At least one line is shown even when none fits.
    std::size_t shown = std::max<std::size_t>(1, fit);
    if (style.maxLines > 0) shown = std::min(shown, std::size_t(style.maxLines));
    shown = std::min(shown, lines.size());
    if (!single && shown < lines.size() && truncates(style.lineBreak)) {
        pango_layout_set_ellipsize(layout.get(), ellipsizeFor(style.lineBreak));
        // A negative height limits each paragraph to that many lines with the ellipsis. The lines
        // are read again because Pango lays the text out anew.
        pango_layout_set_height(layout.get(), -static_cast<int>(shown));
        lines = linesOf(layout.get());
        shown = std::min(shown, lines.size());
    }
    if (lines.empty() || shown == 0) return {};

    // The block ends at the bottom of the last line shown, which sets both the vertical centring
    // and the returned height.
    const double blockHeight = lines[shown - 1].bottom;
    const double top = style.centreVertically ? box.y() + (box.height() - blockHeight) / 2 : box.y();
    // Pango aligns a layout that has a width; one without (Clip) is aligned here.
    const bool hasWidth = pango_layout_get_width(layout.get()) > 0;
    double widest = 0;
    for (std::size_t i = 0; i < shown; ++i) widest = std::max(widest, lines[i].width);

    cairo_save(cr);
    if (!hasWidth) {
        // Only without a width: a band far above and below the box cuts overlong lines at its left
        // and right edges.
        cairo_rectangle(cr, box.x(), box.y() - box.height() - 1000, box.width(), 3 * box.height() + 2000);
        cairo_clip(cr);
    }
    const auto drawLines = [&](const ui::Color& color, double dx, double dy) {
        setColor(cr, color);
        for (std::size_t i = 0; i < shown; ++i) {
            double x = box.x() + lines[i].originX;
            if (!hasWidth) {
                const double room = box.width() - lines[i].width;
                if (style.alignment == ui::TextAlignment::Center) x += room / 2;
                if (style.alignment == ui::TextAlignment::Right) x += room;
            }
            // show_layout_line draws from the baseline, so each line moves to its baseline offset
            // below top.
            cairo_move_to(cr, x + dx, top + lines[i].baseline + dy);
            pango_cairo_show_layout_line(cr, lines[i].line);
        }
    };
    // The shadow is drawn first, offset, so the text covers it.
    if (isVisible(style.shadowColor)) {
        drawLines(style.shadowColor, finiteOr(style.shadowOffset.width, 0), finiteOr(style.shadowOffset.height, 0));
    }
    if (isVisible(style.color)) drawLines(style.color, 0, 0);
    cairo_restore(cr);
    // Returns the widest shown line and the block height, not the size of the box.
    return {widest, blockHeight};
}

}  // namespace display::draw
