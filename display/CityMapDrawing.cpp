/*
 * Draws a city map's features in a map view's coordinates and places their names. drawCityMap
 * keeps the features shown at the zoom whose bounds meet the margin-widened visible world. It
 * fills land use, then water, then strokes waterways, dashed borders, and all road casings before
 * all roads. drawCityMapNames filters with named(), orders by namePriority, and sends each feature
 * to namePlace, nameArea or nameLine. All three test a box against one shared Placed record and
 * append it once drawn, so earlier names keep their room. traceClippedPath and clipSegmentTo cut
 * geometry to a rect before cairo sees it.
 */
#include "display/CityMapDrawing.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "display/Drawing.h"
#include "ui/TextMetrics.h"

namespace display {

// Named, not anonymous: the map's other drawing file has helpers of its own.
namespace citymap {

using mapkit::MBMapFeature;
using mapkit::MBMapFeatureKind;

constexpr double kMetresPerUnit = 1.1132;  // 0.00001 degree of latitude
// Lines and areas are traced this far beyond the view, so wide lines and
// their casings end outside it.
constexpr double kMargin = 40;

const ui::Color kUrban = ui::Color::rgb255(228, 222, 212);
const ui::Color kWater = ui::Color::rgb255(166, 205, 238);
const ui::Color kPark = ui::Color::rgb255(197, 228, 183);
const ui::Color kSquare = ui::Color::rgb255(226, 224, 231);
const ui::Color kBoundary = ui::Color::rgb255(150, 125, 170);
const ui::Color kStreet = ui::Color::white();
const ui::Color kStreetCasing = ui::Color::rgb255(206, 200, 190);
const ui::Color kMajor = ui::Color::rgb255(255, 228, 150);
const ui::Color kMajorCasing = ui::Color::rgb255(218, 180, 105);
const ui::Color kExpressway = ui::Color::rgb255(247, 170, 95);
const ui::Color kExpresswayCasing = ui::Color::rgb255(205, 125, 60);

// A line's width on the ground and the least it is drawn at.
struct LineLook {
    double metres = 0;
    // In points: the floor cityMapLineWidth applies once the ground width gets thinner than this.
    double least = 1;
};

// Kinds with no look give nullopt, which cityMapLineWidth turns into 0. Boundary's 0 metres means
// it is always drawn at its least, 1.2.
std::optional<LineLook> lineLook(MBMapFeatureKind kind) {
    switch (kind) {
    case MBMapFeatureKind::Street: return LineLook{30, 1.0};
    case MBMapFeatureKind::MajorRoad: return LineLook{44, 1.6};
    case MBMapFeatureKind::Expressway: return LineLook{40, 1.8};
    case MBMapFeatureKind::River: return LineLook{150, 1.5};
    case MBMapFeatureKind::Stream: return LineLook{14, 1.2};
    case MBMapFeatureKind::Boundary: return LineLook{0, 1.2};
    default: return std::nullopt;
    }
}

// The shape comes from the kind, not the points, so the kind alone decides whether a feature is
// filled and named at its middle.
bool isArea(const MBMapFeature& f) { return mapkit::mbMapShapeOf(std::uint8_t(f.kind)) == mapkit::MBMapShape::Area; }

// Only the size of the bounds is used, because the view's own space starts at its origin. sane()
// keeps a non-finite or huge size out of the projection.
ui::Rect viewRect(const mapkit::MBMapView& map) {
    const ui::Rect b = draw::sane(map.bounds());
    return {0, 0, b.width(), b.height()};
}

// What part of the world the view shows, widened by margin points.
mapkit::MBMapBounds visibleWorld(const mapkit::MBMapView& map, double margin) {
    // A negative inset grows the rect: margin 40 on a 320x480 view spans -40,-40 to 360,520.
    const ui::Rect r = draw::inset(viewRect(map), -margin, -margin);
    // All four corners are projected and their extremes kept, since the projection need not keep
    // the view's axes or directions.
    mapkit::MBMapBounds out{map.worldPointFromView({r.x(), r.y()}), map.worldPointFromView({r.x(), r.y()})};
    for (const ui::Point p : {ui::Point{r.maxX(), r.y()}, ui::Point{r.x(), r.maxY()}, ui::Point{r.maxX(), r.maxY()}}) {
        const mapkit::MapPoint w = map.worldPointFromView(p);
        out.least = {std::min(out.least.x, w.x), std::min(out.least.y, w.y)};
        out.greatest = {std::max(out.greatest.x, w.x), std::max(out.greatest.y, w.y)};
    }
    return out;
}

// Closed intervals on both axes, so bounds that only touch still count as overlapping.
bool overlaps(const mapkit::MBMapBounds& a, const mapkit::MBMapBounds& b) {
    return a.least.x <= b.greatest.x && b.least.x <= a.greatest.x && a.least.y <= b.greatest.y &&
           b.least.y <= a.greatest.y;
}

std::vector<ui::Point> projected(const mapkit::MBMapView& map, const std::vector<mapkit::MapPoint>& points) {
    std::vector<ui::Point> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(map.viewPointFromWorld(p));
    return out;
}

// The part of a ring within r (Sutherland-Hodgman, one edge of r at a time).
std::vector<ui::Point> clipRing(std::vector<ui::Point> ring, const ui::Rect& r) {
    // Walks each edge from the previous point a to b. Entering keeps the crossing and b, staying
    // inside keeps b, leaving keeps only the crossing, and staying outside keeps nothing.
    const auto clipEdge = [](const std::vector<ui::Point>& in, auto inside, auto cut) {
        std::vector<ui::Point> out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            // The index wraps, so the first edge runs from the last point and the ring stays
            // closed.
            const ui::Point a = in[(i + in.size() - 1) % in.size()], b = in[i];
            const bool ia = inside(a), ib = inside(b);
            if (ib) {
                if (!ia) out.push_back(cut(a, b));
                out.push_back(b);
            } else if (ia) {
                out.push_back(cut(a, b));
            }
        }
        return out;
    };
    const auto atX = [](double x) {
        // Called only when a and b lie on opposite sides of x, so b.x - a.x is never zero here.
        return [x](ui::Point a, ui::Point b) { return ui::Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](ui::Point a, ui::Point b) { return ui::Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    // Each of the four passes may empty the ring; an empty ring passes through the rest unchanged.
    ring = clipEdge(ring, [&](ui::Point p) { return p.x >= r.x(); }, atX(r.x()));
    ring = clipEdge(ring, [&](ui::Point p) { return p.x <= r.maxX(); }, atX(r.maxX()));
    ring = clipEdge(ring, [&](ui::Point p) { return p.y >= r.y(); }, atY(r.y()));
    ring = clipEdge(ring, [&](ui::Point p) { return p.y <= r.maxY(); }, atY(r.maxY()));
    return ring;
}

void fillArea(cairo_t* cr, const mapkit::MBMapView& map, const MBMapFeature& f, const ui::Color& color) {
    // Clipping to the margin-grown view keeps far vertices out of cairo's coordinate range. Fewer
    // than three points left means nothing to fill.
    const auto ring = clipRing(projected(map, f.points), draw::inset(viewRect(map), -kMargin, -kMargin));
    if (ring.size() < 3) return;
    cairo_new_path(cr);
    cairo_move_to(cr, ring[0].x, ring[0].y);
    for (std::size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x, ring[i].y);
    cairo_close_path(cr);
    draw::setColor(cr, color);
    cairo_fill(cr);
}

void strokeLine(cairo_t* cr, const mapkit::MBMapView& map, const MBMapFeature& f, double width,
                const ui::Color& color) {
    cairo_new_path(cr);
    traceClippedPath(cr, projected(map, f.points), false, draw::inset(viewRect(map), -kMargin, -kMargin));
    cairo_set_line_width(cr, width);
    draw::setColor(cr, color);
    cairo_stroke(cr);
}

ui::Color areaColor(MBMapFeatureKind kind) {
    switch (kind) {
    case MBMapFeatureKind::Urban: return kUrban;
    case MBMapFeatureKind::Water: return kWater;
    case MBMapFeatureKind::Park: return kPark;
    // Any other area kind, Square included, is filled in kSquare.
    default: return kSquare;
    }
}

// ---- Names

struct Placed {
    // Boxes of names already drawn, together with the rects the caller passes in.
    std::vector<ui::Rect> taken;
    // The view inset by 2 points; a name must lie wholly inside it.
    ui::Rect view;
    // The view's own lines (a bus line, a walk), as drawn.
    std::vector<LineSegment> lines;

    // A box fits only when it is finite, inside view, and clear of every taken box and every line.
    // Each line is tested by growing the box by its half-width and clipping a copy of the segment
    // to it.
    bool fits(const ui::Rect& box) const {
        if (!draw::isFinite(box) || box.x() < view.x() || box.y() < view.y() || box.maxX() > view.maxX() ||
            box.maxY() > view.maxY()) {
            return false;
        }
        if (std::any_of(taken.begin(), taken.end(), [&](const ui::Rect& r) { return r.intersects(box); })) return false;
        return std::none_of(lines.begin(), lines.end(), [&](const LineSegment& s) {
            ui::Point a = s.a, b = s.b;
            return clipSegmentTo(a, b, draw::inset(box, -s.halfWidth, -s.halfWidth));
        });
    }
};

struct NameLook {
    ui::Font font;
    ui::Color color;
};

NameLook nameLook(MBMapFeatureKind kind) {
    switch (kind) {
    case MBMapFeatureKind::PlaceLabel: return {ui::Font::boldSystem(14), ui::Color::rgb255(60, 60, 60)};
    case MBMapFeatureKind::Water:
    case MBMapFeatureKind::River:
    case MBMapFeatureKind::Stream: return {ui::Font::system(12), ui::Color::rgb255(45, 100, 170)};
    case MBMapFeatureKind::Park: return {ui::Font::system(11), ui::Color::rgb255(50, 110, 50)};
    case MBMapFeatureKind::MajorRoad:
    case MBMapFeatureKind::Expressway: return {ui::Font::boldSystem(11), ui::Color::rgb255(110, 80, 30)};
    default: return {ui::Font::system(11), ui::Color::rgb255(85, 85, 85)};
    }
}

// The text with a light halo, its box's top left at the origin, turned by
// angle (radians) about the box's middle.
void haloText(cairo_t* cr, const std::string& text, const NameLook& look, ui::Point centre, double angle) {
    // No width and Clip keep the text on one line; the measured size then centres it on centre.
    auto* layout = static_cast<PangoLayout*>(
        ui::TextMetrics::createLayout(cr, text, look.font, 0, ui::LineBreak::Clip, ui::TextAlignment::Left));
    if (!layout) return;
    const ui::Size size = ui::TextMetrics::measure(text, look.font, {0, 0}, ui::LineBreak::Clip);
    cairo_save(cr);
    cairo_translate(cr, centre.x, centre.y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -size.width / 2, -size.height / 2);
    // The glyph outlines are first stroked 3 wide in translucent white as the halo, then the text
    // is shown over them. The second move_to is needed because the stroke clears the path and
    // current point.
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3);
    draw::setColor(cr, ui::Color::white(1, 0.9));
    cairo_stroke(cr);
    cairo_move_to(cr, -size.width / 2, -size.height / 2);
    draw::setColor(cr, look.color);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    // Splits at UTF-8 character boundaries, not bytes, so a multi-byte letter stays whole when
    // drawn alone.
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) out.emplace_back(p, g_utf8_next_char(p) - p);
    return out;
}

// The point so far along a path of points.
ui::Point pointAlong(const std::vector<ui::Point>& path, double distance) {
    // Subtracts segment lengths until the distance falls inside one, then interpolates. On
    // (0,0),(10,0),(10,10), distance 15 gives (10,5). A distance past the end gives the last
    // point.
    for (std::size_t i = 1; i < path.size(); ++i) {
        const double piece = std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
        if (distance <= piece && piece > 0) {
            const double t = distance / piece;
            return {path[i - 1].x + (path[i].x - path[i - 1].x) * t, path[i - 1].y + (path[i].y - path[i - 1].y) * t};
        }
        distance -= piece;
    }
    return path.back();
}

ui::Rect unite(const ui::Rect& a, const ui::Rect& b) {
    const double x = std::min(a.x(), b.x()), y = std::min(a.y(), b.y());
    return {x, y, std::max(a.maxX(), b.maxX()) - x, std::max(a.maxY(), b.maxY()) - y};
}

ui::Rect turnedBox(ui::Point centre, ui::Size size, double angle) {
    // The axis-aligned box of a turned rect: 100x20 at 90 degrees gives 20x100.
    const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
    const double w = size.width * c + size.height * s, h = size.width * s + size.height * c;
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

// An area's name in its middle, when it fits inside what the area covers.
void nameArea(cairo_t* cr, const mapkit::MBMapView& map, const MBMapFeature& f, Placed& placed) {
    const auto ring = projected(map, f.points);
    // Tracks the bounding box of the projected ring and the mean of its vertices, which serves as
    // the name's middle.
    double x0 = ring[0].x, x1 = ring[0].x, y0 = ring[0].y, y1 = ring[0].y, cx = 0, cy = 0;
    for (const auto& p : ring) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        cx += p.x / double(ring.size());
        cy += p.y / double(ring.size());
    }
    const NameLook look = nameLook(f.kind);
    const ui::Size size = ui::TextMetrics::measure(f.name, look.font, {0, 0}, ui::LineBreak::Clip);
    // A name wider than 70% or taller than 60% of the area's box is left off.
    if (size.width > 0.7 * (x1 - x0) || size.height > 0.6 * (y1 - y0)) return;
    const ui::Rect box{cx - size.width / 2 - 2, cy - size.height / 2 - 1, size.width + 4, size.height + 2};
    if (!placed.fits(box)) return;
    haloText(cr, f.name, look, {cx, cy}, 0);
    placed.taken.push_back(box);
}

void namePlace(cairo_t* cr, const mapkit::MBMapView& map, const MBMapFeature& f, Placed& placed) {
    // A place label stands centred on its first point, with the same 2-by-1 padding as an area's
    // name.
    const ui::Point at = map.viewPointFromWorld(f.points.front());
    const NameLook look = nameLook(f.kind);
    const ui::Size size = ui::TextMetrics::measure(f.name, look.font, {0, 0}, ui::LineBreak::Clip);
    const ui::Rect box{at.x - size.width / 2 - 2, at.y - size.height / 2 - 1, size.width + 4, size.height + 2};
    if (!placed.fits(box)) return;
    haloText(cr, f.name, look, at, 0);
    placed.taken.push_back(box);
}

// A street's name along each straight enough stretch of it that is long
// enough on screen, once per kRepeat points of it.
void nameLine(cairo_t* cr, const mapkit::MBMapView& map, const MBMapFeature& f, Placed& placed) {
    // kEnds is the room kept clear at each end of a stretch. kBend is the most a run may turn away
    // from its first segment.
    constexpr double kRepeat = 320, kEnds = 14, kBend = 0.35;  // radians
    const NameLook look = nameLook(f.kind);
    const ui::Size whole = ui::TextMetrics::measure(f.name, look.font, {0, 0}, ui::LineBreak::Clip);
    const auto letters = characters(f.name);
    // Along a steep street each letter takes 1.1 times the font size.
    const double step = look.font.size * 1.1;
    const auto points = projected(map, f.points);

    // Runs of segments that keep their direction, each with its length.
    std::size_t start = 0;
    while (start + 1 < points.size()) {
        std::size_t end = start + 1;
        const double dir = std::atan2(points[end].y - points[start].y, points[end].x - points[start].x);
        while (end + 1 < points.size()) {
            const double next = std::atan2(points[end + 1].y - points[end].y, points[end + 1].x - points[end].x);
            // Each segment is compared with the run's first direction, not the previous one, so a
            // slow curve also ends a run. The wrap makes atan2 values of 3.1 and -3.1 differ by
            // about 0.08, not 6.2.
            double turn = std::abs(next - dir);
            turn = std::min(turn, 2 * std::numbers::pi - turn);
            if (turn > kBend) break;
            ++end;
        }
        // Only the part on screen can carry the name.
        std::vector<ui::Point> visible;
        for (std::size_t i = start; i < end; ++i) {
            ui::Point p = points[i], q = points[i + 1];
            // The clipped pieces join into one polyline; a point shared by consecutive pieces is
            // not repeated.
            if (!clipSegmentTo(p, q, placed.view)) continue;
            if (visible.empty() || visible.back() != p) visible.push_back(p);
            visible.push_back(q);
        }
        // The next run starts at this run's last point, so runs share their joint.
        start = end;
        if (visible.size() < 2) continue;
        const ui::Point a = visible.front(), b = visible.back();
        double length = 0;
        for (std::size_t i = 1; i < visible.size(); ++i) {
            length += std::hypot(visible[i].x - visible[i - 1].x, visible[i].y - visible[i - 1].y);
        }
        if (!std::isfinite(length) || length < 1) continue;
        // Reading left to right, or down the screen for a steep street.
        double angle = std::atan2(b.y - a.y, b.x - a.x);
        // Folds the angle into (-90, 90] degrees so text never reads upside down: 150 degrees
        // becomes -30.
        if (angle > std::numbers::pi / 2) angle -= std::numbers::pi;
        if (angle <= -std::numbers::pi / 2) angle += std::numbers::pi;
        const bool upright = std::abs(angle) > std::numbers::pi / 3.6;  // steeper than 50 degrees
        // Upright names need one step per letter; level names need their measured width.
        const double needed = upright ? step * double(letters.size()) : whole.width;
        if (length < needed + 2 * kEnds) continue;
        // Letter under letter along a steep street, each upright.
        const double ux = std::cos(angle) * (std::sin(angle) < 0 ? -1 : 1);
        const double uy = std::abs(std::sin(angle));
        // One name in each stretch of kRepeat points, in the stretch's middle
        // or, where something is in the way there, a little to either side.
        const int count = std::max(1, int(length / kRepeat));
        for (int k = 0; k < count; ++k) {
            for (const double within : {0.5, 0.3, 0.7, 0.15, 0.85}) {
                // t is a fraction of the whole run: stretch 1 of 2 at within 0.5 gives 0.75.
                const double t = (k + within) / count;
                const ui::Point centre = pointAlong(visible, t * length);
                // A candidate too close to either end of the visible run, for the name's
                // half-length plus kEnds, is passed over.
                if (std::min(t, 1 - t) * length < needed / 2 + kEnds) continue;
                if (!upright) {
                    const ui::Rect box = turnedBox(centre, {whole.width + 4, whole.height + 2}, angle);
                    if (!placed.fits(box)) continue;
                    haloText(cr, f.name, look, centre, angle);
                    placed.taken.push_back(box);
                    break;
                }
                std::vector<ui::Point> at;
                ui::Rect box;
                for (std::size_t i = 0; i < letters.size(); ++i) {
                    // Offsets are centred on centre: 3 letters at step 12 sit at -12, 0 and 12.
                    const double d = (double(i) - (double(letters.size()) - 1) / 2) * step;
                    at.push_back({centre.x + ux * d, centre.y + uy * d});
                    const ui::Rect one{at.back().x - step / 2, at.back().y - step / 2, step, step};
                    // The box tested is the union of each letter's step-sized square.
                    box = i == 0 ? one : unite(box, one);
                }
                if (!placed.fits(box)) continue;
                // Each letter is drawn level at its own spot, so the column reads upright.
                for (std::size_t i = 0; i < letters.size(); ++i) haloText(cr, letters[i], look, at[i], 0);
                placed.taken.push_back(box);
                break;
            }
        }
    }
}

// Which names a zoom level has room for: a city's street names only close
// enough to read them among the blocks.
bool named(const MBMapFeature& f, double zoom) {
    if (f.name.empty() || !f.shownAt(zoom)) return false;
    switch (f.kind) {
    case MBMapFeatureKind::Street: return zoom >= 10;
    case MBMapFeatureKind::MajorRoad: return zoom >= 9;
    case MBMapFeatureKind::Stream: return zoom >= 11;
    case MBMapFeatureKind::Urban:
    case MBMapFeatureKind::Boundary: return false;  // the place labels name cities
    default: return true;
    }
}

// Lower values are placed first and so win contested room. stable_sort keeps the features' own
// order within a kind.
int namePriority(MBMapFeatureKind kind) {
    switch (kind) {
    case MBMapFeatureKind::PlaceLabel: return 0;
    case MBMapFeatureKind::Water: return 1;
    case MBMapFeatureKind::Park: return 2;
    case MBMapFeatureKind::MajorRoad: return 3;
    case MBMapFeatureKind::Expressway: return 4;
    case MBMapFeatureKind::Street: return 5;
    case MBMapFeatureKind::River: return 6;
    default: return 7;
    }
}

}  // namespace citymap

