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
const ui::Color kResultRed = ui::Color::rgb255(225, 45, 45);
const ui::Color kSearchTeal = ui::Color::rgb255(8, 177, 180);

constexpr int kChosenResult = 1001;
constexpr int kSearchAround = 101;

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

// A drop pin: a round head of the radius around (cx, cy) that narrows to
// its point at tipY, filled with color under a white rim, with a white dot
// of holeRatio times the radius in the head.
void dropPin(cairo_t* cr, double cx, double cy, double radius, double tipY, const ui::Color& color,
             double holeRatio) {
    // The head and the point meet along the tangents from the tip.
    const double d = tipY - cy;
    const double angle = d > radius ? std::acos(radius / d) : 0;
    const double down = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, down + angle, down - angle + 2 * std::numbers::pi);
    cairo_line_to(cr, cx, tipY);
    cairo_close_path(cr);
    draw::setColor(cr, color);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    draw::setColor(cr, ui::Color::white());
    cairo_stroke(cr);
    fillCircle(cr, cx, cy, radius * holeRatio, ui::Color::white());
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
    dropPin(cr, cx, cy, radius, r.maxY() - 1.5, kLocatedBlue, 0.4);
}

// The chosen result: a red drop pin with a white dot, its point at the foot
// (where the page pins it, 0.9 of the icon's height down).
void resultPin(cairo_t* cr, const ui::Rect& r) {
    const double radius = std::min(r.width() * 0.42, r.height() * 0.32);
    dropPin(cr, r.midX(), r.y() + radius + 1, radius, r.y() + r.height() * 0.9, kResultRed, 0.38);
}

// Search around: a teal round badge with a white magnifier and the word "周边"
// below it.
void searchAround(cairo_t* cr, const ui::Rect& r) {
    const double radius = std::min(r.width(), r.height()) / 2;
    const double cx = r.midX(), cy = r.midY();
    fillCircle(cr, cx, cy, radius, kSearchTeal);
    const double lens = radius * 0.3;
    const double lx = cx - radius * 0.08, ly = cy - radius * 0.3;
    cairo_new_sub_path(cr);
    cairo_arc(cr, lx, ly, lens, 0, 2 * std::numbers::pi);
    cairo_set_line_width(cr, std::max(1.0, radius * 0.12));
    draw::setColor(cr, ui::Color::white());
    cairo_stroke(cr);
    const double k = lens * std::numbers::sqrt2 / 2;
    cairo_move_to(cr, lx + k, ly + k);
    cairo_line_to(cr, lx + k + lens * 0.7, ly + k + lens * 0.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    draw::TextStyle style;
    style.font = ui::Font::boldSystem(std::max(5.0, radius * 0.55));
    style.color = ui::Color::white();
    style.alignment = ui::TextAlignment::Center;
    style.lineBreak = ui::LineBreak::Clip;
    draw::text(cr, "周边", style, {cx - radius, cy + radius * 0.12, 2 * radius, radius * 0.7});
}

}  // namespace

bool drawTripButtonIcon(cairo_t* cr, int iconId, const ui::Rect& raw) {
    if (iconId != kSearchAround) return false;
    const ui::Rect r = draw::sane(raw);
    if (r.isEmpty()) return true;
    cairo_save(cr);
    cairo_new_path(cr);
    searchAround(cr, r);
    cairo_restore(cr);
    return true;
}

bool drawTripMarkerIcon(cairo_t* cr, int iconId, const ui::Rect& raw) {
    const ui::Rect r = draw::sane(raw);
    switch (iconId) {
        case mapkit::MBIcon::kDisclosure:
        case mapkit::MBIcon::kTransferStop:
        case mapkit::MBIcon::kBoardingStop:
        case mapkit::MBIcon::kAlightingStop:
        case kChosenResult:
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
        case kChosenResult: resultPin(cr, r); break;
        default: break;
    }
    cairo_restore(cr);
    return true;
}

}  // namespace display
