#include "display/TripMapIcons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/Drawing.h"
#include "mapkit/MBAnnotation.h"

namespace display {

namespace {

const ui::Color kLocatedBlue = ui::Color::rgb255(0, 122, 255);
const ui::Color kTransferOrange = ui::Color::rgb255(245, 140, 20);
const ui::Color kBoardingGreen = ui::Color::rgb255(35, 170, 75);
const ui::Color kAlightingRed = ui::Color::rgb255(230, 60, 50);

void fillCircle(cairo_t* cr, double cx, double cy, double r, const ui::Color& fill) {
    if (!(r > 0)) return;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    draw::setColor(cr, fill);
    cairo_fill(cr);
}

// A round badge on the stop itself: centred where the app pins its stop
// markers (the middle of the icon, 0.8 of its height down), so that a start
// or end pin standing on the same stop keeps its head in sight above it.
void stopBadge(cairo_t* cr, const ui::Rect& r, const ui::Color& color, const char* word) {
    const double radius = std::min(r.width(), r.height()) * 0.4;
    const double cx = r.midX(), cy = r.y() + r.height() * 0.8;
    fillCircle(cr, cx, cy, radius + 1.5, ui::Color::white());
    fillCircle(cr, cx, cy, radius, color);
    draw::TextStyle style;
    style.font = ui::Font::boldSystem(std::max(6.0, radius * 1.2));
    style.color = ui::Color::white();
    style.alignment = ui::TextAlignment::Center;
    style.lineBreak = ui::LineBreak::Clip;
    draw::text(cr, word, style, {cx - radius, cy - radius, 2 * radius, 2 * radius});
}

// Where the rider was located: a blue pin with a white hole, on a faint
// shadow at its foot.
void locatedRider(cairo_t* cr, const ui::Rect& r) {
    const double radius = std::min(r.width() * 0.8, r.height() * 0.75) / 2;
    const double cx = r.midX(), cy = r.y() + radius + 0.5;
    cairo_save(cr);
    cairo_translate(cr, cx, r.maxY() - 1.5);
    cairo_scale(cr, radius, radius * 0.35);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
    draw::setColor(cr, ui::Color::black().withAlpha(0.25));
    cairo_fill(cr);
    // The head and the point meet along the tangents from the tip.
    const double tipY = r.maxY() - 1.5;
    const double d = tipY - cy;
    const double angle = d > radius ? std::acos(radius / d) : 0;
    const double down = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, down + angle, down - angle + 2 * std::numbers::pi);
    cairo_line_to(cr, cx, tipY);
    cairo_close_path(cr);
    draw::setColor(cr, kLocatedBlue);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    draw::setColor(cr, ui::Color::white());
    cairo_stroke(cr);
    fillCircle(cr, cx, cy, radius * 0.4, ui::Color::white());
}

}  // namespace

bool drawTripMarkerIcon(cairo_t* cr, int iconId, const ui::Rect& raw) {
    const ui::Rect r = draw::sane(raw);
    switch (iconId) {
        case mapkit::MBIcon::kDisclosure:
        case mapkit::MBIcon::kTransferStop:
        case mapkit::MBIcon::kBoardingStop:
        case mapkit::MBIcon::kAlightingStop:
            break;
        default:
            return false;
    }
    if (r.isEmpty()) return true;
    cairo_save(cr);
    cairo_new_path(cr);
    switch (iconId) {
        case mapkit::MBIcon::kDisclosure: locatedRider(cr, r); break;
        case mapkit::MBIcon::kTransferStop: stopBadge(cr, r, kTransferOrange, "换"); break;
        case mapkit::MBIcon::kBoardingStop: stopBadge(cr, r, kBoardingGreen, "上"); break;
        case mapkit::MBIcon::kAlightingStop: stopBadge(cr, r, kAlightingRed, "下"); break;
        default: break;
    }
    cairo_restore(cr);
    return true;
}

}  // namespace display