void traceClippedPath(cairo_t* cr, const std::vector<ui::Point>& raw, bool isClosed, const ui::Rect& area) {
    std::vector<ui::Point> points;
    points.reserve(raw.size() + 1);
    for (const auto& v : raw) {
        // Non-finite points are dropped before anything is traced.
        if (std::isfinite(v.x) && std::isfinite(v.y)) points.push_back(v);
    }
    if (points.size() < 2) return;
    const bool closed = isClosed && points.size() >= 3;
    // Repeating the first point lets the closing edge be clipped like any other.
    if (closed) points.push_back(points.front());

    bool open = false;
    ui::Point last;
    bool cut = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        ui::Point a = points[i - 1], b = points[i];
        if (!clipSegmentTo(a, b, area)) {
            open = false;
            cut = true;
            continue;
        }
        // cut stays set once any segment is dropped or shortened.
        if (a != points[i - 1] || b != points[i]) cut = true;
        // A new subpath starts when the previous segment was cut short at its end, or when
        // clipping moved this segment's start.
        if (!open || a != last) cairo_move_to(cr, a.x, a.y);
        // Only a ring with no cut at all ends in close_path, so cairo joins its ends. A clipped
        // ring stays open.
        if (closed && !cut && i + 1 == points.size()) {
            cairo_close_path(cr);  // a whole ring: joined at its start too
        } else {
            cairo_line_to(cr, b.x, b.y);
        }
        // The path carries on only if b is the true point and not a clipped end.
        open = b == points[i];
        last = b;
    }
}

