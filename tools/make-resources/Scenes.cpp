/*
 * Draws the pieces declared in Scenes.h with cairo, all in the caller's user space. vehicleSide
 * looks up a Build of proportions for the vehicle kind and paints in a fixed order: shadow, wheel
 * arches, the body clipped to its outline with skirt, stripe, windows, doors and bays, then the
 * destination board, lamps, an unclipped outline and the wheels. Each later layer covers the
 * earlier ones. skyline and buildings walk fixed width and height tables from the variant, so the
 * same arguments always give the same picture.
 */
#include "Scenes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ui/Font.h"

namespace art {

namespace {

// Proportions of one vehicle kind, as fractions of the height h, of the body's height or of the
// length w, as each field says, so one table fits any box.
struct Build {
    double wheel;        // wheel radius, of the height
    double corner;       // body corner radius, of the height
    double noseCorner;   // front top corner, of the height
    double windowTop;    // of the body's height
    double windowHeight;
    double skirtTop;
    double rearWheel, frontWheel;  // of the length
    double screen;                 // windscreen, of the length
    std::vector<std::pair<double, double>> doors;  // from, to (of the length)
    bool bays;                                    // luggage bay doors in the skirt
    bool secondAxle;
};

Build buildOf(Vehicle kind) {
    switch (kind) {
        // For example, with h = 60 the city bus gets wheelR = 7.8 and bodyH = 60 - 5.85 = 54.15.
        case Vehicle::CityBus: return {0.13, 0.08, 0.12, 0.14, 0.44, 0.66, 0.19, 0.80, 0.06, {{0.45, 0.53}, {0.84, 0.92}}, false, false};
        case Vehicle::Coach: return {0.115, 0.08, 0.16, 0.12, 0.38, 0.56, 0.17, 0.82, 0.07, {{0.86, 0.92}}, true, true};
        case Vehicle::MidCoach: return {0.125, 0.09, 0.17, 0.13, 0.38, 0.58, 0.19, 0.80, 0.08, {{0.83, 0.91}}, true, false};
        case Vehicle::Minibus: return {0.14, 0.10, 0.22, 0.15, 0.38, 0.62, 0.20, 0.79, 0.10, {{0.76, 0.85}}, false, false};
        case Vehicle::Van: return {0.16, 0.14, 0.42, 0.16, 0.34, 0.60, 0.20, 0.78, 0.16, {{0.46, 0.64}}, false, false};
    }
    // Reached only for a value outside the five enumerators, which falls back to the city bus.
    return buildOf(Vehicle::CityBus);
}

// The body's outline: rounded at the back, rounder at the top of the nose.
void bodyPath(cairo_t* cr, double x, double y, double w, double h, double r, double nose) {
    const double pi = std::numbers::pi;
    // The two clamps keep the arcs from overlapping on short or narrow bodies.
    nose = std::min({nose, w / 3, h * 0.9});
    r = std::min({r, w / 4, h / 3});
    // A new sub-path keeps the first arc from being joined by a line to any current point.
    cairo_new_sub_path(cr);
    // The outline runs clockwise from the top edge: nose, bottom front, bottom rear, top rear.
    // close_path then draws the roof back to the nose.
    cairo_arc(cr, x + w - nose, y + nose, nose, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// A pane of dark glass with a light streak across it.
void glassPane(cairo_t* cr, double x, double y, double w, double h, double r) {
    fillRoundedRect(cr, x, y, w, h, r, livery::glass);
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, r);
    // The clip keeps the streak and the top highlight inside the rounded pane, and restore drops
    // it again.
    cairo_clip(cr);
    // The streak is a parallelogram leaning forward: its foot spans 0.15w to 0.33w and its top is
    // shifted h * 0.5 to the right.
    cairo_move_to(cr, x + w * 0.15, y + h);
    cairo_line_to(cr, x + w * 0.15 + h * 0.5, y);
    cairo_line_to(cr, x + w * 0.15 + h * 0.5 + w * 0.18, y);
    cairo_line_to(cr, x + w * 0.33, y + h);
    cairo_close_path(cr);
    setColor(cr, livery::sheen.withAlpha(0.35));
    cairo_fill(cr);
    verticalGradient(cr, x, y, w, h * 0.3, Color::white(1, 0.12), Color::white(1, 0));
    cairo_restore(cr);
}

}  // namespace

void groundShadow(cairo_t* cr, double cx, double y, double halfWidth, double depth) {
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    // The unit circle becomes an ellipse of halfWidth by depth. The floor of 0.01 keeps the matrix
    // invertible, because a zero scale would put the context into an error state.
    cairo_scale(cr, halfWidth, std::max(depth, 0.01));
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.28);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    // This composites over what lies beneath, whatever operator the caller left set.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source, so the pattern can go once it is filled.
    // restore then drops the source.
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void vehicleSide(cairo_t* cr, Vehicle kind, double x, double y, double w, double h, const std::string& sign) {
    const Build b = buildOf(kind);
    const double wheelR = h * b.wheel;
    // The body's bottom stops 0.75 wheelR above the ground, so the lower part of each wheel shows
    // below the skirt.
    const double bodyH = h - wheelR * 0.75;
    const double ground = y + h;
    groundShadow(cr, x + w / 2, ground, w * 0.56, h * 0.07);

    // Dark wheel arches behind the body's skirt.
    std::vector<double> axles = {x + w * b.rearWheel, x + w * b.frontWheel};
    // The second axle sits 0.1 of the length ahead of the rear one; for the coach that is 0.17 and
    // 0.27.
    if (b.secondAxle) axles.push_back(x + w * (b.rearWheel + 0.1));
    // The arches are 1.2 times the tyre radius and drawn first. Once the tyres are painted last, a
    // dark ring stays visible around them below the body.
    for (double cx : axles) fillCircle(cr, cx, ground - wheelR, wheelR * 1.2, Color::rgb255(26, 32, 40));

    // The body: white, the skirt in the operator's blue with a light stripe above it.
    cairo_save(cr);
    bodyPath(cr, x, y, w, bodyH, h * b.corner, h * b.noseCorner);
    // The clip is kept until the restore below, so the skirt, stripe, windows, doors and bays
    // never leave the outline. This also trims the windscreen, which is drawn past the nose.
    cairo_clip_preserve(cr);
    setColor(cr, livery::body);
    cairo_fill(cr);
    const double skirt = y + bodyH * b.skirtTop;
    cairo_move_to(cr, x, skirt + bodyH * 0.05);
    // The skirt's top edge rises toward the front, from 0.05 of the body height below skirtTop at
    // the rear to 0.08 above it at the nose.
    cairo_curve_to(cr, x + w * 0.4, skirt + bodyH * 0.05, x + w * 0.6, skirt - bodyH * 0.04, x + w, skirt - bodyH * 0.08);
    cairo_line_to(cr, x + w, y + bodyH);
    cairo_line_to(cr, x, y + bodyH);
    cairo_close_path(cr);
    setColor(cr, livery::skirt);
    cairo_fill(cr);
    cairo_move_to(cr, x, skirt);
    cairo_curve_to(cr, x + w * 0.4, skirt, x + w * 0.6, skirt - bodyH * 0.09, x + w, skirt - bodyH * 0.13);
    setColor(cr, livery::stripe);
    cairo_set_line_width(cr, std::max(0.8, bodyH * 0.035));
    cairo_stroke(cr);
    // A little shade along the roof and the bottom gives the side its curve.
    verticalGradient(cr, x, y, w, bodyH * 0.08, Color::rgb255(0, 0, 0, 0.08), Color::rgb255(0, 0, 0, 0));
    verticalGradient(cr, x, y + bodyH * 0.9, w, bodyH * 0.1, Color::rgb255(0, 0, 0, 0), Color::rgb255(0, 0, 0, 0.18));

    // The side windows between the doors, the windscreen at the front.
    const double top = y + bodyH * b.windowTop, band = bodyH * b.windowHeight;
    const double pillar = std::max(0.6, h * 0.035);
    const double screenX = x + w * (1 - b.screen);
    std::vector<std::pair<double, double>> spans;
    // The window spans run from 3.5% of the length to the first door, between doors, and from the
    // last door to the windscreen, keeping a pillar's gap beside each door. For a city bus with w
    // = 200 and h = 60, pillar = 2.1 and the spans are 7 to 87.9, 108.1 to 165.9, and 186.1 to
    // 185.9.
    double from = x + w * 0.035;
    for (const auto& [d0, d1] : b.doors) {
        spans.push_back({from, x + w * d0 - pillar});
        from = x + w * d1 + pillar;
    }
    spans.push_back({from, screenX - pillar});
    for (const auto& [s0, s1] : spans) {
        // Spans too narrow for two pillars are skipped. This includes the negative last span in
        // the city bus example above.
        if (s1 - s0 < pillar * 2) continue;
        // Each pane is about 1.15 band wide, and there is at least one. In the example, band =
        // 23.8, so the 80.9-wide span gets lround(2.95) = 3 panes of 25.57.
        const int panes = std::max(1, int(std::lround((s1 - s0) / (band * 1.15))));
        const double paneW = (s1 - s0 - pillar * (panes - 1)) / panes;
        for (int i = 0; i < panes; ++i) glassPane(cr, s0 + i * (paneW + pillar), top, paneW, band, h * 0.025);
    }
    // The windscreen starts 0.08 of the body height above the side windows, but no higher than
    // 0.03 from the roof, and is 0.12 taller than them.
    const double screenTop = y + bodyH * std::max(0.03, b.windowTop - 0.08);
    // Its width runs h past the front, so the body clip gives the glass the nose's curved shape.
    glassPane(cr, screenX, screenTop, x + w - screenX + h, bodyH * (b.windowHeight + 0.12), h * 0.05);
    for (const auto& [d0, d1] : b.doors) {
        const double dx = x + w * d0, dw = w * (d1 - d0);
        const double dy = top - bodyH * 0.02, dh = y + bodyH - bodyH * 0.04 - dy;
        // A grey frame 0.6 pillar wider on every side surrounds the door glass.
        fillRoundedRect(cr, dx - pillar * 0.6, dy - pillar * 0.6, dw + pillar * 1.2, dh + pillar * 1.2, h * 0.03,
                        Color::rgb255(150, 160, 172));
        glassPane(cr, dx, dy, dw, dh, h * 0.02);
        // A centre line splits the door into two leaves.
        line(cr, dx + dw / 2, dy, dx + dw / 2, dy + dh, std::max(0.5, pillar * 0.7), Color::rgb255(150, 160, 172));
    }
    if (b.bays) {
        // There are three bay doors, each 13% of the length, in the skirt of kinds with bays.
        for (double f : {0.27, 0.43, 0.59}) {
            strokeRoundedRect(cr, x + w * f, skirt + bodyH * 0.1, w * 0.13, bodyH * 0.22, h * 0.02,
                              std::max(0.5, h * 0.012), Color::rgb255(20, 92, 168));
        }
    }
    cairo_restore(cr);

    // The destination board at the front, above the side windows.
    if (!sign.empty()) {
        // The board fills the height above the side windows, less 0.04 of the body height, and is
        // never under 3 points.
        const double sh = std::max(3.0, bodyH * (b.windowTop - 0.04));
        // The width grows with sign.size(), which counts bytes, so UTF-8 Chinese text counts three
        // per character. The width is capped at 0.3 of the length.
        const double sw = std::min(w * 0.3, sh * 0.7 * double(sign.size()) / 2.2 + sh);
        // The board ends two pillars behind the windscreen.
        const double sx = screenX - pillar * 2 - sw;
        const double sy = y + bodyH * 0.02;
        fillRoundedRect(cr, sx, sy, sw, sh, sh * 0.15, Color::rgb255(22, 24, 28));
        text(cr, sign, ui::Font::boldSystem(sh * 0.72), sx, sy, sw, sh, ui::TextAlignment::Center, livery::sign);
    }
    // Lamps and the outline.
    fillRoundedRect(cr, x + w - h * 0.05, y + bodyH * 0.8, h * 0.05, bodyH * 0.08, h * 0.02,
                    Color::rgb255(255, 244, 200));
    // A red lamp sits at the rear.
    fillRoundedRect(cr, x, y + bodyH * 0.72, h * 0.035, bodyH * 0.12, h * 0.015, Color::rgb255(214, 48, 40));
    // The outline is stroked after the restore, so it is unclipped and its full line width shows
    // over the edge.
    bodyPath(cr, x, y, w, bodyH, h * b.corner, h * b.noseCorner);
    setColor(cr, Color::rgb255(150, 166, 184));
    cairo_set_line_width(cr, std::max(0.4, h * 0.012));
    cairo_stroke(cr);

    // The wheels are drawn last, over the arches and the body's bottom.
    for (double cx : axles) {
        fillCircle(cr, cx, ground - wheelR, wheelR, livery::tyre);
        fillCircle(cr, cx, ground - wheelR, wheelR * 0.55, livery::hub);
        fillCircle(cr, cx, ground - wheelR, wheelR * 0.2, Color::rgb255(120, 128, 138));
    }
}

void skyline(cairo_t* cr, double x0, double baseline, double width, double scale, int variant, Color c) {
    // The widths and heights are read at different steps, the height at (i*7+3)%10, so shapes do
    // not repeat in lockstep. variant only shifts the starting index.
    static const double widths[] = {18, 26, 14, 30, 20, 16, 28, 22, 12, 24};
    static const double heights[] = {40, 62, 30, 76, 48, 56, 36, 70, 26, 50};
    setColor(cr, c);
    double x = x0;
    int i = variant;
    // The last building may run past x0 + width.
    while (x < x0 + width) {
        const double w = widths[i % 10] * scale, h = heights[(i * 7 + 3) % 10] * scale;
        // The extra 0.5 overlaps each neighbour and hides antialiased seams. All the rectangles
        // collect in one path and are filled once at the end.
        cairo_rectangle(cr, x, baseline - h, w + 0.5, h);
        // Every fourth building, starting at i % 4 == 1, gets a spire 2 wide and 10 tall, centred
        // on its roof.
        if (i % 4 == 1) {  // a spire now and then
            cairo_rectangle(cr, x + w / 2 - 1 * scale, baseline - h - 10 * scale, 2 * scale, 10 * scale);
        }
        x += w;
        ++i;
    }
    cairo_fill(cr);
}

void buildings(cairo_t* cr, double x0, double baseline, double width, double scale, int variant, Color wall,
               Color window) {
    static const double widths[] = {34, 26, 42, 30, 38, 24, 46, 28};
    static const double heights[] = {70, 96, 58, 120, 84, 64, 104, 76};
    double x = x0;
    int i = variant;
    while (x < x0 + width) {
        // Here the height index is (i*5+1)%8 against an 8-entry width table.
        const double w = widths[i % 8] * scale, h = heights[(i * 5 + 1) % 8] * scale;
        // The wall shade cycles through three steps of 0.04.
        const Color shade = darker(wall, 0.04 * double(i % 3));
        fillRect(cr, x, baseline - h, w - 1.5 * scale, h, shade);
        const double ww = 4 * scale, wh = 5 * scale;
        // Only windows that fit wholly inside the wall and its margins are drawn, on an 8 by 10
        // grid.
        for (double wy = baseline - h + 6 * scale; wy + wh < baseline - 6 * scale; wy += 10 * scale) {
            for (double wx = x + 4 * scale; wx + ww < x + w - 4 * scale; wx += 8 * scale) {
                // Whether a window is lit depends only on its position and i, so reruns give the
                // same bytes.
                const bool lit = (int(wx * 7 + wy * 3) / 5 + i) % 5 == 0;
                fillRect(cr, wx, wy, ww, wh, lit ? Color::rgb255(255, 236, 170) : window);
            }
        }
        x += w;
        ++i;
    }
}

void cloud(cairo_t* cr, double x, double y, double s, Color c) {
    fillCircle(cr, x, y, 7 * s, c);
    fillCircle(cr, x + 8 * s, y - 4 * s, 9 * s, c);
    fillCircle(cr, x + 18 * s, y, 7 * s, c);
    // The rounded rectangle flattens the cloud's underside below the three circles.
    fillRoundedRect(cr, x, y - 2 * s, 18 * s, 9 * s, 4 * s, c);
}

void tree(cairo_t* cr, double x, double ground, double size, Color leaves) {
    fillRect(cr, x - size * 0.06, ground - size * 0.45, size * 0.12, size * 0.45, Color::rgb255(120, 90, 60));
    fillCircle(cr, x, ground - size * 0.68, size * 0.3, leaves);
    // The side lobes pass ±0.08 to darker, so the two sides differ in shade.
    fillCircle(cr, x - size * 0.17, ground - size * 0.55, size * 0.22, darker(leaves, 0.08));
    fillCircle(cr, x + size * 0.18, ground - size * 0.57, size * 0.22, darker(leaves, -0.08));
}

void road(cairo_t* cr, double x, double y, double w, double h) {
    fillRect(cr, x, y, w, h, Color::rgb255(92, 98, 108));
    fillRect(cr, x, y, w, std::max(1.0, h * 0.06), Color::rgb255(196, 200, 206));
    const double dash = h * 0.5;
    // Dashes are half the road's height long with gaps of 0.8 dash, 55% of the way down.
    for (double dx = x + dash * 0.3; dx < x + w; dx += dash * 1.8) {
        fillRect(cr, dx, y + h * 0.55, dash, std::max(0.8, h * 0.04), Color::white(1, 0.85));
    }
}

void person(cairo_t* cr, double x, double ground, double size, Color clothes) {
    const double head = size * 0.11;
    fillCircle(cr, x, ground - size + head, head, Color::rgb255(236, 196, 160));
    // The hair circle sits a little higher and larger than the head. The face circle drawn over it
    // leaves a fringe of hair on top.
    fillCircle(cr, x, ground - size + head * 0.75, head * 1.02, Color::rgb255(40, 36, 34));  // hair
    fillCircle(cr, x, ground - size + head * 1.15, head * 0.8, Color::rgb255(236, 196, 160));
    fillRoundedRect(cr, x - size * 0.15, ground - size + head * 2.1, size * 0.3, size * 0.42, size * 0.08, clothes);
    fillRoundedRect(cr, x - size * 0.12, ground - size * 0.38, size * 0.1, size * 0.38, size * 0.03,
                    Color::rgb255(52, 60, 72));
    fillRoundedRect(cr, x + size * 0.02, ground - size * 0.38, size * 0.1, size * 0.38, size * 0.03,
                    Color::rgb255(52, 60, 72));
}

void awning(cairo_t* cr, double x, double y, double w, double h, Color a, Color b) {
    // There is one stripe per 0.6 h of width, with at least two. For w = 30 and h = 10 that gives
    // 5 stripes of 6.
    const int stripes = std::max(2, int(w / (h * 0.6)));
    const double sw = w / stripes;
    for (int i = 0; i < stripes; ++i) {
        const Color c = i % 2 ? b : a;
        // Each stripe overlaps the next by 0.3 and ends in a half-disc scallop. The stripes
        // alternate between a and b, starting with a.
        fillRect(cr, x + i * sw, y, sw + 0.3, h * 0.75, c);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + i * sw + sw / 2, y + h * 0.75, sw / 2, 0, std::numbers::pi);
        setColor(cr, c);
        cairo_fill(cr);
    }
    verticalGradient(cr, x, y, w, h * 0.2, Color::rgb255(0, 0, 0, 0.12), Color::rgb255(0, 0, 0, 0));
}

}  // namespace art
