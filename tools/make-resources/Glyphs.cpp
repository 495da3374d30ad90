/*
 * Draws each pictogram as cairo paths in 24-unit grid coordinates. drawGlyph saves state, moves
 * the origin to the square's corner, scales by size/24 and sets round caps and joins. It then
 * passes a Pen holding the context and both colours to the one function for that Glyph, and
 * restores state at the end. Where a glyph has paper details, they are painted after the ink they
 * cut into, so reordering them would hide them. Paper may be the hole colour, which clears those
 * pixels instead of painting them.
 */
#include "Glyphs.h"

#include <cmath>
#include <numbers>

namespace art {

namespace {

constexpr double kPi = std::numbers::pi;

// The shapes below are all on the 24-unit grid; pens are in grid units too.
struct Pen {
    // The context is borrowed from drawGlyph for the duration of one glyph.
    cairo_t* cr;
    Color ink;
    Color paper;

    // Paints and consumes whatever path has been built so far.
    void fill(Color c) const {
        setColor(cr, c);
        cairo_fill(cr);
    }
    // The width is in grid units because the stroke happens under drawGlyph's scale.
    void stroke(double width, Color c) const {
        setColor(cr, c);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    // Only builds a closed path; the caller must fill it, as every use here does.
    void polygon(std::initializer_list<std::pair<double, double>> points) const {
        bool first = true;
        for (auto [x, y] : points) {
            if (first) {
                cairo_move_to(cr, x, y);
                first = false;
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        cairo_close_path(cr);
    }
    // Strokes an open path; the joins are rounded by drawGlyph's settings.
    void polyline(std::initializer_list<std::pair<double, double>> points, double width, Color c) const {
        bool first = true;
        for (auto [x, y] : points) {
            if (first) {
                cairo_move_to(cr, x, y);
                first = false;
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        stroke(width, c);
    }
    // An arrow head with its tip at (x, y) pointing along the angle.
    void head(double x, double y, double angle, double length, double halfWidth, Color c) const {
        // The base centre lies length back from the tip along the angle, and the two corners sit
        // halfWidth either side on the perpendicular (-dy, dx). In route, the tip (19,2) at 1.5π
        // with length 5.5 gives a base at y 7.5 and corners at x 15.4 and 22.6.
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double bx = x - dx * length, by = y - dy * length;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, bx - dy * halfWidth, by + dx * halfWidth);
        cairo_line_to(cr, bx + dy * halfWidth, by - dx * halfWidth);
        cairo_close_path(cr);
        fill(c);
    }
};

// Paper windows, door and trim go over the ink body. Each wheel is a paper disc of 2.9 with an ink
// disc of 2.1 on it, leaving a 0.8 ring that separates the wheel from the body it overlaps.
void busSide(const Pen& p) {
    fillRoundedRect(p.cr, 1.5, 4, 21, 13.5, 2.5, p.ink);
    for (double x : {3.5, 8.5, 13.5}) fillRoundedRect(p.cr, x, 6.5, 3.8, 4.2, 0.6, p.paper);
    fillRoundedRect(p.cr, 18.5, 6.5, 2.2, 8, 0.6, p.paper);  // the door
    fillRect(p.cr, 1.5, 13, 16, 0.9, p.paper);               // the trim
    for (double x : {6.5, 16.5}) {
        fillCircle(p.cr, x, 18, 2.9, p.paper);
        fillCircle(p.cr, x, 18, 2.1, p.ink);
    }
}

// The wheels are ink blocks below the body, which ends at 19.5, and the mirrors stand out to
// either side.
void busFront(const Pen& p) {
    fillRoundedRect(p.cr, 4.5, 2, 15, 17.5, 3, p.ink);
    fillRoundedRect(p.cr, 6.5, 5, 11, 6.5, 1, p.paper);  // the windscreen
    fillRoundedRect(p.cr, 8, 2.9, 8, 1.2, 0.6, p.paper);  // the route sign
    fillCircle(p.cr, 8, 15.2, 1.3, p.paper);
    fillCircle(p.cr, 16, 15.2, 1.3, p.paper);
    fillRoundedRect(p.cr, 6, 19, 3, 3, 0.8, p.ink);
    fillRoundedRect(p.cr, 15, 19, 3, 3, 0.8, p.ink);
    fillRoundedRect(p.cr, 2.5, 6, 1.5, 4, 0.7, p.ink);  // mirrors
    fillRoundedRect(p.cr, 20, 6, 1.5, 4, 0.7, p.ink);
}

void minibus(const Pen& p) {
    // The side profile runs from the rear bottom over the roof to the sloping bonnet.
    p.polygon({{2, 17}, {2, 8}, {3.5, 6}, {15, 6}, {19.5, 10.5}, {22, 11.5}, {22, 17}});
    p.fill(p.ink);
    fillRoundedRect(p.cr, 4, 8, 4, 3.4, 0.5, p.paper);
    fillRoundedRect(p.cr, 9.5, 8, 4, 3.4, 0.5, p.paper);
    // The windscreen is a paper quadrilateral that follows the slope of the nose.
    p.polygon({{15, 8}, {16.8, 8}, {19.6, 11.4}, {15, 11.4}});
    p.fill(p.paper);
    for (double x : {6.5, 17.5}) {
        fillCircle(p.cr, x, 17.5, 2.9, p.paper);
        fillCircle(p.cr, x, 17.5, 2.1, p.ink);
    }
}

void stationSign(const Pen& p) {
    // The pole is drawn first; the sign then covers its top.
    fillRect(p.cr, 11, 10, 2, 11, p.ink);
    fillRoundedRect(p.cr, 8, 20.5, 8, 1.8, 0.9, p.ink);
    fillRoundedRect(p.cr, 3.5, 1.5, 17, 10, 2, p.ink);
    // A little bus on the sign.
    fillRoundedRect(p.cr, 7, 4, 10, 5, 1.2, p.paper);
    fillRect(p.cr, 8.2, 5, 2.4, 1.8, p.ink);
    fillRect(p.cr, 11.4, 5, 2.4, 1.8, p.ink);
    fillRect(p.cr, 14.6, 5, 1.4, 3, p.ink);
}

void route(const Pen& p) {
    // The curve ends at (19,6.5), under the arrow head, whose base reaches y 7.5, so the line's
    // end does not show.
    cairo_move_to(p.cr, 5, 18.5);
    cairo_curve_to(p.cr, 5, 10.5, 19, 14, 19, 6.5);
    p.stroke(2.2, p.ink);
    p.head(19, 2, kPi * 1.5, 5.5, 3.6, p.ink);
    // The start is a ring: an ink disc with a paper centre.
    fillCircle(p.cr, 5, 19, 3, p.ink);
    fillCircle(p.cr, 5, 19, 1.2, p.paper);
}

void pin(const Pen& p) {
    // In cairo's y-down space the arc runs from lower left over the top to lower right, 0.8π to
    // 2.2π. Joining both ends to (12,22.5) makes the point of the teardrop.
    cairo_arc(p.cr, 12, 9.5, 7.5, kPi * 0.80, kPi * 2.20);
    cairo_line_to(p.cr, 12, 22.5);
    cairo_close_path(p.cr);
    p.fill(p.ink);
    fillCircle(p.cr, 12, 9.5, 3, p.paper);
}

void newspaper(const Pen& p) {
    fillRoundedRect(p.cr, 2.5, 3.5, 19, 17, 2, p.ink);
    fillRect(p.cr, 5, 6, 6.5, 5.5, p.paper);
    for (double y : {6.3, 9.6}) fillRoundedRect(p.cr, 13, y, 6, 1.6, 0.8, p.paper);
    for (double y : {13.5, 16.6}) fillRoundedRect(p.cr, 5, y, 14, 1.6, 0.8, p.paper);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
    // Ten vertices alternate between outer and inner radius, 36° apart, starting straight up at
    // (cx, cy - outer).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -kPi / 2 + i * kPi / 5;
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

void star(const Pen& p) {
    // With outer 10.5 the points reach from y 2.3 at the top to about 21.3 at the bottom, so the
    // centre sits at 12.8.
    starPath(p.cr, 12, 12.8, 10.5, 4.5);
    p.fill(p.ink);
}

void starOutline(const Pen& p) {
    // Smaller radii keep the 1.8 pen inside about the same area as the filled star.
    starPath(p.cr, 12, 12.8, 9.5, 4.1);
    p.stroke(1.8, p.ink);
}

void lostBox(const Pen& p) {
    fillRoundedRect(p.cr, 3, 4.5, 18, 4, 1, p.ink);
    fillRoundedRect(p.cr, 4, 9.5, 16, 11.5, 1.2, p.ink);
    // The question mark is text in paper colour, centred in the box below the lid.
    text(p.cr, "?", ui::Font::boldSystem(10), 4, 9.5, 16, 11.5, ui::TextAlignment::Center, p.paper);
}

void bubble(const Pen& p) {
    roundedRect(p.cr, 2, 3, 20, 14.5, 4);
    p.fill(p.ink);
    // The tail starts at y 16, inside the body, so the two fills merge.
    p.polygon({{6, 16}, {6, 21.5}, {12, 16.5}});
    p.fill(p.ink);
    for (double x : {7.5, 12.0, 16.5}) fillCircle(p.cr, x, 10.2, 1.5, p.paper);
}

void gear(const Pen& p) {
    cairo_save(p.cr);
    cairo_translate(p.cr, 12, 12);
    // Each of the eight teeth is the same rectangle rotated by a further π/4 about the centre; its
    // inner end, at radius 5.5, lies under the 7.6 disc drawn next.
    for (int i = 0; i < 8; ++i) {
        cairo_save(p.cr);
        cairo_rotate(p.cr, i * kPi / 4);
        roundedRect(p.cr, -1.9, -10.5, 3.8, 5, 0.8);
        p.fill(p.ink);
        cairo_restore(p.cr);
    }
    // The restore undoes the translate, so the discs below use absolute grid coordinates.
    cairo_restore(p.cr);
    fillCircle(p.cr, 12, 12, 7.6, p.ink);
    fillCircle(p.cr, 12, 12, 3.2, p.paper);
}

void house(const Pen& p) {
    // A single outline covers the roof, the eaves and the door notch between x 9.5 and 14.5.
    p.polygon({{12, 2.5},
               {22.5, 11.5},
               {19.5, 11.5},
               {19.5, 21},
               {14.5, 21},
               {14.5, 15},
               {9.5, 15},
               {9.5, 21},
               {4.5, 21},
               {4.5, 11.5},
               {1.5, 11.5}});
    p.fill(p.ink);
}

// The base shape points left, with its apex at (-4.5,0). Rotating by π points it right, and
// rotating by -π/2 maps the apex to (0,4.5), pointing down.
void chevron(const Pen& p, double angle) {
    cairo_save(p.cr);
    cairo_translate(p.cr, 12, 12);
    cairo_rotate(p.cr, angle);
    p.polyline({{3.5, -8}, {-4.5, 0}, {3.5, 8}}, 2.8, p.ink);
    cairo_restore(p.cr);
}

void menu(const Pen& p) {
    for (double y : {6.0, 12.0, 18.0}) line(p.cr, 4, y, 20, y, 2.4, p.ink);
}

void info(const Pen& p) {
    // The dot and stem of the i are cut into the disc in paper.
    fillCircle(p.cr, 12, 12, 10, p.ink);
    fillCircle(p.cr, 12, 7.2, 1.5, p.paper);
    fillRoundedRect(p.cr, 10.8, 10, 2.4, 8.5, 1, p.paper);
}

void plus(const Pen& p) {
    line(p.cr, 12, 4, 12, 20, 2.8, p.ink);
    line(p.cr, 4, 12, 20, 12, 2.8, p.ink);
}

void minus(const Pen& p) { line(p.cr, 4, 12, 20, 12, 2.8, p.ink); }

void cross(const Pen& p) {
    line(p.cr, 6, 6, 18, 18, 2.6, p.ink);
    line(p.cr, 18, 6, 6, 18, 2.6, p.ink);
}

void tick(const Pen& p) { p.polyline({{5, 12.5}, {10, 17.5}, {19, 7}}, 2.8, p.ink); }

void share(const Pen& p) {
    // The lines go first so that the three nodes cover their ends.
    line(p.cr, 17.5, 5.5, 6.5, 12, 1.8, p.ink);
    line(p.cr, 6.5, 12, 17.5, 18.5, 1.8, p.ink);
    for (auto [x, y] : {std::pair{17.5, 5.5}, {6.5, 12.0}, {17.5, 18.5}}) fillCircle(p.cr, x, y, 3.2, p.ink);
}

void map(const Pen& p) {
    // The zigzag top and bottom edges give the folded panels, and paper lines mark the folds.
    p.polygon({{2.5, 6}, {9, 3.5}, {15, 6}, {21.5, 3.5}, {21.5, 18}, {15, 20.5}, {9, 18}, {2.5, 20.5}});
    p.fill(p.ink);
    line(p.cr, 9, 4.5, 9, 17.5, 1.2, p.paper);
    line(p.cr, 15, 6.5, 15, 19.5, 1.2, p.paper);
}

void megaphone(const Pen& p) {
    // The body and the handle are two separate ink polygons.
    p.polygon({{3, 9}, {8.5, 9}, {16.5, 4}, {16.5, 20}, {8.5, 15}, {3, 15}});
    p.fill(p.ink);
    p.polygon({{5.5, 15}, {9, 15}, {10, 20.5}, {6.5, 20.5}});
    p.fill(p.ink);
    // Each wave arc spans π/4 either side of the mouth's centre, and the new sub-path stops it
    // from being joined to the previous shape.
    cairo_new_sub_path(p.cr);
    cairo_arc(p.cr, 16.5, 12, 4.5, -kPi / 4, kPi / 4);
    p.stroke(1.6, p.ink);
    cairo_new_sub_path(p.cr);
    cairo_arc(p.cr, 16.5, 12, 7, -kPi / 4, kPi / 4);
    p.stroke(1.6, p.ink);
}

void clockFace(const Pen& p, double cx, double cy, double r) {
    strokeCircle(p.cr, cx, cy, r, 2.2, p.ink);
    // The minute hand reaches 0.6 r straight up and the hour hand goes to the lower right; with r
    // = 9.5 the minute hand ends at y 6.3.
    p.polyline({{cx, cy - r * 0.6}, {cx, cy}, {cx + r * 0.45, cy + r * 0.3}}, 2, p.ink);
}

void clock(const Pen& p) { clockFace(p, 12, 12, 9.5); }

void alarmClock(const Pen& p) {
    clockFace(p, 12, 13, 8);
    // The two bells are full ink discs above the face, and the feet are short lines below it.
    for (double x : {4.5, 19.5}) {
        cairo_new_sub_path(p.cr);
        cairo_arc(p.cr, x, 5.5, 3, 0, 2 * kPi);
        p.fill(p.ink);
    }
    line(p.cr, 7, 20, 5.5, 22, 1.8, p.ink);
    line(p.cr, 17, 20, 18.5, 22, 1.8, p.ink);
}

void bell(const Pen& p) {
    // The path goes along the flat rim, up the flare and the sides, and over the dome in two
    // curves.
    cairo_move_to(p.cr, 4, 17.5);
    cairo_line_to(p.cr, 20, 17.5);
    cairo_line_to(p.cr, 17.8, 15);
    cairo_line_to(p.cr, 17.8, 10.5);
    cairo_curve_to(p.cr, 17.8, 7, 15.3, 4.5, 12, 4.5);
    cairo_curve_to(p.cr, 8.7, 4.5, 6.2, 7, 6.2, 10.5);
    cairo_line_to(p.cr, 6.2, 15);
    cairo_close_path(p.cr);
    p.fill(p.ink);
    // The knob on top and the clapper below are separate ink discs.
    fillCircle(p.cr, 12, 3.5, 1.5, p.ink);
    fillCircle(p.cr, 12, 19.5, 2.3, p.ink);
}

void globe(const Pen& p) {
    strokeCircle(p.cr, 12, 12, 9.5, 1.8, p.ink);
    cairo_save(p.cr);
    cairo_translate(p.cr, 12, 12);
    // The meridian path is built while squeezed to 0.45 width but stroked after the restore, so
    // its pen is not squashed.
    cairo_scale(p.cr, 0.45, 1);
    cairo_new_sub_path(p.cr);
    cairo_arc(p.cr, 0, 0, 9.5, 0, 2 * kPi);
    cairo_restore(p.cr);
    p.stroke(1.6, p.ink);
    // The equator and the two parallels are plain lines over the outline.
    line(p.cr, 2.5, 12, 21.5, 12, 1.6, p.ink);
    line(p.cr, 4.5, 7, 19.5, 7, 1.4, p.ink);
    line(p.cr, 4.5, 17, 19.5, 17, 1.4, p.ink);
}

void refresh(const Pen& p) {
    // The arc leaves a gap of about 0.43π on the right, where the head sits.
    const double r = 7.8, start = kPi * 0.15, end = kPi * 1.72;
    cairo_new_sub_path(p.cr);
    cairo_arc(p.cr, 12, 12, r, start, end);
    p.stroke(2.4, p.ink);
    const double ex = 12 + r * std::cos(end), ey = 12 + r * std::sin(end);
    // The head carries on along the circle, past the end of the arc.
    const double along = end + kPi / 2;
    // The tip lies 3.2 units ahead of the arc's end along its tangent. With length 6, the head's
    // base sits 2.8 units behind the end and covers the end of the stroke.
    p.head(ex + 3.2 * std::cos(along), ey + 3.2 * std::sin(along), along, 6, 3.8, p.ink);
}

void magnifier(const Pen& p) {
    strokeCircle(p.cr, 10, 10, 6.5, 2.6, p.ink);
    line(p.cr, 15, 15, 20.5, 20.5, 3.2, p.ink);
}

void mic(const Pen& p) {
    fillRoundedRect(p.cr, 8.5, 2.5, 7, 12, 3.5, p.ink);
    cairo_new_sub_path(p.cr);
    // In y-down space the angles 0 to π give the lower half circle, the cradle under the capsule.
    cairo_arc(p.cr, 12, 10.5, 6.5, 0, kPi);
    p.stroke(1.9, p.ink);
    line(p.cr, 12, 17, 12, 20.5, 1.9, p.ink);
    line(p.cr, 8.5, 21, 15.5, 21, 1.9, p.ink);
}

void qrCode(const Pen& p) {
    // Three finder squares sit in every corner except bottom right; strokeRoundedRect keeps each
    // 7x7 outline inside its box.
    for (auto [x, y] : {std::pair{2.5, 2.5}, {14.5, 2.5}, {2.5, 14.5}}) {
        strokeRoundedRect(p.cr, x, y, 7, 7, 1, 1.6, p.ink);
        fillRect(p.cr, x + 2.3, y + 2.3, 2.4, 2.4, p.ink);
    }
    // Single 2x2 modules fill the bottom-right corner and the space between the finders.
    for (auto [x, y] : {std::pair{14.5, 14.5}, {18.5, 14.5}, {16.5, 16.5}, {14.5, 18.5}, {18.5, 18.5}, {11, 4},
                        {11, 8}, {4, 11}, {8, 11}, {11, 11}}) {
        fillRect(p.cr, x, y, 2, 2, p.ink);
    }
}

void crosshair(const Pen& p) {
    // The crosshair is a ring, a centre dot and four ticks that stop short of the ring.
    strokeCircle(p.cr, 12, 12, 7, 2, p.ink);
    fillCircle(p.cr, 12, 12, 2.6, p.ink);
    line(p.cr, 12, 1.5, 12, 5, 2, p.ink);
    line(p.cr, 12, 19, 12, 22.5, 2, p.ink);
    line(p.cr, 1.5, 12, 5, 12, 2, p.ink);
    line(p.cr, 19, 12, 22.5, 12, 2, p.ink);
}

void calendar(const Pen& p) {
    fillRoundedRect(p.cr, 2.5, 4.5, 19, 17, 2, p.ink);
    // The paper panel leaves an ink header band and border.
    fillRect(p.cr, 4.5, 10, 15, 9.5, p.paper);
    // The binder rings are ink lines that cross the top edge of the body.
    line(p.cr, 7.5, 2.5, 7.5, 6.5, 2, p.ink);
    line(p.cr, 16.5, 2.5, 16.5, 6.5, 2, p.ink);
    for (int row = 0; row < 2; ++row) {
        // The day cells form two rows of three: the columns start at x 6.3, 10.7 and 15.1, and the
        // rows at y 11.8 and 15.6.
        for (int col = 0; col < 3; ++col) fillRect(p.cr, 6.3 + col * 4.4, 11.8 + row * 3.8, 2.6, 2.2, p.ink);
    }
}

void triangleDown(const Pen& p) {
    p.polygon({{5, 8.5}, {19, 8.5}, {12, 16.5}});
    p.fill(p.ink);
}

void exportGlyph(const Pen& p) {
    // The box is open at its top right, where the arrow leaves it.
    p.polyline({{10, 5}, {4, 5}, {4, 20}, {19, 20}, {19, 14}}, 2, p.ink);
    line(p.cr, 10, 14, 19, 5, 2, p.ink);
    // The head at -π/4 points to the upper right, and its base covers the end of the diagonal at
    // (19,5).
    p.head(21, 3, -kPi / 4, 6, 3.5, p.ink);
}

void walker(const Pen& p) {
    fillCircle(p.cr, 13.5, 3.5, 2.6, p.ink);
    // The torso uses a thicker pen than the arms and legs.
    p.polyline({{12.5, 7.5}, {10.5, 14}}, 3, p.ink);
    p.polyline({{12.2, 8.5}, {16, 11.5}, {18, 10.5}}, 2, p.ink);
    p.polyline({{11.8, 8.5}, {8, 10.5}, {6.5, 13.5}}, 2, p.ink);
    p.polyline({{10.5, 14}, {14, 17.5}, {14.5, 22}}, 2.2, p.ink);
    p.polyline({{10.5, 14}, {8.5, 18}, {5, 21.5}}, 2.2, p.ink);
}

void flag(const Pen& p) {
    // The pole is stroked first, and the pennant triangle then starts at its top.
    line(p.cr, 6, 3, 6, 22, 2.2, p.ink);
    p.polygon({{6, 3}, {20, 7.5}, {6, 12.5}});
    p.fill(p.ink);
}

void card(const Pen& p) {
    fillRoundedRect(p.cr, 1.5, 5, 21, 14, 2.2, p.ink);
    // The paper stripe runs across the full width of the card, and the chip goes below it.
    fillRect(p.cr, 1.5, 8.3, 21, 2.6, p.paper);
    fillRoundedRect(p.cr, 4.5, 13.5, 5.5, 3.2, 0.6, p.paper);
}

void bicycle(const Pen& p) {
    strokeCircle(p.cr, 5.5, 16, 4.2, 1.8, p.ink);
    strokeCircle(p.cr, 18.5, 16, 4.2, 1.8, p.ink);
    // The frame is one closed polyline from the rear hub to the bottom bracket; the fork and the
    // seat and handlebars are separate lines.
    p.polyline({{5.5, 16}, {9.5, 8.5}, {16, 8.5}, {12, 16}, {5.5, 16}}, 1.8, p.ink);
    line(p.cr, 15, 6, 18.5, 16, 1.8, p.ink);
    line(p.cr, 8, 6.5, 11.5, 6.5, 2, p.ink);
    line(p.cr, 13.5, 5.5, 16.5, 5.5, 2, p.ink);
}

void bed(const Pen& p) {
    // The headboard, the mattress and the foot post are rectangles, with the pillow and the
    // blanket rounded on top.
    fillRect(p.cr, 2, 6, 2.6, 15, p.ink);
    fillRect(p.cr, 2, 13.5, 20, 4, p.ink);
    fillRect(p.cr, 19.4, 17, 2.6, 4, p.ink);
    fillRoundedRect(p.cr, 5.5, 9.5, 5.5, 3.5, 1.5, p.ink);
    fillRoundedRect(p.cr, 11.5, 9.8, 10.5, 3.7, 1, p.ink);
}

void bowl(const Pen& p) {
    cairo_new_sub_path(p.cr);
    // The lower half circle, closed by a straight rim, gives the bowl; the two chopsticks lean out
    // of it.
    cairo_arc(p.cr, 12, 11.5, 9.5, 0, kPi);
    cairo_close_path(p.cr);
    p.fill(p.ink);
    fillRoundedRect(p.cr, 8, 20, 8, 2, 1, p.ink);
    line(p.cr, 12.5, 9.5, 19, 2.5, 1.5, p.ink);
    line(p.cr, 15, 10, 21.5, 4, 1.5, p.ink);
}

void bank(const Pen& p) {
    // The roof is a triangle above four columns and a base.
    p.polygon({{12, 2}, {22, 8}, {2, 8}});
    p.fill(p.ink);
    for (double x : {4.0, 8.5, 13.0, 17.5}) fillRect(p.cr, x, 9.5, 2.5, 8.5, p.ink);
    fillRect(p.cr, 2, 19, 20, 2.5, p.ink);
}

void music(const Pen& p) {
    p.polygon({{9, 5}, {20, 2.5}, {20, 6}, {9, 8.5}});
    p.fill(p.ink);
    line(p.cr, 9.8, 5, 9.8, 18, 1.8, p.ink);
    line(p.cr, 19.2, 3, 19.2, 16, 1.8, p.ink);
    // Each note head is a circle widened to 1.3 times its height; it is filled after the restore,
    // which does not undo the path's shape.
    for (auto [x, y] : {std::pair{7.3, 18.0}, {16.7, 16.0}}) {
        cairo_save(p.cr);
        cairo_translate(p.cr, x, y);
        cairo_scale(p.cr, 1.3, 1);
        cairo_new_sub_path(p.cr);
        cairo_arc(p.cr, 0, 0, 2.6, 0, 2 * kPi);
        cairo_restore(p.cr);
        p.fill(p.ink);
    }
}

void power(const Pen& p) {
    cairo_new_sub_path(p.cr);
    // The arc leaves a 1.4-radian gap centred on straight up, and the stem runs down through it.
    cairo_arc(p.cr, 12, 13, 8, -kPi / 2 + 0.7, 3 * kPi / 2 - 0.7);
    p.stroke(2.4, p.ink);
    line(p.cr, 12, 2.5, 12, 11.5, 2.4, p.ink);
}

void document(const Pen& p) {
    p.polygon({{4.5, 2}, {14.5, 2}, {19.5, 7}, {19.5, 22}, {4.5, 22}});
    p.fill(p.ink);
    // The folded corner is a paper triangle over the ink page.
    p.polygon({{14.5, 2}, {14.5, 7}, {19.5, 7}});
    p.fill(p.paper);
    for (double y : {10.5, 14.0, 17.5}) fillRoundedRect(p.cr, 7, y, 10, 1.6, 0.8, p.paper);
}

void bulb(const Pen& p) {
    fillCircle(p.cr, 12, 9.5, 7, p.ink);
    // The neck trapezoid overlaps the globe, and the two rounded bars form the base.
    p.polygon({{8.5, 13}, {15.5, 13}, {14.5, 17}, {9.5, 17}});
    p.fill(p.ink);
    fillRoundedRect(p.cr, 9, 18, 6, 1.8, 0.9, p.ink);
    fillRoundedRect(p.cr, 10, 20.5, 4, 1.8, 0.9, p.ink);
}

void swap(const Pen& p) {
    line(p.cr, 8, 7, 8, 21, 2.2, p.ink);
    // Each shaft ends 1.5 units inside the head's 6-unit length: the tip at 2.5 puts the base at
    // 8.5 past the line's start at 7, so the stroke cap stays hidden.
    p.head(8, 2.5, -kPi / 2, 6, 4, p.ink);
    line(p.cr, 16, 3, 16, 17, 2.2, p.ink);
    p.head(16, 21.5, kPi / 2, 6, 4, p.ink);
}

void person(const Pen& p) {
    fillCircle(p.cr, 12, 7.5, 4.5, p.ink);
    // Two curves go from the lower left over the shoulders to the lower right, and the path closes
    // along the bottom.
    cairo_move_to(p.cr, 3.5, 21.5);
    cairo_curve_to(p.cr, 3.5, 15.5, 7.5, 13.5, 12, 13.5);
    cairo_curve_to(p.cr, 16.5, 13.5, 20.5, 15.5, 20.5, 21.5);
    cairo_close_path(p.cr);
    p.fill(p.ink);
}

void picture(const Pen& p) {
    strokeRoundedRect(p.cr, 2, 4, 20, 16, 2, 1.8, p.ink);
    fillCircle(p.cr, 8, 9.2, 2, p.ink);
    // The mountains are one polygon inside the frame, with the sun as a disc.
    p.polygon({{3.5, 18.5}, {9.5, 12.5}, {12.5, 15.5}, {15.5, 11}, {20.5, 18.5}});
    p.fill(p.ink);
}

void list(const Pen& p) {
    for (double y : {6.0, 12.0, 18.0}) {
        // The bullets are discs, and the lines start after them.
        fillCircle(p.cr, 4.5, y, 1.6, p.ink);
        line(p.cr, 9, y, 20.5, y, 2.2, p.ink);
    }
}

void arrow(const Pen& p, double angle) {
    cairo_save(p.cr);
    cairo_translate(p.cr, 12, 12);
    cairo_rotate(p.cr, angle);
    // The shaft runs from -7 to 4 and the head from 1.5 to its tip at 9.5, so they overlap;
    // ArrowUp rotates this by -π/2.
    line(p.cr, -7, 0, 4, 0, 2.6, p.ink);
    p.head(9.5, 0, 0, 8, 5, p.ink);
    cairo_restore(p.cr);
}

void grid(const Pen& p) {
    for (double x : {3.0, 13.0}) {
        // The four rounded squares sit in a 2x2 arrangement with a 2-unit gap.
        for (double y : {3.0, 13.0}) fillRoundedRect(p.cr, x, y, 8, 8, 2, p.ink);
    }
}

void enlarge(const Pen& p) {
    strokeCircle(p.cr, 10, 10, 6.5, 2.2, p.ink);
    line(p.cr, 15, 15, 20.5, 20.5, 3, p.ink);
    // The plus inside the lens uses a thinner pen than the handle.
    line(p.cr, 10, 7, 10, 13, 1.8, p.ink);
    line(p.cr, 7, 10, 13, 10, 1.8, p.ink);
}

}  // namespace

// Grid units map to the square through size/24: at size 48 each unit is 2 pixels, so a 2.8 pen
// draws 5.6 wide.
void drawGlyph(cairo_t* cr, Glyph g, double x, double y, double size, Color ink, Color paper) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 24, size / 24);
    // Round caps and joins apply to every stroke in the glyph; the final restore returns the
    // caller's settings.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const Pen p{cr, ink, paper};
    // There is no default case, so a value outside the enumerators draws nothing.
    switch (g) {
    case Glyph::BusSide: busSide(p); break;
    case Glyph::BusFront: busFront(p); break;
    case Glyph::Minibus: minibus(p); break;
    case Glyph::StationSign: stationSign(p); break;
    case Glyph::Route: route(p); break;
    case Glyph::Pin: pin(p); break;
    case Glyph::Newspaper: newspaper(p); break;
    case Glyph::Star: star(p); break;
    case Glyph::StarOutline: starOutline(p); break;
    case Glyph::LostBox: lostBox(p); break;
    case Glyph::Bubble: bubble(p); break;
    case Glyph::Gear: gear(p); break;
    case Glyph::House: house(p); break;
    case Glyph::ChevronLeft: chevron(p, 0); break;
    case Glyph::ChevronRight: chevron(p, kPi); break;
    case Glyph::ChevronDown: chevron(p, -kPi / 2); break;
    case Glyph::Menu: menu(p); break;
    case Glyph::Info: info(p); break;
    case Glyph::Plus: plus(p); break;
    case Glyph::Minus: minus(p); break;
    case Glyph::Cross: cross(p); break;
    case Glyph::Tick: tick(p); break;
    case Glyph::Share: share(p); break;
    case Glyph::Map: map(p); break;
    case Glyph::Megaphone: megaphone(p); break;
    case Glyph::Clock: clock(p); break;
    case Glyph::AlarmClock: alarmClock(p); break;
    case Glyph::Bell: bell(p); break;
    case Glyph::Globe: globe(p); break;
    case Glyph::Refresh: refresh(p); break;
    case Glyph::Magnifier: magnifier(p); break;
    case Glyph::Mic: mic(p); break;
    case Glyph::QrCode: qrCode(p); break;
    case Glyph::Crosshair: crosshair(p); break;
    case Glyph::Calendar: calendar(p); break;
    case Glyph::TriangleDown: triangleDown(p); break;
    case Glyph::Export: exportGlyph(p); break;
    case Glyph::Walker: walker(p); break;
    case Glyph::Flag: flag(p); break;
    case Glyph::Card: card(p); break;
    case Glyph::Bicycle: bicycle(p); break;
    case Glyph::Bed: bed(p); break;
    case Glyph::Bowl: bowl(p); break;
    case Glyph::Bank: bank(p); break;
    case Glyph::Music: music(p); break;
    case Glyph::Power: power(p); break;
    case Glyph::Document: document(p); break;
    case Glyph::Bulb: bulb(p); break;
    case Glyph::Swap: swap(p); break;
    case Glyph::Person: person(p); break;
    case Glyph::Picture: picture(p); break;
    case Glyph::List: list(p); break;
    case Glyph::ArrowUp: arrow(p, -kPi / 2); break;
    case Glyph::ArrowDown: arrow(p, kPi / 2); break;
    case Glyph::Grid: grid(p); break;
    case Glyph::Enlarge: enlarge(p); break;
    }
    cairo_restore(cr);
}

}  // namespace art