bool clipSegmentTo(ui::Point& a, ui::Point& b, const ui::Rect& r) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Liang-Barsky: for the left, right, top and bottom edges, p is the step along the segment and
    // q the distance inside that edge.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x(), r.maxX() - a.x, a.y - r.y(), r.maxY() - a.y};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge lies wholly outside it when q is negative, and is
        // otherwise unaffected by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p enters across the edge and raises t0; positive p leaves and lowers t1. The
        // segment misses r once t0 passes t1.
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const ui::Point start = a;
    // With a=(-10,0), b=(10,0) and r = 0,-5 sized 20x10, t0 = 0.5 and t1 = 1, giving a=(0,0) and
    // b=(10,0).
    a = {start.x + t0 * dx, start.y + t0 * dy};
    b = {start.x + t1 * dx, start.y + t1 * dy};
    return true;
}

double cityMapLineWidth(mapkit::MBMapFeatureKind kind, const mapkit::MBMapView& map) {
    const auto look = citymap::lineLook(kind);
    if (!look) return 0;
    const double metresPerPoint = map.unitsPerPoint() * citymap::kMetresPerUnit;
    // At 10 units per point, a point covers 11.132 m and a 30 m street is about 2.7 points. At 100
    // units per point it would be 0.27, so the 1.0 floor applies.
    return std::max(look->least, look->metres / metresPerPoint);
}

