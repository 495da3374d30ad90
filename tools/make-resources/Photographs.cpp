/*
 * Paints the app's bundled pictures with cairo: a start-up advert, twelve 240 by 180 adverts, a
 * catalogue picture and a street slideshow picture for each of the four charter vehicle types, and
 * three views from a bus's interior camera. Each picture is a painter that draws with absolute
 * coordinates into a cairo_t sized for it, using the shared Canvas, Glyphs and Scenes helpers plus
 * a few local pieces such as captions, shop fronts, table tops, plates, steam and a tea set.
 * photographs() is the exported entry: it pairs each painter with a file name and a size, so a
 * painter's hard-coded coordinates must agree with the size given there. Painters draw back to
 * front, so later calls cover earlier ones.
 */
#include "Photographs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Glyphs.h"
#include "Scenes.h"
#include "ui/TextMetrics.h"

namespace art {

namespace {

namespace p = palette;
using ui::Font;
using ui::TextAlignment;

// A full turn in radians, used to close arcs into whole circles and ellipses.
constexpr double kTau = 2 * std::numbers::pi;

// ---------------------------------------------------------------- pieces

void sky(cairo_t* cr, double w, double h, Color top, Color bottom) { verticalGradient(cr, 0, 0, w, h, top, bottom); }

// A caption on a dark glass plate, as the operator's pictures carry it. An
// advert's picture is cropped to a square in the list and to 14:9 on its
// page, so its captions keep to the middle: x 32 to 208, y 14 to 166.
void caption(cairo_t* cr, double x, double y, const std::string& title, const std::string& detail) {
    // The plate is sized to the wider of the two lines, each measured within a 400 by 40 box in
    // the font it is drawn with. With a 100-wide title and an 80-wide detail the plate is 118 wide
    // and each text box is 106 wide.
    const double textWidth = std::max(ui::TextMetrics::measure(title, Font::boldSystem(13), {400, 40}).width,
                                      ui::TextMetrics::measure(detail, Font::system(10), {400, 40}).width);
    // The 18 leaves 8 before the text on the left and 4 after it on the right, because the text
    // box starts at x + 8 and is w - 12 wide.
    const double w = textWidth + 18;
    // An empty detail gives a 24-high plate with the title alone; otherwise the plate is 38 high,
    // with the title at y + 2 and the detail at y + 20.
    fillRoundedRect(cr, x, y, w, detail.empty() ? 24 : 38, 6, Color::rgb255(14, 40, 72, 0.72));
    text(cr, title, Font::boldSystem(13), x + 8, y + 2, w - 12, 20, TextAlignment::Left, p::white);
    if (!detail.empty()) {
        text(cr, detail, Font::system(10), x + 8, y + 20, w - 12, 16, TextAlignment::Left, Color::white(1, 0.85));
    }
}

// A shop's face: the wall, a sign board with the name, the awning, a shop
// window (what it shows drawn by `window` in its box) and a glass door,
// on a pavement.
void shopFront(cairo_t* cr, double w, double h, Color wall, Color board, Color boardText, const std::string& name,
               Color awningA, Color awningB, const std::function<void(double, double, double, double)>& window) {
    // The whole layout follows from w and h: the board across the top, the awning at 46 and the
    // pavement in the bottom 22.
    fillRect(cr, 0, 0, w, h, wall);
    // Courses of the wall above the shop.
    for (double y = 8; y < 40; y += 8) fillRect(cr, 0, y, w, 0.6, darker(wall, 0.06));
    // The board and the name share one box, so the name is centred on the board.
    fillRoundedRect(cr, 16, 10, w - 32, 30, 3, board);
    text(cr, name, Font::boldSystem(17), 16, 10, w - 32, 30, TextAlignment::Center, boardText);
    // For a 240 by 180 picture, shopTop is 46 and ground is 158.
    const double shopTop = 46, ground = h - 22;
    awning(cr, 10, shopTop, w - 20, 18, awningA, awningB);
    // The window on the left two thirds, the door on the right.
    const double wx = 18, wy = shopTop + 20, ww = (w - 36) * 0.64, wh = ground - wy - 4;
    // With w 240 and h 180 the window box is at x 18, y 66, 130.56 wide (64% of the 204 between
    // the margins) and 88 high. This dark frame extends 3 beyond it on each side.
    fillRect(cr, wx - 3, wy - 3, ww + 6, wh + 6, Color::rgb255(70, 60, 52));
    fillRect(cr, wx, wy, ww, wh, Color::rgb255(250, 244, 230));
    // The save, clip and restore keep the window's contents and the reflection inside the glass.
    // Restore drops the clip before the door is drawn.
    cairo_save(cr);
    cairo_rectangle(cr, wx, wy, ww, wh);
    cairo_clip(cr);
    // The callback gets the window box and draws with the same cr, so anything it paints outside
    // the box is trimmed by the clip.
    window(wx, wy, ww, wh);
    // Reflections on the glass.
    cairo_move_to(cr, wx + ww * 0.55, wy);
    // A slanted band runs from 55–75% of the width at the top to 25–45% at the bottom. It is drawn
    // after the callback so it lies over the window's contents.
    cairo_line_to(cr, wx + ww * 0.75, wy);
    cairo_line_to(cr, wx + ww * 0.45, wy + wh);
    cairo_line_to(cr, wx + ww * 0.25, wy + wh);
    cairo_close_path(cr);
    setColor(cr, Color::white(1, 0.16));
    cairo_fill(cr);
    cairo_restore(cr);
    // The door takes what is left right of the window, after a 12 gap and an 18 margin: it starts
    // at 160.56 and is 61.44 wide for w 240.
    const double dx = wx + ww + 12, dw = w - 18 - dx;
    fillRect(cr, dx - 3, wy - 3, dw + 6, ground - wy + 3, Color::rgb255(70, 60, 52));
    fillRect(cr, dx, wy, dw, ground - wy, Color::rgb255(120, 150, 170));
    verticalGradient(cr, dx, wy, dw, ground - wy, Color::white(1, 0.25), Color::white(1, 0.02));
    // The handle sits halfway down the door, 8 in from its right edge.
    fillRoundedRect(cr, dx + dw - 8, wy + (ground - wy) * 0.5, 3, 14, 1.5, Color::rgb255(210, 190, 120));
    // The pavement.
    fillRect(cr, 0, ground, w, h - ground, Color::rgb255(200, 196, 188));
    // Joints every 24 across the pavement. A darker top edge line follows over them.
    for (double x = 0; x < w; x += 24) fillRect(cr, x, ground, 0.8, h - ground, Color::rgb255(180, 176, 168));
    fillRect(cr, 0, ground, w, 1.5, Color::rgb255(160, 156, 150));
}

// A wooden table top seen from above at a slant.
void tableTop(cairo_t* cr, double w, double h, Color wood) {
    // The gradient is darker at the top, so the far edge of the table recedes.
    verticalGradient(cr, 0, 0, w, h, darker(wood, 0.25), wood);
    // Grain lines every 11 from y 6, each a gentle S-curve across the full width.
    for (double y = 6; y < h; y += 11) {
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.3, y + 3, w * 0.6, y - 3, w, y + 1);
        setColor(cr, darker(wood, 0.12).withAlpha(0.5));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
}

// Draws a filled ellipse by scaling a unit circle. The path is built under the translate and
// scale, and cairo keeps path points in device space. Restoring the matrix before the fill
// therefore keeps the ellipse's shape, and the scale does not reach anything drawn later.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, Color c) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, kTau);
    cairo_restore(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

// A round dish seen at a slant: its shadow, the rim and what it holds.
void plate(cairo_t* cr, double cx, double cy, double rx, double ry, Color rim, Color inner) {
    // The shadow sits 12% of ry lower and 2% larger, so it shows only below the rim. The inner
    // disc is squashed more vertically (0.74 against 0.78), so it reads as a sunken well.
    ellipse(cr, cx, cy + ry * 0.12, rx * 1.02, ry * 1.02, Color::rgb255(0, 0, 0, 0.18));
    ellipse(cr, cx, cy, rx, ry, rim);
    ellipse(cr, cx, cy, rx * 0.78, ry * 0.74, inner);
}

// Steam rising from (x, y).
void steam(cairo_t* cr, double x, double y, double height) {
    // Three strands side by side, 22% of the height apart. For height 34 they start at x - 7.48, x
    // and x + 7.48, and each is a 2.38-wide curve that bends left, then right, up to y - height.
    for (int i = 0; i < 3; ++i) {
        const double sx = x + (i - 1) * height * 0.22;
        cairo_move_to(cr, sx, y);
        cairo_curve_to(cr, sx - height * 0.15, y - height * 0.3, sx + height * 0.15, y - height * 0.6, sx, y - height);
        setColor(cr, Color::white(1, 0.55));
        cairo_set_line_width(cr, height * 0.07);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// A teapot and cups on a tray.
void teaSet(cairo_t* cr, double cx, double cy, double s) {
    // All sizes scale with s around (cx, cy). The tray spans cx ± 70s and runs from cy - 8s to cy
    // + 50s, with a lighter inset 4s smaller on each side.
    fillRoundedRect(cr, cx - 70 * s, cy - 8 * s, 140 * s, 58 * s, 8 * s, Color::rgb255(92, 60, 36));
    fillRoundedRect(cr, cx - 66 * s, cy - 5 * s, 132 * s, 52 * s, 6 * s, Color::rgb255(120, 80, 48));
    // The pot.
    const Color clay = Color::rgb255(150, 70, 44);
    // The pot body sits left of centre, followed by its lid, its knob, a spout curving up to the
    // right, and a handle.
    ellipse(cr, cx - 22 * s, cy + 18 * s, 24 * s, 18 * s, clay);
    ellipse(cr, cx - 22 * s, cy + 4 * s, 13 * s, 4 * s, darker(clay, 0.2));
    fillCircle(cr, cx - 22 * s, cy + 0 * s, 4 * s, darker(clay, 0.1));
    cairo_move_to(cr, cx - 2 * s, cy + 16 * s);
    cairo_curve_to(cr, cx + 8 * s, cy + 12 * s, cx + 10 * s, cy + 4 * s, cx + 14 * s, cy + 2 * s);
    setColor(cr, clay);
    cairo_set_line_width(cr, 5 * s);
    cairo_stroke(cr);
    // Angles pi/2 to 3pi/2 sweep the left half of the circle, which forms the handle on the side
    // away from the spout.
    cairo_arc(cr, cx - 46 * s, cy + 16 * s, 9 * s, std::numbers::pi * 0.5, std::numbers::pi * 1.5);
    setColor(cr, clay);
    cairo_set_line_width(cr, 3.5 * s);
    cairo_stroke(cr);
    // A faint highlight on the pot's left shoulder.
    ellipse(cr, cx - 30 * s, cy + 12 * s, 5 * s, 8 * s, Color::white(1, 0.18));
    // The cups, with tea.
    for (int i = 0; i < 3; ++i) {
        // Cups sit at cx + 26s, + 42s and + 58s. The middle one sits 6s lower, so the row is
        // staggered.
        const double x = cx + 26 * s + i * 16 * s, y = cy + 26 * s + (i % 2) * 6 * s;
        ellipse(cr, x, y + 4 * s, 7 * s, 6 * s, Color::rgb255(244, 240, 230));
        ellipse(cr, x, y, 7 * s, 2.6 * s, Color::rgb255(176, 130, 40));
    }
    // Steam rises from the first cup.
    steam(cr, cx + 26 * s, cy + 16 * s, 22 * s);
}

// ---------------------------------------------------------------- adverts

void teaHouse(cairo_t* cr) {
    // Matches the 240 by 180 size that photographs() gives the adverts.
    const double w = 240, h = 180;
    // The callback fills the window dark, lays a lighter sill over its lower 38% and sets the tea
    // set at 0.62 scale in the window's middle, all inside shopFront's clip.
    shopFront(cr, w, h, Color::rgb255(236, 226, 206), Color::rgb255(70, 44, 28), Color::rgb255(232, 196, 120),
              "岚湖边茶室", Color::rgb255(120, 40, 32), Color::rgb255(150, 60, 44),
              [cr](double x, double y, double ww, double wh) {
                  fillRect(cr, x, y, ww, wh, Color::rgb255(72, 52, 40));
                  fillRect(cr, x, y + wh * 0.62, ww, wh * 0.38, Color::rgb255(110, 76, 50));
                  teaSet(cr, x + ww * 0.5, y + wh * 0.5, 0.62);
              });
    // Red lanterns either side of the board.
    for (double x : {28.0, 212.0}) {
        // Each lantern hangs on a cord from the board's bottom edge at 40, with gold caps at its
        // top and bottom.
        line(cr, x, 40, x, 48, 1, Color::rgb255(60, 40, 30));
        ellipse(cr, x, 56, 8, 10, Color::rgb255(214, 48, 40));
        fillRect(cr, x - 4, 45, 8, 2, Color::rgb255(220, 180, 60));
        fillRect(cr, x - 4, 65, 8, 2, Color::rgb255(220, 180, 60));
    }
    // Drawn last, so the tree stands in front of the shop's right edge.
    tree(cr, 226, 160, 40, Color::rgb255(96, 150, 84));
}

void snackStreet(cairo_t* cr) {
    const double w = 240, h = 180;
    // The table fills the picture; the bowl, the steamer and the chopsticks are drawn over it.
    tableTop(cr, w, h, Color::rgb255(196, 150, 104));
    // A bowl of noodles.
    plate(cr, 84, 96, 62, 40, Color::rgb255(246, 244, 238), Color::rgb255(196, 120, 60));
    // The noodle strands are arcs in a frame centred on the bowl and squashed to 62% height to
    // match the bowl's slant. Restore ends the squash before the toppings.
    cairo_save(cr);
    cairo_translate(cr, 84, 96);
    cairo_scale(cr, 1, 0.62);
    for (int i = 0; i < 9; ++i) {
        // Strand i starts at angle 0.2i and sweeps 2.4 radians. Its radius shrinks from 24 to 12,
        // while its centre moves right by 3 and cycles through three heights, so the strands
        // overlap like a tangle.
        cairo_arc(cr, -10 + i * 3, -4 + (i % 3) * 4, 24 - i * 1.5, 0.2 * i, 0.2 * i + 2.4);
        setColor(cr, Color::rgb255(250, 226, 150));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    for (auto [x, y] : {std::pair{64.0, 88.0}, {100.0, 84.0}, {92.0, 106.0}}) {
        fillCircle(cr, x, y, 5, Color::rgb255(70, 150, 60));  // greens
    }
    ellipse(cr, 72, 104, 10, 6, Color::rgb255(170, 70, 50));  // braised beef
    ellipse(cr, 106, 98, 9, 5, Color::rgb255(160, 64, 44));
    // Steam rises from above the bowl's rim at y 62.
    steam(cr, 84, 62, 34);
    // A steamer of dumplings.
    ellipse(cr, 184, 118, 44, 28, Color::rgb255(176, 136, 80));
    ellipse(cr, 184, 112, 40, 24, Color::rgb255(214, 180, 120));
    for (auto [x, y] : {std::pair{168.0, 104.0}, {190.0, 100.0}, {206.0, 112.0}, {176.0, 122.0}, {198.0, 124.0}}) {
        ellipse(cr, x, y, 11, 8, Color::rgb255(250, 246, 236));
        line(cr, x - 5, y - 2, x + 5, y - 2, 0.8, Color::rgb255(220, 212, 196));
    }
    // Chopsticks.
    line(cr, 150, 170, 228, 40, 3, Color::rgb255(120, 70, 40));
    line(cr, 160, 172, 236, 48, 3, Color::rgb255(132, 80, 46));
    // Starts at x 34 and y 16, inside the middle area that the caption notes require.
    caption(cr, 34, 16, "老城门小吃街", "牛肉面 · 鲜肉小笼");
}

void cinema(cairo_t* cr) {
    const double w = 240, h = 180;
    // The sky covers the full picture, then a dark building face from y 30 down hides all of it
    // but the top strip.
    sky(cr, w, h, Color::rgb255(20, 24, 52), Color::rgb255(70, 60, 110));
    fillRect(cr, 0, 30, w, 150, Color::rgb255(36, 30, 44));
    // The marquee with its bulbs.
    fillRoundedRect(cr, 24, 40, 192, 40, 4, Color::rgb255(210, 40, 60));
    // Bulbs every 8 from x 28 to 212 along both edges of the marquee, 24 in each row.
    for (double x = 28; x < 214; x += 8) {
        fillCircle(cr, x, 43, 1.6, Color::rgb255(255, 232, 140));
        fillCircle(cr, x, 77, 1.6, Color::rgb255(255, 232, 140));
    }
    text(cr, "星湖新城影城", Font::boldSystem(19), 24, 40, 192, 40, TextAlignment::Center, p::white);
    // Posters and the entrance.
    const Color posters[] = {Color::rgb255(40, 120, 200), Color::rgb255(240, 150, 40), Color::rgb255(60, 170, 120)};
    for (int i = 0; i < 3; ++i) {
        // Posters at x 24, 92 and 160, each 56 wide with 12 between: a framed gradient with a
        // light disc and two text bars.
        const double x = 24 + i * 68;
        fillRect(cr, x, 90, 56, 64, Color::rgb255(230, 220, 200));
        verticalGradient(cr, x + 3, 93, 50, 58, posters[i], darker(posters[i], 0.5));
        fillCircle(cr, x + 28, 112, 9, Color::white(1, 0.7));
        fillRect(cr, x + 10, 134, 36, 3, Color::white(1, 0.8));
        fillRect(cr, x + 16, 141, 24, 2, Color::white(1, 0.6));
    }
    // The carpet runs along the bottom, with a gradient over it that lightens its top and darkens
    // its foot.
    fillRect(cr, 0, 160, w, 20, Color::rgb255(120, 26, 40));
    verticalGradient(cr, 0, 160, w, 20, Color::rgb255(255, 255, 255, 0.12), Color::rgb255(0, 0, 0, 0.2));
    // Two people stand on the bottom edge at 178, to the right of the posters.
    person(cr, 206, 178, 30, Color::rgb255(250, 200, 60));
    person(cr, 186, 178, 32, Color::rgb255(60, 140, 220));
}

void mallSale(cairo_t* cr) {
    const double w = 240, h = 180;
    sky(cr, w, h, Color::rgb255(140, 196, 244), Color::rgb255(220, 238, 252));
    // The glass front of the mall.
    fillRect(cr, 10, 24, 220, 140, Color::rgb255(200, 214, 228));
    // Mullions every 22 from x 10 to 230 (11 of them) and transoms every 28 from y 24 to 164 (6),
    // then a glare gradient over the glass.
    for (double x = 10; x <= 230; x += 22) fillRect(cr, x, 24, 2, 140, Color::rgb255(150, 166, 184));
    for (double y = 24; y <= 164; y += 28) fillRect(cr, 10, y, 220, 2, Color::rgb255(150, 166, 184));
    verticalGradient(cr, 10, 24, 220, 140, Color::white(1, 0.3), Color::white(1, 0));
    // The name band sits above the glass, from y 12 to 28.
    fillRect(cr, 10, 12, 220, 16, Color::rgb255(40, 60, 90));
    text(cr, "滨江商城", Font::boldSystem(12), 10, 12, 220, 16, TextAlignment::Center, p::white);
    // The sale banner.
    fillRoundedRect(cr, 34, 50, 172, 62, 6, Color::rgb255(228, 50, 60));
    text(cr, "夏季促销", Font::boldSystem(24), 34, 52, 172, 32, TextAlignment::Center, p::white);
    fillRoundedRect(cr, 64, 86, 112, 20, 10, Color::rgb255(255, 214, 80));
    text(cr, "满200减50", Font::boldSystem(13), 64, 86, 112, 20, TextAlignment::Center, Color::rgb255(160, 30, 40));
    // Shopping bags.
    const Color bags[] = {Color::rgb255(255, 150, 40), Color::rgb255(60, 150, 220), Color::rgb255(230, 80, 120)};
    for (int i = 0; i < 3; ++i) {
        // Bags at x 70, 108 and 146; the middle one sits 6 lower.
        const double x = 70 + i * 38, y = 128 + (i % 2) * 6;
        fillRoundedRect(cr, x, y, 30, 36, 3, bags[i]);
        // From pi to 0, cairo sweeps through increasing angles up to 2pi. With y pointing down,
        // that is the upper half-circle: the handle above the bag's top edge.
        cairo_arc(cr, x + 15, y, 8, std::numbers::pi, 0);
        setColor(cr, darker(bags[i], 0.3));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // The pavement covers the foot of the glass front from y 164.
    fillRect(cr, 0, 164, w, 16, Color::rgb255(196, 192, 184));
}

void coworking(cairo_t* cr) {
    const double w = 240, h = 180;
    // A bright room with a window wall.
    fillRect(cr, 0, 0, w, h, Color::rgb255(238, 240, 242));
    fillRect(cr, 0, 0, w, 96, Color::rgb255(180, 212, 240));
    skyline(cr, 0, 96, w, 0.8, 2, Color::rgb255(150, 186, 220));
    for (double x = 0; x <= w; x += 60) fillRect(cr, x, 0, 3, 96, Color::rgb255(90, 100, 112));
    fillRect(cr, 0, 94, w, 4, Color::rgb255(90, 100, 112));
    // The floor runs from just under the window sill to the bottom.
    fillRect(cr, 0, 98, w, 82, Color::rgb255(206, 196, 180));
    // Desks with screens, chairs and plants.
    for (int i = 0; i < 2; ++i) {
        // Desks at x 20 and 132, each 96 wide: a top at 118, two legs, a monitor with its screen
        // and stand, a keyboard, and a blue chair back in front.
        const double x = 20 + i * 112;
        fillRect(cr, x, 118, 96, 8, Color::rgb255(250, 250, 248));
        fillRect(cr, x + 6, 126, 4, 34, Color::rgb255(120, 126, 134));
        fillRect(cr, x + 86, 126, 4, 34, Color::rgb255(120, 126, 134));
        fillRoundedRect(cr, x + 22, 92, 38, 24, 2, Color::rgb255(40, 44, 52));
        fillRect(cr, x + 25, 95, 32, 18, Color::rgb255(60, 140, 220));
        fillRect(cr, x + 39, 116, 4, 3, Color::rgb255(40, 44, 52));
        fillRoundedRect(cr, x + 66, 110, 18, 8, 2, Color::rgb255(220, 224, 230));
        fillRoundedRect(cr, x + 34, 132, 30, 26, 6, Color::rgb255(40, 120, 200));
    }
    // A pot with a plant in it at the right edge.
    fillRoundedRect(cr, 216, 134, 16, 22, 3, Color::rgb255(200, 120, 80));
    tree(cr, 224, 140, 30, Color::rgb255(70, 150, 80));
    caption(cr, 34, 16, "科技园共享办公", "工位 · 会议室 · 茶水间");
}

void swimming(cairo_t* cr) {
    const double w = 240, h = 180;
    // Light tiles behind everything; the pool covers most of them.
    fillRect(cr, 0, 0, w, h, Color::rgb255(226, 232, 236));
    // The pool in perspective: lanes narrowing away.
    cairo_move_to(cr, 0, h);
    // The pool is a trapezoid from the full bottom edge to x 44–196 at y 40, filled with a linear
    // gradient. The pattern is destroyed once the fill has used it.
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 196, 40);
    cairo_line_to(cr, 44, 40);
    cairo_close_path(cr);
    cairo_pattern_t* water = cairo_pattern_create_linear(0, 40, 0, h);
    cairo_pattern_add_color_stop_rgb(water, 0, 0.25, 0.62, 0.86);
    cairo_pattern_add_color_stop_rgb(water, 1, 0.12, 0.50, 0.80);
    cairo_set_source(cr, water);
    cairo_fill(cr);
    cairo_pattern_destroy(water);
    for (int i = 1; i < 6; ++i) {
        // Rope i runs from 40i on the bottom edge to 44 + 25.33i at y 40, so the five ropes split
        // both edges into six equal lanes. Rope 3 runs straight up at x 120.
        const double bottom = w * i / 6, top = 44 + 152 * double(i) / 6;
        // Odd ropes are yellow and even ropes are red.
        const Color rope = i % 2 ? Color::rgb255(250, 210, 40) : Color::rgb255(230, 60, 60);
        cairo_move_to(cr, bottom, h);
        cairo_line_to(cr, top, 40);
        setColor(cr, rope);
        cairo_set_line_width(cr, 2);
        const double dash[] = {4, 3};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
        // The dash is cleared at once, so the ripple and splash lines drawn later are solid.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    // Ripples and two swimmers.
    for (int i = 0; i < 14; ++i) {
        // Multiplying by 37 and 53, then taking the results modulo 200 and 110, scatters the
        // ripples without randomness, so each render matches the last. For example, i 1 gives a
        // ripple at (57, 113).
        const double x = 20 + (i * 37) % 200, y = 60 + (i * 53) % 110;
        line(cr, x, y, x + 10, y, 1, Color::white(1, 0.35));
    }
    for (auto [x, y] : {std::pair{92.0, 120.0}, {150.0, 84.0}}) {
        // Each swimmer is a red cap, a faint body below it and a white splash line across the
        // shoulders.
        fillCircle(cr, x, y, 5, Color::rgb255(230, 60, 60));
        ellipse(cr, x, y + 9, 4, 7, Color::rgb255(236, 196, 160, 0.7));
        line(cr, x - 10, y + 4, x + 10, y + 4, 2, Color::white(1, 0.7));
    }
    // The wall band over the top 40 is drawn after the pool and ropes, so it covers the rope ends
    // and any ripple above the far edge. The title is set on it.
    fillRect(cr, 0, 0, w, 40, Color::rgb255(210, 220, 228));
    fillRect(cr, 0, 36, w, 4, Color::rgb255(250, 250, 250));
    text(cr, "体育中心游泳馆", Font::boldSystem(16), 0, 4, w, 30, TextAlignment::Center, Color::rgb255(30, 90, 150));
}

void teaLesson(cairo_t* cr) {
    const double w = 240, h = 180;
    tableTop(cr, w, h, Color::rgb255(150, 104, 70));
    // At 1.25 scale the tray spans x 32.5 to 207.5 and y 76 to 148.5.
    teaSet(cr, 120, 86, 1.25);
    // A bamboo mat's edge and a sprig.
    for (double x = 0; x < w; x += 6) fillRect(cr, x, 160, 4, 20, Color::rgb255(214, 190, 130));
    line(cr, 12, 30, 50, 12, 2, Color::rgb255(80, 120, 60));
    ellipse(cr, 30, 18, 7, 3.5, Color::rgb255(90, 160, 80));
    ellipse(cr, 42, 28, 7, 3.5, Color::rgb255(90, 160, 80));
    caption(cr, 34, 16, "梅岭书院茶艺课", "小班授课 · 茶具齐备");
}

void boatTrip(cairo_t* cr) {
    // Only the width is named: the sky takes the top 90 of the 180 height and the water the bottom
    // 90.
    const double w = 240;
    sky(cr, w, 90, Color::rgb255(130, 190, 240), Color::rgb255(220, 236, 250));
    cloud(cr, 150, 30, 1.1, Color::white(1, 0.9));
    // Hills across the lake.
    cairo_move_to(cr, 0, 90);
    // The two hills meet at x 120, y 80. The path closes along y 90, the water line.
    cairo_curve_to(cr, 40, 50, 90, 60, 120, 80);
    cairo_curve_to(cr, 150, 56, 210, 50, 240, 84);
    cairo_line_to(cr, 240, 90);
    cairo_close_path(cr);
    setColor(cr, Color::rgb255(110, 160, 120));
    cairo_fill(cr);
    // The water darkens with depth from y 90 down.
    verticalGradient(cr, 0, 90, w, 90, Color::rgb255(90, 160, 210), Color::rgb255(40, 110, 170));
    for (int i = 0; i < 18; ++i) {
        // The ripple positions come from multiplying by 41 and 29 and taking the results modulo
        // 230 and 76, so they stay in the water between y 98 and 173.
        const double x = (i * 41) % 230, y = 98 + (i * 29) % 76;
        line(cr, x, y, x + 14, y, 1, Color::white(1, 0.3));
    }
    // The boat: hull, cabin with its roof and windows, a flag.
    cairo_move_to(cr, 46, 124);
    cairo_line_to(cr, 196, 124);
    cairo_line_to(cr, 180, 146);
    cairo_line_to(cr, 60, 146);
    cairo_close_path(cr);
    setColor(cr, p::white);
    cairo_fill(cr);
    fillRect(cr, 56, 136, 130, 4, p::blue);
    // The cabin, its red roof, and five windows every 19 from x 76.
    fillRoundedRect(cr, 70, 98, 100, 26, 3, Color::rgb255(250, 250, 250));
    fillRoundedRect(cr, 64, 92, 112, 8, 3, Color::rgb255(214, 60, 50));
    for (int i = 0; i < 5; ++i) fillRoundedRect(cr, 76 + i * 19, 104, 14, 12, 2, livery::glass);
    // A mast from the roof up to y 74, with a flag to its right.
    line(cr, 120, 92, 120, 74, 1.5, p::greyDark);
    fillRect(cr, 120, 74, 12, 8, Color::rgb255(214, 60, 50));
    // A faint reflection under the hull.
    ellipse(cr, 120, 150, 70, 4, Color::rgb255(20, 70, 120, 0.4));
    // The pier.
    fillRect(cr, 0, 134, 40, 8, Color::rgb255(140, 104, 70));
    for (double x : {6.0, 20.0, 34.0}) fillRect(cr, x, 142, 3, 20, Color::rgb255(110, 80, 54));
    // An empty detail gives the single-line caption plate.
    caption(cr, 34, 16, "湖滨码头游船", "");
}

void vegetables(cairo_t* cr) {
    const double w = 240, h = 180;
    fillRect(cr, 0, 0, w, h, Color::rgb255(236, 230, 218));
    // A crate.
    fillRoundedRect(cr, 24, 92, 192, 80, 4, Color::rgb255(200, 150, 90));
    for (double y = 100; y < 170; y += 18) fillRect(cr, 24, y, 192, 3, Color::rgb255(170, 120, 70));
    // Greens, tomatoes, carrots and an aubergine heaped in it.
    for (int i = 0; i < 5; ++i) ellipse(cr, 50 + i * 12, 84 - (i % 2) * 6, 16, 26, Color::rgb255(60 + i * 8, 150, 70));
    for (auto [x, y] : {std::pair{120.0, 88.0}, {142.0, 82.0}, {132.0, 100.0}, {156.0, 98.0}}) {
        // Tomatoes, each with a highlight up and to the left and a green stalk on top.
        fillCircle(cr, x, y, 12, Color::rgb255(220, 50, 40));
        fillCircle(cr, x - 4, y - 4, 3, Color::white(1, 0.4));
        fillCircle(cr, x, y - 11, 3, Color::rgb255(70, 140, 60));
    }
    for (int i = 0; i < 3; ++i) {
        // Each carrot is a thin triangle from its wide end near y 70 to a tip at y 104, with a
        // green top drawn at the wide end.
        cairo_move_to(cr, 176 + i * 10, 70 + i * 3);
        cairo_line_to(cr, 196 + i * 8, 104);
        cairo_line_to(cr, 170 + i * 10, 74 + i * 3);
        cairo_close_path(cr);
        setColor(cr, Color::rgb255(240, 130, 30));
        cairo_fill(cr);
        fillCircle(cr, 173 + i * 10, 70 + i * 3, 4, Color::rgb255(80, 160, 70));
    }
    // The aubergine lies across the front of the heap.
    ellipse(cr, 100, 104, 22, 9, Color::rgb255(96, 50, 120));
    // A pill label to the right of the caption, with its text centred on it.
    fillRoundedRect(cr, 126, 60, 80, 24, 12, p::green);
    text(cr, "净菜到家", Font::boldSystem(13), 126, 60, 80, 24, TextAlignment::Center, p::white);
    caption(cr, 34, 16, "南苑菜场", "满49免配送费");
}

void bookshop(cairo_t* cr) {
    const double w = 240, h = 180;
    // A shop front whose window holds three shelves of books.
    shopFront(cr, w, h, Color::rgb255(214, 226, 236), Color::rgb255(32, 64, 96), p::white, "天青桥书店",
              Color::rgb255(40, 120, 110), Color::rgb255(236, 236, 226), [cr](double x, double y, double ww, double wh) {
                  fillRect(cr, x, y, ww, wh, Color::rgb255(120, 90, 60));
                  const Color spines[] = {Color::rgb255(200, 60, 50),  Color::rgb255(50, 110, 180), Color::rgb255(240, 180, 40),
                                          Color::rgb255(70, 150, 90),  Color::rgb255(120, 70, 150), Color::rgb255(236, 232, 220)};
                  for (int shelf = 0; shelf < 3; ++shelf) {
                      // With wh 88, each shelf band is 27.33 high and holds books up to 21.33
                      // (sh). The shelves start 6, 33.33 and 60.67 below the window top.
                      const double sy = y + 6 + shelf * (wh - 6) / 3;
                      const double sh = (wh - 6) / 3 - 6;
                      double bx = x + 4;
                      // Shelf n starts its pattern at k = 2n, so the three shelves differ.
                      int k = shelf * 2;
                      // Books are placed while the next one would start more than 6 before the
                      // right edge. A last book that runs past the edge is trimmed by the window
                      // clip.
                      while (bx < x + ww - 6) {
                          // Book k is 5 to 9 wide, from (3k mod 5), and 75% to 95% of sh tall,
                          // from k mod 5. For example, k 0 gives a 5-wide book at 75% and k 1 an
                          // 8-wide one at 80%. Books stand on the line sy + sh, 1 apart.
                          const double bw = 5 + (k * 3) % 5, bh = sh * (0.75 + 0.05 * double(k % 5));
                          fillRect(cr, bx, sy + sh - bh, bw, bh, spines[k % 6]);
                          bx += bw + 1;
                          ++k;
                      }
                      // The shelf board under each row of books.
                      fillRect(cr, x, sy + sh, ww, 3, Color::rgb255(90, 64, 40));
                  }
              });
    // A red tag over the upper part of the door.
    fillRoundedRect(cr, 172, 100, 44, 20, 4, Color::rgb255(228, 50, 60));
    text(cr, "九折", Font::boldSystem(12), 172, 100, 44, 20, TextAlignment::Center, p::white);
}

void drivingSchool(cairo_t* cr) {
    const double w = 240;
    // The sky covers only the top 80; the road surface fills 80 to 180.
    sky(cr, w, 80, Color::rgb255(150, 200, 240), Color::rgb255(226, 240, 250));
    skyline(cr, 0, 80, w, 0.7, 6, Color::rgb255(186, 210, 232));
    fillRect(cr, 0, 80, w, 100, Color::rgb255(120, 126, 134));
    // The course: lines and cones.
    line(cr, 0, 150, w, 110, 3, Color::rgb255(250, 220, 60));
    line(cr, 20, 172, 230, 132, 2, p::white);
    // Each cone is a triangle 12 wide and 16 tall, with a white band halfway up.
    for (auto [x, y] : {std::pair{40.0, 118.0}, {90.0, 112.0}, {200.0, 100.0}}) {
        cairo_move_to(cr, x - 6, y);
        cairo_line_to(cr, x + 6, y);
        cairo_line_to(cr, x, y - 16);
        cairo_close_path(cr);
        setColor(cr, Color::rgb255(250, 110, 30));
        cairo_fill(cr);
        fillRect(cr, x - 3.5, y - 8, 7, 2.5, p::white);
    }
    // The school's car: a small saloon with its roof sign.
    const double cx = 70, cy = 118;
    // The car is laid out from (70, 118). Its shadow is centred at (120, 154), its body is 100
    // wide from y 128 to 152, and its wheels are centred at y 152 at x 90 and 150.
    groundShadow(cr, cx + 50, cy + 36, 58, 5);
    fillRoundedRect(cr, cx, cy + 10, 100, 24, 8, Color::rgb255(250, 250, 250));
    // The cabin is a curve from x 92 to 148 that bulges up to y about 103, closed back along the
    // body's top.
    cairo_move_to(cr, cx + 22, cy + 12);
    cairo_curve_to(cr, cx + 30, cy - 8, cx + 66, cy - 8, cx + 78, cy + 12);
    cairo_close_path(cr);
    setColor(cr, Color::rgb255(250, 250, 250));
    cairo_fill(cr);
    fillRoundedRect(cr, cx + 30, cy - 1, 18, 11, 2, livery::glass);
    fillRoundedRect(cr, cx + 51, cy - 1, 18, 11, 2, livery::glass);
    fillRect(cr, cx, cy + 24, 100, 4, p::blue);
    // The yellow sign on the roof, with its one character centred on it.
    fillRoundedRect(cr, cx + 36, cy - 14, 28, 10, 2, Color::rgb255(250, 210, 40));
    text(cr, "学", Font::boldSystem(8), cx + 36, cy - 14, 28, 10, TextAlignment::Center, Color::rgb255(40, 40, 40));
    for (double x : {cx + 20, cx + 80}) {
        fillCircle(cr, x, cy + 34, 9, livery::tyre);
        fillCircle(cr, x, cy + 34, 4.5, livery::hub);
    }
    caption(cr, 34, 16, "大学城驾校", "C1 · C2 小班教学");
}

void museumShop(cairo_t* cr) {
    const double w = 240, h = 180;
    sky(cr, w, h, Color::rgb255(160, 206, 244), Color::rgb255(236, 244, 250));
    // The museum: pediment, columns, steps.
    const Color stone = Color::rgb255(236, 230, 216);
    // The pediment is a triangle with its apex at (120, 20) and its base at y 56, with the name
    // band under it.
    cairo_move_to(cr, 20, 56);
    cairo_line_to(cr, 120, 20);
    cairo_line_to(cr, 220, 56);
    cairo_close_path(cr);
    setColor(cr, stone);
    cairo_fill(cr);
    fillRect(cr, 20, 56, 200, 10, darker(stone, 0.08));
    text(cr, "柯岚博物馆", Font::boldSystem(10), 20, 56, 200, 10, TextAlignment::Center, Color::rgb255(110, 90, 60));
    // The shaded wall behind the columns, from x 26 to 214.
    fillRect(cr, 26, 66, 188, 78, darker(stone, 0.18));
    // Six columns 14 wide every 34 from x 30, the last ending at 214, flush with the wall's edge.
    for (int i = 0; i < 6; ++i) {
        const double x = 30 + i * 34;
        fillRect(cr, x, 66, 14, 78, stone);
        fillRect(cr, x + 3, 66, 2, 78, darker(stone, 0.06));
    }
    // Three steps, each 8 lower, 6 wider on both sides and 4% darker: 212 wide at y 144, 224 at
    // 152, and 236 at 160.
    for (int i = 0; i < 3; ++i) fillRect(cr, 14 - i * 6, 144 + i * 8, 212 + i * 12, 8, darker(stone, 0.04 * i));
    // The shop's banner and a few of its wares.
    fillRoundedRect(cr, 60, 80, 120, 30, 4, Color::rgb255(160, 40, 40));
    text(cr, "文创商店", Font::boldSystem(15), 60, 80, 120, 30, TextAlignment::Center, Color::rgb255(250, 226, 170));
    fillRoundedRect(cr, 74, 116, 20, 24, 3, Color::rgb255(60, 120, 170));   // a notebook
    fillRoundedRect(cr, 100, 120, 18, 20, 9, Color::rgb255(236, 236, 228));  // a cup
    fillRoundedRect(cr, 124, 114, 28, 26, 3, Color::rgb255(214, 170, 60));   // a tote bag
    fillRoundedRect(cr, 158, 124, 10, 16, 2, Color::rgb255(120, 70, 150));   // a bookmark box
    person(cr, 200, 172, 30, Color::rgb255(240, 120, 60));
}

// The start-up advert: the operator's bus on the city's avenue.
void startAdvert(cairo_t* cr) {
    // Only the width is named: photographs() gives this picture a height of 480, and the white
    // band from 410 fills it to the bottom.
    const double w = 320;
    // The sky covers the top 300, with the title lines on it. The skyline, buildings and road all
    // take y 320 as their base.
    sky(cr, w, 300, Color::rgb255(40, 130, 220), Color::rgb255(176, 216, 248));
    cloud(cr, 40, 80, 1.6, Color::white(1, 0.8));
    cloud(cr, 220, 120, 1.2, Color::white(1, 0.7));
    text(cr, "柯岚公交", Font::boldSystem(40), 0, 150, w, 52, TextAlignment::Center, p::white);
    text(cr, "出行更便捷", Font::system(20), 0, 200, w, 30, TextAlignment::Center, Color::white(1, 0.92));
    skyline(cr, 0, 320, w, 1.2, 3, Color::rgb255(150, 190, 230));
    buildings(cr, -6, 320, w + 12, 1.0, 2, Color::rgb255(214, 224, 236), Color::rgb255(150, 176, 204));
    road(cr, 0, 320, w, 90);
    // The bus is 240 wide and centred across the 320 width, over the road.
    vehicleSide(cr, Vehicle::CityBus, 40, 290, 240, 80, "1路 柯岚火车站");
    fillRect(cr, 0, 410, w, 70, p::white);
    text(cr, "实时公交 · 换乘导乘 · 到站提醒", Font::system(15), 0, 424, w, 24, TextAlignment::Center, p::blueDark);
}

// ---------------------------------------------------------------- charter

struct CharterType {
    // The vehicle to draw, the size to draw it at in the catalogue, and the two labels used by
    // charterType and charterStreet.
    Vehicle vehicle;
    double length;  // drawn length in points, by the real one
    // The drawn height. charterType stands the vehicle on y 118 by subtracting it, and
    // charterStreet scales it with the length.
    double height;
    // The type's label, shown only on the street slideshow.
    const char* name;
    // The seat label, shown in both the catalogue and the slideshow.
    const char* seats;
};

// Four entries, which photographs() reads by index 0 to 3. charterStreet also uses that index to
// pick the street, and index 3 falls to its default case.
const CharterType kCharter[] = {
    {Vehicle::Coach, 204, 66, "大型客车", "49座"},
    {Vehicle::MidCoach, 176, 62, "中型客车", "33座"},
    {Vehicle::Minibus, 146, 58, "小型客车", "19座"},
    {Vehicle::Van, 118, 50, "商务车", "7座"},
};

// A vehicle type as the catalogue shows it: the vehicle alone on a light floor.
void charterType(cairo_t* cr, const CharterType& t) {
    // Matches the 220 by 152 size that photographs() gives the catalogue pictures.
    const double w = 220;
    // The backdrop: a wall gradient down to 104, then a floor gradient from 104 to 152.
    verticalGradient(cr, 0, 0, w, 104, Color::rgb255(232, 240, 248), Color::rgb255(250, 252, 254));
    verticalGradient(cr, 0, 104, w, 48, Color::rgb255(214, 222, 232), Color::rgb255(236, 240, 246));
    // The vehicle is centred across the width and stands on y 118. The coach spans x 8 to 212 with
    // its top at 52; the van spans 51 to 169 with its top at 68.
    vehicleSide(cr, t.vehicle, (w - t.length) / 2, 118 - t.height, t.length, t.height, "定制班车");
    // Right-aligned, 8 from the edge, under the vehicle.
    text(cr, std::string("柯岚公交 · ") + t.seats, Font::system(10), 0, 128, w - 8, 18, TextAlignment::Right,
         Color::rgb255(110, 124, 140));
}

// The slideshow: each type on a street of the city.
void charterStreet(cairo_t* cr, int index) {
    const double w = 320;
    const CharterType& t = kCharter[index];
    // Each type is drawn at 0.792 of its catalogue size (0.72 × 1.1), so the coach is 161.57 by
    // 52.27 and the van 93.46 by 39.6.
    const double scale = 0.72;
    const double vl = t.length * scale * 1.1, vh = t.height * scale * 1.1;
    // The index picks the street. The default case takes index 3 and any other value.
    switch (index) {
        case 0:  // the avenue downtown
            sky(cr, w, 90, Color::rgb255(86, 150, 226), Color::rgb255(200, 226, 250));
            skyline(cr, 0, 92, w, 0.9, 1, Color::rgb255(150, 186, 226));
            buildings(cr, 0, 92, w, 0.75, 3, Color::rgb255(220, 226, 236), Color::rgb255(160, 184, 208));
            break;
        case 1:  // along the lake
            sky(cr, w, 90, Color::rgb255(120, 186, 240), Color::rgb255(230, 242, 252));
            // Hills across the lake, closed along y 80, with a strip of water from 78 to 92 under
            // them.
            cairo_move_to(cr, 0, 76);
            cairo_curve_to(cr, 60, 50, 120, 56, 170, 70);
            cairo_curve_to(cr, 220, 52, 280, 50, 320, 72);
            cairo_line_to(cr, 320, 80);
            cairo_line_to(cr, 0, 80);
            cairo_close_path(cr);
            setColor(cr, Color::rgb255(120, 168, 130));
            cairo_fill(cr);
            verticalGradient(cr, 0, 78, w, 14, Color::rgb255(110, 170, 214), Color::rgb255(80, 140, 196));
            // Trees every 52 from x 16, standing on the road's top edge at 94.
            for (double x = 16; x < w; x += 52) tree(cr, x, 94, 30, Color::rgb255(90, 150, 84));
            break;
        case 2:  // the technology park
            sky(cr, w, 90, Color::rgb255(150, 200, 246), Color::rgb255(232, 242, 252));
            for (int i = 0; i < 5; ++i) {
                // Five towers 52 wide every 64. Their tops step through 22, 34, 46, 22 and 34 by i
                // mod 3, and each reaches down to 92.
                const double x = 8 + i * 64, top = 22 + (i % 3) * 12;
                fillRect(cr, x, top, 52, 92 - top, Color::rgb255(120, 170, 214));
                // Bands of window every 8 down each tower face, followed by a glare gradient.
                for (double y = top + 4; y < 88; y += 8) fillRect(cr, x + 2, y, 48, 1.2, Color::white(1, 0.5));
                verticalGradient(cr, x, top, 52, 92 - top, Color::white(1, 0.35), Color::white(1, 0));
            }
            break;
        default: {  // the old city gate
            sky(cr, w, 90, Color::rgb255(140, 190, 236), Color::rgb255(236, 244, 250));
            const Color brick = Color::rgb255(150, 120, 96);
            // The wall on the right half, with courses every 6, a dark arch, the red gatehouse and
            // its roof. Trees fill the left.
            fillRect(cr, 150, 40, 170, 52, brick);
            for (double y = 44; y < 92; y += 6) fillRect(cr, 150, y, 170, 0.6, darker(brick, 0.15));
            fillRoundedRect(cr, 214, 58, 40, 34, 18, Color::rgb255(60, 46, 38));
            fillRect(cr, 176, 26, 116, 14, Color::rgb255(170, 60, 48));
            cairo_move_to(cr, 166, 28);
            cairo_line_to(cr, 302, 28);
            cairo_line_to(cr, 286, 14);
            cairo_line_to(cr, 182, 14);
            cairo_close_path(cr);
            setColor(cr, Color::rgb255(70, 70, 76));
            cairo_fill(cr);
            for (double x = 20; x < 140; x += 40) tree(cr, x, 94, 34, Color::rgb255(96, 150, 84));
            break;
        }
    }
    // The road starts at 92 and fills the remaining 33 of the 125 picture height, under every
    // street.
    road(cr, 0, 92, w, 33);
    // The vehicle's bottom sits at 112 on the road. It is centred on x 150, then shifted 6 right
    // per index, so the coach spans 69.22 to 230.78.
    vehicleSide(cr, t.vehicle, 150 - vl / 2 + index * 6, 112 - vh, vl, vh, "定制班车");
    // The same dark glass plate as caption(), but at a fixed 136 wide, with the title and the type
    // and seat labels.
    fillRoundedRect(cr, 10, 8, 136, 38, 6, Color::rgb255(14, 40, 72, 0.72));
    text(cr, "定制班车", Font::boldSystem(14), 18, 9, 128, 20, TextAlignment::Left, p::white);
    text(cr, std::string(t.name) + " · " + t.seats, Font::system(11), 18, 27, 128, 16, TextAlignment::Left,
         Color::white(1, 0.88));
}

// ---------------------------------------------------------------- vehicle condition

// The camera at the front of a bus looks down its aisle: blue seats on both
// sides, yellow poles, and as many riders as the level says (1 room, 2
// filling up, 3 crowded).
void busInterior(cairo_t* cr, int level) {
    // Matches the 320 by 250 size that photographs() gives the bus views.
    const double w = 320, h = 250;
    const double vx = 160, vy = 92;  // where the aisle vanishes
    // Ceiling, walls and floor.
    fillRect(cr, 0, 0, w, h, Color::rgb255(216, 220, 226));
    // The ceiling runs from the top edge, narrowing to vx ± 46 at y 52.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, vx + 46, vy - 40);
    cairo_line_to(cr, vx - 46, vy - 40);
    cairo_close_path(cr);
    setColor(cr, Color::rgb255(236, 238, 242));
    cairo_fill(cr);
    // The two window walls mirror each other by side, -1 left and 1 right. Each is a quad from x 0
    // or 320 to vx ± 50, tapering from 24–120 at the near edge to 58–90 at the far edge.
    for (int side : {-1, 1}) {
        // Windows along the wall.
        cairo_move_to(cr, vx + side * 160, 24);
        cairo_line_to(cr, vx + side * 50, vy - 34);
        cairo_line_to(cr, vx + side * 50, vy - 2);
        cairo_line_to(cr, vx + side * 160, 120);
        cairo_close_path(cr);
        cairo_pattern_t* glass = cairo_pattern_create_linear(0, 24, 0, 120);
        cairo_pattern_add_color_stop_rgb(glass, 0, 0.62, 0.80, 0.94);
        cairo_pattern_add_color_stop_rgb(glass, 1, 0.86, 0.92, 0.96);
        cairo_set_source(cr, glass);
        cairo_fill(cr);
        cairo_pattern_destroy(glass);
        // Frames sit at fractions t of the way to the far end and thin with distance. For example,
        // t 0.5 gives a 2-wide frame at x 55 or 265, from y 41 to 105.
        for (double t : {0.25, 0.5, 0.72, 0.88}) {
            const double x = vx + side * (160 - 110 * t);
            line(cr, x, 24 + (vy - 58) * t, x, 120 - (122 - vy) * t, 3 - 2 * t, Color::rgb255(150, 158, 168));
        }
    }
    // The floor narrows from x 40–280 at the bottom to vx ± 22 at vy.
    cairo_move_to(cr, 40, h);
    cairo_line_to(cr, 280, h);
    cairo_line_to(cr, vx + 22, vy);
    cairo_line_to(cr, vx - 22, vy);
    cairo_close_path(cr);
    setColor(cr, Color::rgb255(120, 128, 136));
    cairo_fill(cr);
    // The seats, far rows first: each a back and a cushion in the operator's blue.
    struct Seat {
        // The centre of a seat's cushion line, with the depth scale s used to size the seat and
        // its rider.
        double x, y, s;
    };
    std::vector<Seat> seats;
    // Rows run from 5 down to 0, so nearer seats cover farther ones. As a result, seats holds the
    // far row first, four per row, 24 in all.
    for (int row = 5; row >= 0; --row) {
        const double t = double(row) / 6;  // 0 near, 1 far
        // The scale drops from 1 in row 0 to 0.35 in row 5, and y moves from 210 in row 0 to
        // 111.67 in row 5 along the floor towards vy.
        const double s = 1 - 0.78 * t;
        const double y = h - 40 - (h - 40 - vy) * t;
        for (int side : {-1, 1}) {
            for (int k = 0; k < 2; ++k) {
                // Two seats on each side of the aisle, 60 × s apart: in the near row at x 96 and
                // 36 on the left, and 224 and 284 on the right.
                const double x = vx + side * (40 + 60 * k) * s + side * 24 * s;
                seats.push_back({x, y, s});
                // The seat back, its coloured headrest band, then the darker cushion below.
                fillRoundedRect(cr, x - 26 * s, y - 50 * s, 52 * s, 44 * s, 8 * s, livery::skirt);
                fillRoundedRect(cr, x - 26 * s, y - 50 * s, 52 * s, 10 * s, 6 * s, livery::stripe);
                fillRoundedRect(cr, x - 28 * s, y - 8 * s, 56 * s, 12 * s, 4 * s, darker(livery::skirt, 0.2));
            }
        }
    }
    // Riders: seated ones fill seats from the front, standing ones fill the aisle.
    const Color clothes[] = {Color::rgb255(220, 80, 70), Color::rgb255(60, 70, 90),  Color::rgb255(240, 180, 60),
                             Color::rgb255(80, 150, 110), Color::rgb255(150, 90, 170), Color::rgb255(230, 230, 230)};
    // The counts come from the level. Any level other than 1 or 2 gets the crowded counts.
    const int seated = level == 1 ? 4 : level == 2 ? 16 : 24;
    const int standing = level == 1 ? 0 : level == 2 ? 3 : 11;
    // The second bound caps the riders at the number of seats; the modulo below keeps at inside
    // the list.
    for (int i = 0; i < seated && i < int(seats.size()); ++i) {
        // Far seats were drawn first; take every third seat for a thin bus.
        const std::size_t at = std::size_t((i * (level == 1 ? 5 : 3) + 7) % int(seats.size()));
        const Seat& seat = seats[at];
        const double s = seat.s;
        // A head above the seat back, then a torso in one of six clothes colours, chosen by rider
        // number.
        fillCircle(cr, seat.x, seat.y - 58 * s, 9 * s, Color::rgb255(40, 36, 34));
        fillRoundedRect(cr, seat.x - 14 * s, seat.y - 48 * s, 28 * s, 30 * s, 8 * s, clothes[i % 6]);
    }
    // Standing riders down the aisle, the far ones first so that the near ones stand before them.
    for (int i = standing - 1; i >= 0; --i) {
        // Standing riders are spread from t 0.12 to 0.82 along the aisle, and max(1, ...) keeps
        // the divisor at least 1 when only one rider stands. With 3 standing, t is 0.82, 0.47 and
        // 0.12.
        const double t = 0.12 + 0.7 * double(i) / std::max(1, standing - 1);
        const double s = 1 - 0.78 * t;
        // Odd riders stand right of the aisle centre and even ones left, offset by 8, 20 or 32 and
        // scaled by depth.
        const double x = vx + ((i % 2) ? 1 : -1) * (8 + (i % 3) * 12) * s;
        // Feet rest on the aisle's floor line at that depth, 6s lower.
        const double ground = h - 40 - (h - 40 - vy) * t + 6 * s;
        // Riders are 104 × s tall: about 94 at t 0.12, shrinking to about 37 at t 0.82.
        person(cr, x, ground, 104 * s, clothes[(i + 2) % 6]);
    }
    // The poles and the grab rail.
    for (double t : {0.15, 0.45}) {
        const double s = 1 - 0.78 * t;
        for (int side : {-1, 1}) {
            const double x = vx + side * 30 * s;
            line(cr, x, 0, x, h - 40 - (h - 40 - vy) * t, 4 * s, Color::rgb255(250, 200, 40));
        }
    }
    // Grab rails along the ceiling, from the near corners towards the far end.
    line(cr, 60, 30, vx - 30, vy - 36, 3, Color::rgb255(250, 200, 40));
    line(cr, 260, 30, vx + 30, vy - 36, 3, Color::rgb255(250, 200, 40));
    // The camera's overlay and how full the bus is.
    fillRoundedRect(cr, 8, 8, 92, 18, 4, Color::rgb255(0, 0, 0, 0.45));
    text(cr, "车厢监控 · 前门", Font::system(10), 8, 8, 92, 18, TextAlignment::Center, p::white);
    // words and tags each have four entries indexed by level, so level must be 0 to 3.
    // photographs() passes 1 to 3.
    static const char* words[] = {"", "宽松", "较挤", "拥挤"};
    const Color tags[] = {p::green, p::green, p::orange, p::red};
    // The fullness badge in the bottom-right corner, coloured by level.
    fillRoundedRect(cr, 244, 214, 66, 26, 13, tags[level]);
    text(cr, words[level], Font::boldSystem(14), 244, 214, 66, 26, TextAlignment::Center, p::white);
}

}  // namespace

// Builds the list of pictures to render, in a fixed order: the start advert, the twelve adverts,
// the charter pictures in pairs per type, and the three bus views, 24 in all. Each entry holds a
// file name, a width, a height and a painter.
std::vector<Picture> photographs() {
    std::vector<Picture> out;
    out.push_back({"start.jpg", 320, 480, startAdvert});
    // Each advert painter draws a 240 by 180 scene, matching the size given in the loop below.
    const std::pair<const char*, void (*)(cairo_t*)> adverts[] = {
        {"ad-701.jpg", teaHouse},   {"ad-702.jpg", snackStreet}, {"ad-703.jpg", cinema},
        {"ad-704.jpg", mallSale},   {"ad-705.jpg", coworking},   {"ad-706.jpg", swimming},
        {"ad-707.jpg", teaLesson},  {"ad-708.jpg", boatTrip},    {"ad-709.jpg", vegetables},
        {"ad-710.jpg", bookshop},   {"ad-711.jpg", drivingSchool}, {"ad-712.jpg", museumShop},
    };
    for (const auto& [name, paint] : adverts) out.push_back({name, 240, 180, paint});
    // The lambdas capture i and level by value, so each closure keeps its own index after the loop
    // moves on. File names count from 1, while kCharter's index counts from 0.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        out.push_back({"charter-" + n + ".jpg", 220, 152, [i](cairo_t* cr) { charterType(cr, kCharter[i]); }});
        out.push_back({"charter-street-" + n + ".jpg", 320, 125, [i](cairo_t* cr) { charterStreet(cr, i); }});
    }
    // One view for each fullness level from 1 to 3, each named after its level.
    for (int level = 1; level <= 3; ++level) {
        out.push_back({"bus-view-" + std::to_string(level) + ".jpg", 320, 250,
                       [level](cairo_t* cr) { busInterior(cr, level); }});
    }
    return out;
}

}  // namespace art