void drawCityMap(cairo_t* cr, const mapkit::MBMapView& map, const mapkit::MBCityMap& city) {
    using namespace citymap;
    const double zoom = map.zoomLevel();
    const auto seen = visibleWorld(map, kMargin);
    const auto& features = city.features();
    std::vector<const MBMapFeature*> shown;
    for (std::size_t i = 0; i < features.size(); ++i) {
        // featureBounds() is indexed alike with features(), so the same i fetches a feature's
        // bounds.
        if (features[i].shownAt(zoom) && overlaps(city.featureBounds()[i], seen)) shown.push_back(&features[i]);
    }
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Land use first, water over it; then waterways, borders and the roads,
    // every casing below every road so crossings join.
    for (const auto& kinds : {std::vector{MBMapFeatureKind::Urban, MBMapFeatureKind::Park, MBMapFeatureKind::Square},
                             std::vector{MBMapFeatureKind::Water}}) {
        for (const auto* f : shown) {
            if (isArea(*f) && std::find(kinds.begin(), kinds.end(), f->kind) != kinds.end()) {
                fillArea(cr, map, *f, areaColor(f->kind));
            }
        }
    }
    for (const auto* f : shown) {
        if (f->kind == MBMapFeatureKind::River || f->kind == MBMapFeatureKind::Stream) {
            strokeLine(cr, map, *f, cityMapLineWidth(f->kind, map), kWater);
        }
    }
    for (const auto* f : shown) {
        if (f->kind != MBMapFeatureKind::Boundary) continue;
        const double dashes[] = {6, 3, 1.5, 3};
        // The dash is set for each border and cleared after, so the roads drawn next are solid.
        cairo_set_dash(cr, dashes, 4, 0);
        strokeLine(cr, map, *f, cityMapLineWidth(f->kind, map), kBoundary);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    const std::pair<MBMapFeatureKind, std::pair<ui::Color, ui::Color>> roads[] = {
        {MBMapFeatureKind::Street, {kStreet, kStreetCasing}},
        {MBMapFeatureKind::MajorRoad, {kMajor, kMajorCasing}},
        {MBMapFeatureKind::Expressway, {kExpressway, kExpresswayCasing}},
    };
    // Every casing is stroked before any road, so a road's fill covers the casings of the roads it
    // crosses.
    for (const bool casing : {true, false}) {
        for (const auto& [kind, colors] : roads) {
            const double width = cityMapLineWidth(kind, map);
            // Thin roads go without a casing; the thinnest are drawn paler.
            if (casing && width < 2.5) continue;
            // A road thinner than 2.5 points gets no casing and is filled in its casing colour.
            const ui::Color color = casing ? colors.second : (width < 2.5 ? colors.second : colors.first);
            for (const auto* f : shown) {
                // A casing is 2 points wider, showing 1 point on each side of the road.
                if (f->kind == kind) strokeLine(cr, map, *f, casing ? width + 2 : width, color);
            }
        }
    }
    cairo_restore(cr);
}

void drawCityMapNames(cairo_t* cr, const mapkit::MBMapView& map, const mapkit::MBCityMap& city,
                      std::vector<ui::Rect> taken, const std::vector<LineSegment>& lines) {
    using namespace citymap;
    const double zoom = map.zoomLevel();
    // Names use the visible world with no margin, since a name must sit inside the view.
    const auto seen = visibleWorld(map, 0);
    const auto& features = city.features();
    std::vector<const MBMapFeature*> shown;
    for (std::size_t i = 0; i < features.size(); ++i) {
        if (named(features[i], zoom) && overlaps(city.featureBounds()[i], seen)) shown.push_back(&features[i]);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto* a, const auto* b) { return namePriority(a->kind) < namePriority(b->kind); });
    // taken is moved into placed; view is the view inset by 2 points.
    Placed placed{std::move(taken), draw::inset(viewRect(map), 2, 2), {}};
    // A name goes beside the view's own lines, never under them.
    for (const auto& line : lines) {
        ui::Point a = line.a, b = line.b;
        // Lines are clipped to the view before storing, so fits tests only their visible parts.
        if (clipSegmentTo(a, b, placed.view)) placed.lines.push_back({a, b, line.halfWidth});
    }
    for (const auto* f : shown) {
        if (f->kind == MBMapFeatureKind::PlaceLabel) {
            namePlace(cr, map, *f, placed);
        } else if (isArea(*f)) {
            nameArea(cr, map, *f, placed);
        } else {
            nameLine(cr, map, *f, placed);
        }
    }
}

}  // namespace display
