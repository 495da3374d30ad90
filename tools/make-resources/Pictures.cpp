/*
 * Draws the app's interface pictures with cairo and names the files they are written to. Each
 * Picture is built from a name, a width and height in points, and a function that paints into a
 * cairo context. `catalogue()` gathers all of them into one list by calling the `add*` groups in a
 * fixed order. The helpers above come in two kinds: factories that return a finished Picture,
 * whose lambda copies its parameters by value because it runs after the factory has returned, and
 * `paint*` functions that are handed over directly as a picture's drawing function. `fileName`
 * maps a picture's name and a scale to the file it is saved as, so the same catalogue can be
 * written at 1x, 2x or any other scale.
 */
#include "Pictures.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "Canvas.h"
#include "Glyphs.h"
#include "Scenes.h"

namespace art {

namespace {

namespace p = palette;
using ui::Font;
using ui::TextAlignment;

// Used for the angles of `cairo_arc` and the clock's hour marks, where a full turn is 2 * kPi.
constexpr double kPi = std::numbers::pi;
// Passed as the glyph's paper wherever the glyph sits on a gradient, a translucent veil or
// nothing, so there is no single flat ground colour to give.
const Color kClear = Color::clear();

// ---------------------------------------------------------------- pieces

// A glyph alone on a clear ground, centred in a w x h picture.
Picture glyphIcon(std::string name, double w, double h, Glyph g, double size, Color ink, Color paper = hole) {
    // Centres the glyph's square in the box: for a 30 x 30 picture with a 24-pt glyph it starts at
    // (3, 3). The name is moved into the Picture, and the lambda copies g, size, ink and paper.
    return {std::move(name), w, h,
            [=](cairo_t* cr) { drawGlyph(cr, g, (w - size) / 2, (h - size) / 2, size, ink, paper); }};
}

// The home page's function buttons: a white pictogram on a blue rounded square.
Picture homeButton(std::string name, Glyph g) {
    // The 1-pt inset leaves a 44-pt square inside the 46-pt picture, and the glyph at (10, 10)
    // with size 26 ends at 36, which centres it on the square.
    return {std::move(name), 46, 46, [g](cairo_t* cr) {
                fillRoundedRect(cr, 1, 1, 44, 44, 11, p::blue);
                // A lighter top half gives the square a little depth without a gradient's fuss.
                cairo_save(cr);
                // The clip keeps the 22-pt-high lighter band inside the rounded corners.
                // `cairo_restore` then drops the clip, so the glyph drawn afterwards is not cut to
                // the top half.
                roundedRect(cr, 1, 1, 44, 44, 11);
                cairo_clip(cr);
                fillRect(cr, 1, 1, 44, 22, Color::white(1, 0.06));
                cairo_restore(cr);
                // The glyph's paper is the square's blue, not the lighter band's mix, so any
                // cut-outs in it read as the button's main colour.
                drawGlyph(cr, g, 10, 10, 26, p::white, p::blue);
            }};
}

// Rows of the "more" list: white pictograms on small rounded squares.
Picture rowIcon(std::string name, Glyph g, Color ground) {
    return {std::move(name), 28, 28, [=](cairo_t* cr) {
                // The half-point inset keeps the edge of the 27-pt square off the picture's
                // border. The 16-pt glyph at (6, 6) is centred on 14, the middle of the 28-pt box.
                fillRoundedRect(cr, 0.5, 0.5, 27, 27, 6.5, ground);
                drawGlyph(cr, g, 6, 6, 16, p::white, ground);
            }};
}

// The categories of the nearby search: white pictograms on coloured discs at
// the top of the button's face, which leaves the lower part clear for the
// button's title in the category's colour.
Picture categoryIcon(std::string name, Glyph g, Color ground) {
    return {std::move(name), 75, 65, [=](cairo_t* cr) {
                // The disc is centred at x 37.5, half of 75, and spans y 2 to 36. The 20-pt glyph
                // at (27.5, 9) has its centre at (37.5, 19), the disc's centre, and everything
                // below y 36 is left empty.
                fillCircle(cr, 37.5, 19, 17, ground);
                drawGlyph(cr, g, 27.5, 9, 20, p::white, ground);
            }};
}

// A stretchable field or button face: a rounded box with a hairline border.
Picture face(std::string name, double w, double h, double radius, Color fill, Color border) {
    return {std::move(name), w, h, [=](cairo_t* cr) {
                // The border colour fills the whole box first, and the fill is then laid 1 pt
                // inside it with a radius one less. The border therefore stays 1 pt wide along the
                // straight edges and round the corners. Every caller shown passes a radius of at
                // least 4.
                fillRoundedRect(cr, 0, 0, w, h, radius, border);
                fillRoundedRect(cr, 1, 1, w - 2, h - 2, radius - 1, fill);
            }};
}

Picture solid(std::string name, double w, double h, double radius, Color fill) {
    return {std::move(name), w, h, [=](cairo_t* cr) { fillRoundedRect(cr, 0, 0, w, h, radius, fill); }};
}

// A bar across the screen: a fill with a 1-pt line along the bottom.
Picture bar(std::string name, double w, double h, Color fill, Color rule) {
    return {std::move(name), w, h, [=](cairo_t* cr) {
                // The rule is the last pt row (h - 1) and is painted after the fill so that it
                // covers it.
                fillRect(cr, 0, 0, w, h, fill);
                fillRect(cr, 0, h - 1, w, 1, rule);
            }};
}

// A list separator: a 1-pt line.
Picture separator(std::string name, double w, Color c) {
    return {std::move(name), w, 1, [=](cairo_t* cr) { fillRect(cr, 0, 0, w, 1, c); }};
}

// Where a picture from the network will go: a grey picture sign on light grey.
Picture placeholder(std::string name, double w, double h) {
    return {std::move(name), w, h, [=](cairo_t* cr) {
                // The grey ground and the glyph's paper use the same colour, so the glyph's
                // cut-outs show as ground.
                fillRect(cr, 0, 0, w, h, Color::rgb255(232, 235, 239));
                // The sign is 40% of the shorter side and centred. For 320 x 125 that is 50 pt
                // placed at (135, 37.5); for 80 x 60 it is 24 pt at (28, 18).
                const double size = std::min(w, h) * 0.4;
                drawGlyph(cr, Glyph::Picture, (w - size) / 2, (h - size) / 2, size, Color::rgb255(190, 197, 205),
                          Color::rgb255(232, 235, 239));
            }};
}

// A small tag with a word, as on the rows of the lists.
Picture tag(std::string name, const std::string& word, Color ground) {
    return {std::move(name), 27, 13, [=](cairo_t* cr) {
                fillRoundedRect(cr, 0, 0, 27, 13, 3, ground);
                // The word is centred in the whole 27 x 13 tag at bold 8 pt; longer words are not
                // shortened here.
                text(cr, word, Font::boldSystem(8), 0, 0, 27, 13, TextAlignment::Center, p::white);
            }};
}

// A map pin of w x h with a word or number space in its round head.
void pinShape(cairo_t* cr, double w, double h, Color fill) {
    // The radius is half the width less half a point, so the head's edge stays inside the picture.
    // The centre cy = r + 0.5 equals w / 2, which is why `pinWithWord` can treat the top w x w
    // square as the head.
    const double r = w / 2 - 0.5;
    const double cx = w / 2, cy = r + 0.5;
    // Here a is the half-angle of the gap left in the circle for the tip, taken as asin(r / d)
    // where d is the distance from the centre down to the tip at h - 0.5. For w 20 and h 28: r
    // 9.5, d 17.5, a ≈ 0.574 rad. The `min` keeps the argument of asin at most 1 when the tip is
    // closer to the centre than r.
    const double a = std::asin(std::min(1.0, r / (h - 0.5 - cy)));
    cairo_new_sub_path(cr);
    // In cairo's downward y, angle kPi / 2 points straight down, so the arc runs from just past
    // the bottom all the way round to just before it. Adding 2 * kPi keeps the end angle above the
    // start, so `cairo_arc` draws the long way and not the gap.
    cairo_arc(cr, cx, cy, r, kPi / 2 + a, kPi / 2 - a + 2 * kPi);
    // From the arc's end the path goes to the tip, and `close_path` returns to the arc's start,
    // which gives the two straight sides of the pin.
    cairo_line_to(cr, cx, h - 0.5);
    cairo_close_path(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

Picture pinWithWord(std::string name, double w, double h, Color fill, const std::string& word) {
    return {std::move(name), w, h, [=](cairo_t* cr) {
                pinShape(cr, w, h, fill);
                // An empty word gets a white dot at the head's centre, 0.18 of the width in radius
                // (3.6 pt for a 20-pt pin); any other word is set over the head instead.
                if (word.empty()) {
                    fillCircle(cr, w / 2, w / 2, w * 0.18, p::white);
                } else {
                    // The text box is the top w x w square, the pin's round head, and the font is
                    // half the width (10 pt for a 20-pt pin).
                    text(cr, word, Font::boldSystem(w * 0.5), 0, 0, w, w, TextAlignment::Center, p::white);
                }
            }};
}

// A bus from the side in a w x h box: body, windows, wheels.
void bus(cairo_t* cr, double x, double y, double w, double h, Color body, Color window, Color wheel) {
    // The wheels hang below the body by their radius. With bodyH = h - wheelR and the wheel
    // centres on the body's bottom edge, the wheels end exactly at y + h.
    const double wheelR = h * 0.16;
    const double bodyH = h - wheelR;
    fillRoundedRect(cr, x, y, w, bodyH, h * 0.14, body);
    const double top = y + bodyH * 0.16, wh = bodyH * 0.38;
    const double door = w * 0.1;
    // The number of side windows grows with the bus's length-to-height ratio but is never below 3.
    // For 28 x 14, 28 / 9.8 gives 2, raised to 3; for 138 x 46 it is 138 / 32.2, so 4.
    const int panes = std::max(3, int(w / (h * 0.7)));
    const double gap = w * 0.025;
    // The panes share what is left after the door and panes + 2 gaps. For the 28 x 14 bus: (28 -
    // 2.8 - 0.7 × 5) / 3 ≈ 7.23 pt each.
    const double paneW = (w - door - gap * (panes + 2)) / panes;
    for (int i = 0; i < panes; ++i) {
        fillRoundedRect(cr, x + gap + i * (paneW + gap), top, paneW, wh, h * 0.04, window);
    }
    // The door is a window-coloured panel at the right end, reaching 0.68 of the body's height,
    // well below the side windows' 0.38.
    fillRoundedRect(cr, x + w - door - gap, top, door, bodyH * 0.68, h * 0.04, window);
    // A stripe along the body at two thirds of its height stops a gap short of the door and is
    // slightly translucent.
    fillRect(cr, x, y + bodyH * 0.66, w - door - gap * 2, bodyH * 0.06, window.withAlpha(0.8));
    // Two wheels, at a fifth and at 0.78 of the length, each with a lighter hub of 0.4 of its
    // radius.
    for (double cx : {x + w * 0.2, x + w * 0.78}) {
        fillCircle(cr, cx, y + bodyH, wheelR, wheel);
        fillCircle(cr, cx, y + bodyH, wheelR * 0.4, Color::rgb255(200, 205, 212));
    }
}

// The caption in the upper left of a home banner, on a soft white plate.
void bannerCaption(cairo_t* cr, const std::string& s) {
    // The plate's corner radius of 13 is half its height of 26, which makes its ends fully round;
    // the caption is centred in the same 150 x 26 box.
    fillRoundedRect(cr, 12, 10, 150, 26, 13, Color::white(1, 0.88));
    text(cr, s, Font::boldSystem(14), 12, 10, 150, 26, TextAlignment::Center, p::blueDark);
}

// A 320 x 35 section header of the line detail: the line runs down the left
// through each station, whose number sits in a round badge on it (open: a
// larger ring in the highlight colour), with an arrow on the right that
// points down when the section is open. The badge keeps clear of the
// station's name, which starts 35 points in.
Picture headerDisclosure(std::string name, Color badge, bool open) {
    return {std::move(name), 320, 35, [=](cairo_t* cr) {
                // The line is 5 pt wide from x 20.5 to 25.5, so its centre lies on x 23, the
                // badge's centre.
                fillRect(cr, 20.5, 0, 5, 35, p::blueLight);
                // In both states the badge ends in a white ring whose outer edge is at radius
                // 11.5. When open, a white disc lies under a badge of 10.5, leaving a 1-pt ring;
                // when closed, a 1.5-pt stroke centred at 10.75 rings a badge of 10.
                if (open) fillCircle(cr, 23, 16.5, 11.5, p::white);
                fillCircle(cr, 23, 16.5, open ? 10.5 : 10, badge);
                if (!open) strokeCircle(cr, 23, 16.5, 10.75, 1.5, p::white);
                // The arrow takes the badge's colour when open and grey when closed. Its paper is
                // clear because it is drawn straight on the transparent picture.
                drawGlyph(cr, open ? Glyph::ChevronDown : Glyph::ChevronRight, 300, 11, 13,
                          open ? badge : p::grey, kClear);
                // The separator starts at x 40 and runs to the right edge, so it never crosses the
                // line and badges on the left.
                fillRect(cr, 40, 34, 280, 1, p::line);
            }};
}

// The count marks of a station: a small bus, with a "last bus" badge.
Picture busMark(std::string name, Color body, bool last) {
    return {std::move(name), 30, 16, [=](cairo_t* cr) {
                // The bus fills the 30 x 16 box with a 1-pt margin: it spans x 1 to 29 and y 1.5
                // to 15.5.
                bus(cr, 1, 1.5, 28, 14, body, p::white, p::ink);
                if (last) {
                    // The badge disc spans x 19 to 30 and y 0 to 11, and the character's 11 x 11
                    // box below is that same square, so the character is centred in the disc.
                    fillCircle(cr, 24.5, 5.5, 5.5, p::yellow);
                    text(cr, "末", Font::boldSystem(7), 19, 0, 11, 11, TextAlignment::Center, p::ink);
                }
            }};
}

// The five buttons along the bottom of a station panel: an icon left of the title.
Picture panelButton(std::string name, Glyph g, Color icon, bool pressed) {
    return {std::move(name), 64, 37, [=](cairo_t* cr) {
                // The glyph's paper follows the pressed state so that it matches the ground under
                // it.
                fillRect(cr, 0, 0, 64, 37, pressed ? p::blueLight : p::white);
                fillRect(cr, 0, 0, 64, 1, p::line);
                // Each button carries its own 1-pt top rule and a right-hand divider from y 6 to
                // 31, so five of them side by side form one bar with dividers between them.
                fillRect(cr, 63, 6, 1, 25, p::line);
                drawGlyph(cr, g, 4, 12, 14, icon, pressed ? p::blueLight : p::white);
            }};
}

// A tab of the (unused) custom tab bar: its pictogram above the label's place.
Picture tabIcon(std::string name, Glyph g, bool selected) {
    return {std::move(name), 64, 49, [=](cairo_t* cr) {
                // The 24-pt pictogram at x 20 is centred on 32, half of 64, and the 20 pt below it
                // are left for the label.
                drawGlyph(cr, g, 20, 5, 24, selected ? p::blue : p::grey, p::white);
            }};
}

// A map control face (zoom and list buttons sit on it).
Picture mapControl(std::string name, bool pressed) {
    return {std::move(name), 45, 49, [=](cairo_t* cr) {
                // The shadow is the face's shape shifted 1 pt down in translucent black. The face
                // is drawn over it, so only a 1-pt shade shows below its bottom edge.
                fillRoundedRect(cr, 2.5, 3.5, 40, 44, 7, Color::rgb255(0, 0, 0, 0.12));
                fillRoundedRect(cr, 2.5, 2.5, 40, 44, 7, pressed ? Color::rgb255(225, 232, 240) : p::white);
            }};
}

// The direction button on the line map: an arrow over its word.
Picture directionButton(std::string name, bool up, bool pressed) {
    return {std::move(name), 45, 44, [=](cairo_t* cr) {
                // The same 1-pt shadow as the map control, under a 40 x 40 face.
                fillRoundedRect(cr, 2.5, 3, 40, 40, 7, Color::rgb255(0, 0, 0, 0.12));
                fillRoundedRect(cr, 2.5, 2, 40, 40, 7, pressed ? p::blueLight : p::white);
                // The arrow's centre x, 14 + 8.5, is the face's centre, 2.5 + 20. It sits in the
                // upper half, with the word in the 16 pt from y 23.
                drawGlyph(cr, up ? Glyph::ArrowUp : Glyph::ArrowDown, 14, 5, 17, p::blue, p::white);
                text(cr, up ? "上行" : "下行", Font::system(10), 2.5, 23, 40, 16, TextAlignment::Center, p::ink);
            }};
}

// A pop-down panel below a row: a card with a small pointer at its top left,
// stretchable right of 80 points and below 20.
Picture panelBackground(std::string name, Color fill) {
    return {std::move(name), 320, 140, [=](cairo_t* cr) {
                // The card and its pointer are built as one path by a lambda because
                // `cairo_stroke` and `cairo_fill` each clear the current path, and the shape is
                // needed twice.
                auto shape = [cr] {
                    roundedRect(cr, 4, 10, 312, 126, 6);
                    cairo_move_to(cr, 26, 10.5);
                    cairo_line_to(cr, 34, 1.5);
                    cairo_line_to(cr, 42, 10.5);
                    cairo_close_path(cr);
                };
                // The outline is stroked 2 pt wide first and filled over afterwards. The fill
                // hides the inner half of the stroke and the card's top edge inside the pointer,
                // so what remains is a 1-pt border around card and pointer together.
                shape();
                setColor(cr, Color::rgb255(201, 214, 227));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                shape();
                setColor(cr, fill);
                cairo_fill(cr);
            }};
}

// The route panel that opens under a station board's row: across the whole
// width (its separators start at its left edge), with a pointer up to the
// row's line name in the 6 points above it, a hairline at its top and
// bottom, and a little shade under the row. Drawn at 320 x 140 and placed
// 146 or 226 high, so that nothing in it minds being stretched downwards.
void paintRoutePanel(cairo_t* cr) {
    const Color edge = Color::rgb255(206, 216, 228);
    // The panel's ground starts 6 pt down; the band above is left clear except where the pointer
    // reaches up into it.
    fillRect(cr, 0, 6, 320, 134, Color::rgb255(250, 252, 254));
    // A faint shade under the top edge, fading to nothing over 8 pt.
    verticalGradient(cr, 0, 6.5, 320, 8, Color::rgb255(30, 60, 100, 0.07), Color::rgb255(30, 60, 100, 0));
    // The top edge with the pointer in it: filled below, then drawn.
    auto topEdge = [cr] {
        cairo_move_to(cr, 0, 6.5);
        cairo_line_to(cr, 26, 6.5);
        cairo_line_to(cr, 34, 0.8);
        cairo_line_to(cr, 42, 6.5);
        cairo_line_to(cr, 320, 6.5);
    };
    // Closing the edge down to y 8 and filling it with the ground colour paints the pointer's
    // inside. It also covers the top 1.5 pt of the shade, so the pointer has no gradient in it.
    topEdge();
    cairo_line_to(cr, 320, 8);
    cairo_line_to(cr, 0, 8);
    cairo_close_path(cr);
    setColor(cr, Color::rgb255(250, 252, 254));
    cairo_fill(cr);
    // The edge is stroked 1 pt wide on the half-point y 6.5, so at 1x the line falls on a single
    // pixel row.
    topEdge();
    setColor(cr, edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The bottom hairline sits on the last row of the 140-pt picture.
    fillRect(cr, 0, 139, 320, 1, edge);
}

// A divider inside that panel: it starts where the panel's text does and
// fades out towards its right end, so that it reads as a divider whatever
// the panel holds to its right.
void paintPanelDivider(cairo_t* cr) {
    // The gradient runs along x from 15 to 250, the span of the rectangle filled below.
    cairo_pattern_t* fade = cairo_pattern_create_linear(15, 0, 250, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0.80, 0.84, 0.89, 1);
    // The colour is solid up to 0.7 of the span, x 179.5, and fades to transparent at x 250.
    cairo_pattern_add_color_stop_rgba(fade, 0.7, 0.80, 0.84, 0.89, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0.80, 0.84, 0.89, 0);
    // A 1-pt line centred at y 1, inside the picture's 2-pt height.
    cairo_rectangle(cr, 15, 0.5, 235, 1);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    // `cairo_set_source` takes its own reference to the pattern, so releasing this one after the
    // fill is what frees it.
    cairo_pattern_destroy(fade);
}

// ---------------------------------------------------------------- large pictures

void paintBannerSkyline(cairo_t* cr) {
    // Every banner is 320 x 125; the picture list in `addHome` gives the same size.
    verticalGradient(cr, 0, 0, 320, 125, Color::rgb255(196, 224, 250), Color::rgb255(240, 247, 255));
    fillCircle(cr, 272, 30, 15, Color::rgb255(255, 214, 102));
    cloud(cr, 196, 34, 1.0, Color::white(1, 0.9));
    cloud(cr, 60, 52, 0.7, Color::white(1, 0.8));
    skyline(cr, 0, 96, 320, 0.9, 0, Color::rgb255(170, 203, 235));
    skyline(cr, -8, 96, 330, 0.6, 5, Color::rgb255(134, 180, 228));
    // The road fills the last 29 pt, from y 96 to the bottom.
    fillRect(cr, 0, 96, 320, 29, Color::rgb255(104, 114, 126));
    // Lane dashes 14 pt long every 28 pt from x 6: twelve of them, the last starting at 314.
    for (double x = 6; x < 320; x += 28) fillRect(cr, x, 109, 14, 2, Color::white(1, 0.85));
    vehicleSide(cr, Vehicle::CityBus, 150, 56, 124, 46, "1路");
    bannerCaption(cr, "柯岚公交 · 实时公交");
}

void paintBannerStation(cairo_t* cr) {
    verticalGradient(cr, 0, 0, 320, 125, Color::rgb255(214, 236, 250), Color::rgb255(246, 250, 254));
    skyline(cr, 0, 98, 320, 0.7, 3, Color::rgb255(196, 218, 240));
    // The pavement fills the last 27 pt, from y 98; its 2-pt darker top edge follows.
    fillRect(cr, 0, 98, 320, 27, Color::rgb255(214, 218, 224));  // the pavement
    fillRect(cr, 0, 98, 320, 2, Color::rgb255(180, 186, 194));
    // The shelter: roof, back panel, posts and bench.
    fillRoundedRect(cr, 36, 44, 132, 8, 3, p::blue);
    fillRect(cr, 44, 52, 116, 34, Color::rgb255(214, 234, 252, 0.85));
    // The posts run from the roof's underside at 52 down to 100, 2 pt past the pavement's edge, so
    // they stand on it.
    fillRect(cr, 44, 52, 3, 48, p::blueDark);
    fillRect(cr, 157, 52, 3, 48, p::blueDark);
    fillRoundedRect(cr, 60, 80, 84, 5, 2, p::greyDark);
    fillRect(cr, 66, 85, 3, 13, p::greyDark);
    fillRect(cr, 135, 85, 3, 13, p::greyDark);
    // The stop sign on its pole.
    fillRect(cr, 196, 40, 3, 60, p::greyDark);
    fillRoundedRect(cr, 182, 22, 31, 26, 5, p::blue);
    text(cr, "站", Font::boldSystem(16), 182, 22, 31, 26, TextAlignment::Center, p::white);
    vehicleSide(cr, Vehicle::CityBus, 228, 56, 110, 42, "5路");
    bannerCaption(cr, "站点查询 · 到站提醒");
}

void paintBannerMap(cairo_t* cr) {
    // A flat ground with no gradient; parks, river, streets and route are then painted over it in
    // that order, each covering the one before.
    fillRect(cr, 0, 0, 320, 125, Color::rgb255(238, 242, 232));
    fillRoundedRect(cr, 196, 64, 70, 44, 10, Color::rgb255(200, 228, 190));  // a park
    fillRoundedRect(cr, 20, 80, 50, 34, 8, Color::rgb255(200, 228, 190));
    // The river.
    cairo_move_to(cr, 0, 40);
    cairo_curve_to(cr, 90, 20, 150, 70, 320, 44);
    setColor(cr, Color::rgb255(170, 210, 240));
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
    // Four vertical and three horizontal white streets. The route below turns only at their
    // crossings.
    for (double x : {44.0, 122.0, 188.0, 280.0}) line(cr, x, 0, x, 125, 5, p::white);
    for (double y : {24.0, 70.0, 112.0}) line(cr, 0, y, 320, y, 5, p::white);
    // The route with its stops, ending at the pin.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 44, 112);
    cairo_line_to(cr, 122, 112);
    cairo_line_to(cr, 122, 70);
    cairo_line_to(cr, 188, 70);
    cairo_line_to(cr, 188, 24);
    cairo_line_to(cr, 272, 24);
    setColor(cr, p::blue);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Dots mark the five corners where the route starts or turns, but not its end at (272, 24),
    // where the pin goes.
    for (auto [x, y] : {std::pair{44.0, 112.0}, {122.0, 112.0}, {122.0, 70.0}, {188.0, 70.0}, {188.0, 24.0}}) {
        fillCircle(cr, x, y, 5, p::white);
        fillCircle(cr, x, y, 3, p::blue);
    }
    cairo_save(cr);
    // The pin is drawn in its own coordinates. Shifting by 262 puts its head's centre at x 272,
    // the route's end, and its tip at y 27.5, just below the route's last segment at y 24.
    cairo_translate(cr, 262, 0);
    pinShape(cr, 20, 28, p::red);
    // The dot is at the pin's head centre, w / 2 = 10 on both axes for a 20-pt pin.
    fillCircle(cr, 10, 10, 3.6, p::white);
    cairo_restore(cr);
    // The caption is drawn here rather than by `bannerCaption`, because it sits at y 38 instead of
    // 10.
    fillRoundedRect(cr, 12, 38, 150, 26, 13, Color::white(1, 0.9));
    text(cr, "出行导乘 · 周边查询", Font::boldSystem(14), 12, 38, 150, 26, TextAlignment::Center, p::blueDark);
}

void paintBannerTimetable(cairo_t* cr) {
    // The white card spans x 14 to 220 and y 12 to 113. Its first 26 pt hold the title, above a
    // rule at y 38.
    verticalGradient(cr, 0, 0, 320, 125, p::blue, Color::rgb255(76, 152, 226));
    fillRoundedRect(cr, 14, 12, 206, 101, 8, p::white);
    fillRect(cr, 14, 38, 206, 1, p::line);
    text(cr, "时刻表 · 线路公告", Font::boldSystem(14), 14, 12, 206, 26, TextAlignment::Center, p::blueDark);
    struct Row {
        const char* line;
        const char* stations;
        Color colour;
    };
    // Lines of the city with the stations they run between.
    const Row rows[] = {{"1路", "柯岚火车站—渔港新村", p::blue}, {"5路", "南郊工业园—观澜苑", p::green},
                        {"游1路", "柯岚火车站—柯岚博物馆", p::orange}};
    // Rows at y 44, 66 and 88, each 22 pt apart. The line's coloured tag is 38 x 16, with the
    // stations to its right from x 66.
    for (int i = 0; i < 3; ++i) {
        const double y = 44 + i * 22;
        fillRoundedRect(cr, 22, y + 2, 38, 16, 4, rows[i].colour);
        text(cr, rows[i].line, Font::boldSystem(11), 22, y + 2, 38, 16, TextAlignment::Center, p::white);
        text(cr, rows[i].stations, Font::system(12), 66, y, 150, 20, TextAlignment::Left, p::ink);
    }
    // The clock.
    fillCircle(cr, 268, 62, 36, p::white);
    for (int i = 0; i < 12; ++i) {
        // Twelve marks, one every 30 degrees. Marks 0, 3, 6 and 9 start further in (26 against 29)
        // and are drawn thicker, so the quarters stand out.
        const double a = i * kPi / 6;
        const double r1 = i % 3 == 0 ? 26 : 29;
        line(cr, 268 + r1 * std::cos(a), 62 + r1 * std::sin(a), 268 + 32 * std::cos(a), 62 + 32 * std::sin(a),
             i % 3 == 0 ? 2.5 : 1.5, p::blueMid);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The long hand points straight up 22 pt; the short hand goes to an offset of (16, 8).
    line(cr, 268, 62, 268, 40, 3, p::blueDark);
    line(cr, 268, 62, 284, 70, 3, p::blueDark);
    fillCircle(cr, 268, 62, 3.5, p::red);
}

void paintStartPicture(cairo_t* cr) {
    // The picture is a 320 x 568 screen: sky and logo down to y 400, then plain ground.
    verticalGradient(cr, 0, 0, 320, 400, p::blue, Color::rgb255(120, 182, 240));
    // Very faint large circles give the sky some texture; parts of them run off the picture's
    // edges.
    for (auto [x, y, r] : {std::tuple{40.0, 60.0, 90.0}, {300.0, 250.0, 120.0}, {120.0, 330.0, 60.0}}) {
        fillCircle(cr, x, y, r, Color::white(1, 0.05));
    }
    // The logo mark above the name.
    fillCircle(cr, 160, 110, 34, p::white);
    drawGlyph(cr, Glyph::BusFront, 138, 88, 44, p::blue, p::white);
    text(cr, "柯岚公交", Font::boldSystem(40), 0, 156, 320, 52, TextAlignment::Center, p::white);
    text(cr, "智慧城市 · 便捷出行", Font::system(16), 0, 208, 320, 24, TextAlignment::Center,
         Color::white(1, 0.9));
    cloud(cr, 48, 262, 1.2, Color::white(1, 0.5));
    cloud(cr, 222, 286, 0.9, Color::white(1, 0.4));
    skyline(cr, 0, 400, 320, 1.3, 2, Color::white(1, 0.22));
    skyline(cr, -12, 400, 340, 0.85, 7, Color::white(1, 0.35));
    // The ground, kept plain white below the road so that the logo reads on it.
    fillRect(cr, 0, 400, 320, 168, p::white);
    fillRect(cr, 0, 400, 320, 10, Color::rgb255(104, 114, 126));
    // The bus's box ends at y 402, so with its wheels at the box's bottom it stands just inside
    // the road strip.
    bus(cr, 94, 352, 132, 50, p::blueDark, Color::rgb255(214, 234, 252), p::ink);
}

void paintStartLogo(cairo_t* cr) {
    fillCircle(cr, 30, 30, 25, p::blue);
    // The 32-pt glyph at (14, 14) is centred on the 25-pt disc at (30, 30). The name and the Latin
    // line beneath it start at x 64, to the disc's right.
    drawGlyph(cr, Glyph::BusFront, 14, 14, 32, p::white, p::blue);
    text(cr, "柯岚公交", Font::boldSystem(24), 64, 6, 136, 32, TextAlignment::Left, p::blue);
    text(cr, "KELAN BUS", Font::system(11), 64, 38, 136, 16, TextAlignment::Left, p::grey);
}

void paintSideBackground(cairo_t* cr) {
    // This matches the 320 x 568 size under which `addChrome` lists the side menu's background.
    verticalGradient(cr, 0, 0, 320, 568, p::blueDark, p::blue);
    for (auto [x, y, r] : {std::tuple{260.0, 90.0, 140.0}, {30.0, 420.0, 170.0}, {220.0, 560.0, 90.0}}) {
        fillCircle(cr, x, y, r, Color::white(1, 0.05));
    }
}

void paintHomeBottom(cairo_t* cr) {
    verticalGradient(cr, 0, 0, 320, 144, p::paper, Color::rgb255(236, 243, 250));
    skyline(cr, 0, 144, 320, 0.8, 1, Color::rgb255(222, 234, 247));
    skyline(cr, -6, 144, 330, 0.5, 6, Color::rgb255(208, 225, 244));
}

void paintAppIcon(cairo_t* cr) {
    // The glyph is centred across at x 40; its top at 14 puts its centre at y 38, 2 pt above the
    // square's middle.
    fillRoundedRect(cr, 0, 0, 80, 80, 18, p::blue);
    drawGlyph(cr, Glyph::BusFront, 16, 14, 48, p::white, p::blue);
}

// The guide picture of the version page: 柯岚's buses on their way through
// the city, the service's name and what it offers.
void paintGuidePicture(cairo_t* cr) {
    // The sky runs from 0 to 330, the road from 330 to 416, and the white feature ground from 416
    // to the bottom at 568.
    verticalGradient(cr, 0, 0, 320, 330, p::blue, Color::rgb255(150, 200, 244));
    for (auto [x, y, r] : {std::tuple{280.0, 70.0, 110.0}, {20.0, 230.0, 90.0}}) {
        fillCircle(cr, x, y, r, Color::white(1, 0.06));
    }
    fillCircle(cr, 160, 78, 30, p::white);
    drawGlyph(cr, Glyph::BusFront, 141, 59, 38, p::blue, p::white);
    text(cr, "欢迎使用柯岚公交", Font::boldSystem(28), 0, 120, 320, 40, TextAlignment::Center, p::white);
    text(cr, "实时到站 · 换乘导乘 · 周边查询", Font::system(15), 0, 164, 320, 22, TextAlignment::Center,
         Color::white(1, 0.92));
    cloud(cr, 40, 222, 1.1, Color::white(1, 0.55));
    cloud(cr, 236, 206, 0.8, Color::white(1, 0.45));
    skyline(cr, 0, 330, 320, 1.2, 4, Color::white(1, 0.25));
    skyline(cr, -10, 330, 340, 0.8, 8, Color::white(1, 0.4));
    // Two lanes of road, a bus in each.
    fillRect(cr, 0, 330, 320, 86, p::road);
    // Dashes every 40 pt at y 371, between the two lanes.
    for (double x = 8; x < 320; x += 40) fillRect(cr, x, 371, 22, 3, Color::white(1, 0.85));
    // The first bus's box ends at y 346, in the upper lane; the second starts at 346 and ends at
    // 386, in the lower lane.
    bus(cr, 22, 300, 138, 46, p::blueDark, Color::rgb255(214, 234, 252), p::ink);
    bus(cr, 178, 346, 120, 40, p::green, Color::rgb255(220, 244, 226), p::ink);
    // What the rider finds in the app, on the white ground below the road.
    fillRect(cr, 0, 416, 320, 152, p::white);
    struct Feature {
        Glyph glyph;
        const char* title;
        Color colour;
    };
    const Feature features[] = {{Glyph::Clock, "实时公交", p::blue},
                                {Glyph::Route, "换乘导乘", p::orange},
                                {Glyph::Pin, "周边查询", p::green}};
    for (int i = 0; i < 3; ++i) {
        // The three features are centred at x 60, 160 and 260, with their 100-pt title boxes
        // reaching from cx - 50 to cx + 50.
        const double cx = 60 + i * 100;
        fillCircle(cr, cx, 462, 24, features[i].colour);
        drawGlyph(cr, features[i].glyph, cx - 14, 448, 28, p::white, features[i].colour);
        text(cr, features[i].title, Font::system(14), cx - 50, 494, 100, 20, TextAlignment::Center, p::ink);
    }
    text(cr, "柯岚市公共交通(集团)", Font::system(12), 0, 532, 320, 18, TextAlignment::Center, p::grey);
}

// ---------------------------------------------------------------- the catalogue

void addChrome(std::vector<Picture>& out) {
    // Some names carry ".png" and some none; `fileName` gives both kinds the same form.
    out.push_back({"icontitlebg", 320, 64, [](cairo_t* cr) {
                       fillRect(cr, 0, 0, 320, 64, p::blue);
                       fillRect(cr, 0, 63, 320, 1, p::blueDark);
                   }});
    out.push_back(glyphIcon("iconbackbutton", 21, 21, Glyph::ChevronLeft, 21, p::white));
    out.push_back(glyphIcon("iconrightmenu", 24, 24, Glyph::Menu, 24, p::white));
    out.push_back(glyphIcon("iconhome", 21, 21, Glyph::House, 21, p::white));
    // `paintSideBackground` has the signature of a picture's drawing function, so it is passed as
    // it is, with nothing captured.
    out.push_back({"iconleftmenubg", 320, 568, paintSideBackground});
    // The right-hand list sits on a dark veil: plain white signs.
    out.push_back(glyphIcon("iconsettings", 24, 24, Glyph::Gear, 22, p::white));
    out.push_back({"iconaboutus", 24, 24, [](cairo_t* cr) {
                       // A ring with a dot and a rounded bar below it, drawn directly since it is
                       // not taken from the glyph set.
                       strokeCircle(cr, 12, 12, 10, 2, p::white);
                       fillCircle(cr, 12, 7.5, 1.5, p::white);
                       fillRoundedRect(cr, 10.9, 10.3, 2.2, 8, 1, p::white);
                   }});
    // The left-hand menu's rows: white signs on the menu's blue, one per page it opens.
    const std::pair<const char*, Glyph> leftMenu[] = {
        {"iconxianlu", Glyph::BusSide},  {"iconzhandian", Glyph::StationSign},      {"icondaocheng", Glyph::Route},
        {"iconzhoubian", Glyph::Pin},    {"iconzixun", Glyph::Newspaper},           {"iconshoucang", Glyph::Star},
        {"iconshiwuzhaoling", Glyph::LostBox}, {"iconyijianfankui", Glyph::Bubble},
    };
    // The names are `const char*` and turn into the std::string that `glyphIcon` takes.
    for (const auto& [name, g] : leftMenu) out.push_back(glyphIcon(name, 24, 24, g, 22, p::white));
    for (auto [name, veil] : {std::pair{"back.png", 0.2}, {"back_h.png", 0.42}}) {
        // The veil is copied into the lambda with an init-capture. The loop's variable is gone by
        // the time the picture is drawn, and the two pictures differ only in this alpha, 0.2
        // against 0.42.
        out.push_back({name, 44, 44, [veil = veil](cairo_t* cr) {
                           fillCircle(cr, 22, 22, 16, Color::white(1, veil));
                           drawGlyph(cr, Glyph::ChevronLeft, 11, 11, 22, p::white, kClear);
                       }});
    }
    // A 45-pt header bar in the palest blue with a mid-blue rule at the bottom.
    out.push_back(bar("two_title_bg.png", 320, 45, p::bluePale, p::blueMid));
    out.push_back(face("change_btn.png", 50, 25, 5, p::white, p::blueMid));
}

void addPopupMenu(std::vector<Picture>& out) {
    // The shadow is a circle half a point larger and half a point lower than the white face drawn
    // over it.
    out.push_back({"bg-menuitem.png", 40, 40, [](cairo_t* cr) {
                       fillCircle(cr, 20, 20.5, 19.5, Color::rgb255(0, 0, 0, 0.12));
                       fillCircle(cr, 20, 20, 19, p::white);
                   }});
    out.push_back({"bg-menuitem-highlighted.png", 40, 40, [](cairo_t* cr) {
                       fillCircle(cr, 20, 20.5, 19.5, Color::rgb255(0, 0, 0, 0.12));
                       fillCircle(cr, 20, 20, 19, p::blueLight);
                   }});
    // A ring of 35% white sits 2.5 pt inside the disc's edge.
    out.push_back({"bg-addbutton.png", 50, 50, [](cairo_t* cr) {
                       fillCircle(cr, 25, 25.5, 24.5, Color::rgb255(0, 0, 0, 0.15));
                       fillCircle(cr, 25, 25, 24, p::blue);
                       strokeCircle(cr, 25, 25, 21.5, 1.5, Color::white(1, 0.35));
                   }});
    // The plain and highlighted plus signs differ only in their ink colour.
    out.push_back(glyphIcon("icon-plus.png", 24, 24, Glyph::Plus, 24, p::white));
    out.push_back(glyphIcon("icon-plus-highlighted.png", 24, 24, Glyph::Plus, 24, p::blueLight));
    out.push_back(glyphIcon("favorites_btn.png", 24, 24, Glyph::StarOutline, 24, p::grey));
    // The empty star in grey and the filled star in red give the two states of the favourite
    // button.
    out.push_back(glyphIcon("favorites_btn_red.png", 24, 24, Glyph::Star, 24, p::red));
    out.push_back(glyphIcon("share_btn.png", 24, 24, Glyph::Share, 22, p::blue));
    out.push_back(glyphIcon("advice_btn.png", 24, 24, Glyph::Bubble, 22, p::blue));
    out.push_back(glyphIcon("map_btn.png", 24, 24, Glyph::Map, 22, p::blue));
    out.push_back(glyphIcon("lineannouncement_btn.png", 24, 24, Glyph::Megaphone, 22, p::blue));
    out.push_back(glyphIcon("lineschedule_btn.png", 24, 24, Glyph::Clock, 22, p::blue));
    // The help tips' small icons.
    out.push_back(glyphIcon("station.png", 24, 24, Glyph::StationSign, 22, p::blue));
    out.push_back(glyphIcon("slide.png", 24, 24, Glyph::Swap, 22, p::blue));
}

void addHome(std::vector<Picture>& out) {
    // The four banners share a 320 x 125 size with `noimg`, the placeholder shown in their place.
    out.push_back({"index01.png", 320, 125, paintBannerSkyline});
    out.push_back({"index02", 320, 125, paintBannerStation});
    out.push_back({"index03", 320, 125, paintBannerMap});
    out.push_back({"index04", 320, 125, paintBannerTimetable});
    out.push_back(placeholder("noimg", 320, 125));
    // Eleven home buttons, each the same blue rounded square with a different pictogram.
    const std::pair<const char*, Glyph> buttons[] = {
        {"home_line.png", Glyph::BusSide},      {"home_station.png", Glyph::StationSign},
        {"home_bus.png", Glyph::BusFront},      {"home_trip.png", Glyph::Route},
        {"home_nearby.png", Glyph::Pin},        {"home_news.png", Glyph::Newspaper},
        {"home_favorite.png", Glyph::Star},     {"home_lost.png", Glyph::LostBox},
        {"home_advice.png", Glyph::Bubble},     {"home_charter.png", Glyph::Minibus},
        {"home_settings.png", Glyph::Gear},
    };
    // Each pair is unpacked and passed to `homeButton` in the table's order.
    for (const auto& [name, g] : buttons) out.push_back(homeButton(name, g));
    out.push_back({"home_bottom.png", 320, 144, paintHomeBottom});
    out.push_back({"start_picture.png", 320, 568, paintStartPicture});
    out.push_back({"start_logo.png", 200, 60, paintStartLogo});
    // The app icon is 80 points square and is listed under the bare name "57"; `fileName` adds
    // ".png".
    out.push_back({"57", 80, 80, paintAppIcon});
    // The only name in the catalogue ending in ".jpg", so `isJpeg` gives it a JPEG file name,
    // while every other name gets ".png".
    out.push_back({"01_引导界面.jpg", 320, 568, paintGuidePicture});
}

void addLists(std::vector<Picture>& out) {
    out.push_back(separator("list_line.png", 320, Color::rgb255(221, 225, 230)));
    out.push_back(separator("list_line1.png", 320, Color::rgb255(230, 233, 237)));
    // The divider's picture is 250 x 2, and the fading line inside it ends exactly at its right
    // edge.
    out.push_back({"detail_line.png", 250, 2, paintPanelDivider});
    // A grey chevron drawn as an open path with round caps and joins, 2 pt wide.
    out.push_back({"arrow.png", 10, 14, [](cairo_t* cr) {
                       cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                       cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                       cairo_move_to(cr, 3, 2);
                       cairo_line_to(cr, 7.5, 7);
                       cairo_line_to(cr, 3, 12);
                       setColor(cr, Color::rgb255(190, 196, 204));
                       cairo_set_line_width(cr, 2);
                       cairo_stroke(cr);
                   }});
    out.push_back({"blueArrow.png", 20, 25, [](cairo_t* cr) {
                       // The shaft runs to y 16 and the triangular head spans y 14 to 23, so the
                       // two overlap and join without a gap.
                       line(cr, 10, 2, 10, 16, 3, p::blue);
                       cairo_move_to(cr, 3, 14);
                       cairo_line_to(cr, 17, 14);
                       cairo_line_to(cr, 10, 23);
                       cairo_close_path(cr);
                       setColor(cr, p::blue);
                       cairo_fill(cr);
                   }});
    // Each tag is 27 x 13 with its word set in white on the given ground.
    out.push_back(tag("new.png", "NEW", p::red));
    out.push_back(tag("lingqu.png", "已领", p::green));
    out.push_back(tag("weiqu.png", "未领", p::grey));
    out.push_back(solid("xianlu_bg.png", 62, 30, 5, p::blue));
    out.push_back(headerDisclosure("org_shouqi.png", p::blue, false));
    out.push_back(headerDisclosure("lv_zhankai.png", p::orange, true));
    // This picture is drawn the same way as `lv_zhankai.png` under a second name.
    out.push_back(headerDisclosure("lv_zhankai2.png", p::orange, true));
    // These two differ only in the arrow. The closed one points right in grey; the open one points
    // down in blue. Both have a 1-pt divider at x 76.
    out.push_back({"guanbi.png", 320, 35, [](cairo_t* cr) {
                       fillRect(cr, 76, 8, 1, 19, Color::rgb255(180, 192, 206));
                       drawGlyph(cr, Glyph::ChevronRight, 300, 11, 13, p::grey, kClear);
                   }});
    out.push_back({"dakai.png", 320, 35, [](cairo_t* cr) {
                       fillRect(cr, 76, 8, 1, 19, Color::rgb255(180, 192, 206));
                       drawGlyph(cr, Glyph::ChevronDown, 300, 11, 13, p::blue, kClear);
                   }});
    out.push_back(bar("map_list_bg_h.png", 302, 40, p::white, Color::rgb255(227, 231, 235)));
    // The row icons' numbers skip 4.
    const std::pair<const char*, Glyph> more[] = {
        {"more_1.png", Glyph::LostBox}, {"more_2.png", Glyph::Newspaper}, {"more_3.png", Glyph::Star},
        {"more_5.png", Glyph::Gear},    {"more_6.png", Glyph::Info},      {"more_7.png", Glyph::Document},
        {"more_8.png", Glyph::Bubble},
    };
    for (const auto& [name, g] : more) out.push_back(rowIcon(name, g, p::blue));
    // Leaving the app is the one grey row.
    out.push_back(rowIcon("more_9.png", Glyph::Power, p::grey));
    out.push_back(rowIcon("tips_btn.png", Glyph::Bulb, p::orange));
}

void addStationPanels(std::vector<Picture>& out) {
    // `paintRoutePanel` is passed directly as the drawing function, at the 320 x 140 size its
    // drawing assumes.
    out.push_back({"daliebiao_bg.png", 320, 140, paintRoutePanel});
    out.push_back(panelBackground("xinxibeijing.png", p::white));
    out.push_back(face("beijing1.png", 90, 30, 5, Color::rgb255(247, 249, 251), Color::rgb255(208, 215, 222)));
    for (auto [name, g] : {std::pair{"naozhong1.png", Glyph::AlarmClock}, {"ditu1.png", Glyph::Map},
                           {"shuaxin1.png", Glyph::Refresh}, {"naozhong.png", Glyph::AlarmClock},
                           {"diqiu.png", Glyph::Globe}}) {
        // Five 22-pt blue icons with the glyph filling the whole picture.
        out.push_back(glyphIcon(name, 22, 22, g, 22, p::blue));
    }
    out.push_back(glyphIcon("shuaxin.png", 25, 25, Glyph::Refresh, 25, p::blue));
    out.push_back(glyphIcon("icon_position.png", 20, 20, Glyph::Pin, 20, p::blue));
    out.push_back(glyphIcon("icon_bus.png", 20, 20, Glyph::BusFront, 20, p::blue));
    out.push_back(glyphIcon("icon_pai.png", 20, 20, Glyph::Card, 20, p::orange));
    out.push_back(glyphIcon("icon_tobig.png", 20, 20, Glyph::Enlarge, 20, p::blue));
    const Glyph panel[] = {Glyph::StationSign, Glyph::Star, Glyph::Refresh, Glyph::Bell, Glyph::Pin};
    // Numbers run from 1 to 5 and index the glyph table from 0. Each number yields two pictures,
    // e.g. i = 3 gives "gj_info_btn3.png" and "gj_info_btn3_h.png".
    for (int i = 1; i <= 5; ++i) {
        const Glyph g = panel[i - 1];
        // The favourite and reminder buttons are grey until they are on.
        const Color icon = i == 2 || i == 4 ? p::grey : p::blue;
        const std::string stem = "gj_info_btn" + std::to_string(i);
        out.push_back(panelButton(stem + ".png", g, icon, false));
        out.push_back(panelButton(stem + "_h.png", g, icon, true));
    }
    // The red variants are the on state of buttons 2 and 4. Only button 4 has a pressed red
    // picture as well.
    out.push_back(panelButton("gj_info_btn2_red.png", Glyph::Star, p::red, false));
    out.push_back(panelButton("gj_info_btn4_red.png", Glyph::Bell, p::red, false));
    out.push_back(panelButton("gj_info_btn4_red_h.png", Glyph::Bell, p::red, true));
    // Green and red bus marks, plain and with the last-bus badge.
    out.push_back(busMark("bus_greed.png", p::green, false));
    out.push_back(busMark("bus_red.png", p::red, false));
    out.push_back(busMark("last_bus_greed_1.png", p::green, true));
    out.push_back(busMark("last_bus_red_1.png", p::red, true));
    // The arrival reminder sheet.
    out.push_back({"tixingbg.png", 310, 160, [](cairo_t* cr) {
                       // The shadow is the sheet's shape shifted 1 pt down and 1 pt taller, so it
                       // shows as a line under the bottom edge.
                       fillRoundedRect(cr, 0, 1, 310, 159, 10, Color::rgb255(0, 0, 0, 0.12));
                       fillRoundedRect(cr, 0, 0, 310, 158, 10, p::white);
                       // The 22-pt blue header is rounded on all corners. The rectangle from y 12
                       // to 22 squares off its lower corners, so only the top corners stay round.
                       fillRoundedRect(cr, 0, 0, 310, 22, 10, p::blue);
                       fillRect(cr, 0, 12, 310, 10, p::blue);
                   }});
    // A local factory for the two long buttons. Both are 140 x 35 with a small white down-pointing
    // triangle near the right end.
    auto selector = [](std::string name, Color fill) {
        return Picture{std::move(name), 140, 35, [fill](cairo_t* cr) {
                           fillRoundedRect(cr, 0, 0, 140, 35, 6, fill);
                           cairo_move_to(cr, 124, 15);
                           cairo_line_to(cr, 132, 15);
                           cairo_line_to(cr, 128, 20);
                           cairo_close_path(cr);
                           setColor(cr, p::white);
                           cairo_fill(cr);
                       }};
    };
    // The plain long button is mid blue and its highlighted form is full blue; the short buttons
    // follow as full blue and dark blue.
    out.push_back(selector("long-button.png", p::blueMid));
    out.push_back(selector("long-button-h.png", p::blue));
    out.push_back(solid("short-button.png", 140, 35, 6, p::blue));
    out.push_back(solid("short-button-h.png", 140, 35, 6, p::blueDark));
}

void addMaps(std::vector<Picture>& out) {
    // The pressed flag is false for `select_bg` and true for `unselect_bg`. The true case gets the
    // light grey-blue face.
    out.push_back(mapControl("select_bg.png", false));
    out.push_back(mapControl("unselect_bg.png", true));
    out.push_back(glyphIcon("zoom_in.png", 24, 24, Glyph::Plus, 22, p::greyDark));
    out.push_back(glyphIcon("zoom_in_h.png", 24, 24, Glyph::Plus, 22, p::blue));
    out.push_back(glyphIcon("zoom_out.png", 24, 24, Glyph::Minus, 22, p::greyDark));
    out.push_back(glyphIcon("zoom_out_h.png", 24, 24, Glyph::Minus, 22, p::blue));
    out.push_back(glyphIcon("result_btn.png", 24, 24, Glyph::List, 22, p::greyDark));
    out.push_back(glyphIcon("history_btn.png", 24, 24, Glyph::Clock, 22, p::greyDark));
    // Up and down buttons plus a pressed up; no pressed down picture is made here.
    out.push_back(directionButton("shangxing.png", true, false));
    out.push_back(directionButton("xiaxing.png", false, false));
    out.push_back(directionButton("shangxing_h.png", true, true));
    out.push_back(glyphIcon("position_btn.png", 30, 30, Glyph::Crosshair, 24, p::blue));
    out.push_back(glyphIcon("export_btn.png", 30, 30, Glyph::Export, 22, p::blue));
    out.push_back(glyphIcon("daocheng_dingwei.png", 30, 30, Glyph::Crosshair, 24, p::blue));
    // An empty word gives each pin a white dot, while the start and end pins carry a character in
    // the head.
    out.push_back(pinWithWord("zhoubian_place1.png", 20, 30, p::blue, ""));
    out.push_back(pinWithWord("zhoubian_place2.png", 20, 30, p::red, ""));
    out.push_back(pinWithWord("begin_point.png", 20, 28, p::green, "起"));
    out.push_back(pinWithWord("end_point.png", 20, 28, p::red, "终"));
    // The legs of a trip plan: by bus, on foot, to the end.
    out.push_back(glyphIcon("bus.png", 10, 13, Glyph::BusFront, 10, p::blue));
    out.push_back(glyphIcon("buxing.png", 10, 13, Glyph::Walker, 10, p::green));
    out.push_back(glyphIcon("end.png", 10, 13, Glyph::Flag, 10, p::red));
    out.push_back(glyphIcon("gongjiao.png", 20, 16, Glyph::BusSide, 16, p::blue));
    out.push_back({"vforward.png", 10, 50, [](cairo_t* cr) {
                       const double dash[] = {3, 3};
                       // A 3-on, 3-off dash for the shaft only. Clearing it right after keeps the
                       // arrowhead and any later stroke on this context solid.
                       cairo_set_dash(cr, dash, 2, 0);
                       line(cr, 5, 1, 5, 41, 2, p::blueMid);
                       cairo_set_dash(cr, nullptr, 0, 0);
                       // The head spans y 42 to 49, just below the shaft's end at 41.
                       cairo_move_to(cr, 1, 42);
                       cairo_line_to(cr, 9, 42);
                       cairo_line_to(cr, 5, 49);
                       cairo_close_path(cr);
                       setColor(cr, p::blueMid);
                       cairo_fill(cr);
                   }});
    // Each category has its own pictogram and ground colour. The colour is given as fractions of
    // 1, not 0–255.
    const std::pair<const char*, std::pair<Glyph, Color>> categories[] = {
        {"map_tc_icon001.png", {Glyph::Bowl, Color::rgb(0.8863, 0.3843, 0.3490)}},
        {"map_tc_icon002.png", {Glyph::Bed, Color::rgb(0.3059, 0.3647, 0.5882)}},
        {"map_tc_icon003.png", {Glyph::Bank, Color::rgb(0.2039, 0.6118, 0.7569)}},
        {"map_tc_icon004.png", {Glyph::Music, Color::rgb(0.6235, 0.5020, 0.3294)}},
        {"map_tc_icon005.png", {Glyph::BusFront, Color::rgb(0.6000, 0.4392, 0.6588)}},
        {"map_tc_icon006.png", {Glyph::Card, Color::rgb(0.8471, 0.6667, 0.3294)}},
        {"map_tc_icon007.png", {Glyph::Bicycle, Color::rgb(0.4353, 0.6588, 0.4510)}},
    };
    // The pair's first member is the glyph and its second the disc's colour.
    for (const auto& [name, look] : categories) out.push_back(categoryIcon(name, look.first, look.second));
    // The nearby search panel.
    out.push_back(bar("naverBar_bg.png", 320, 45, Color::rgb255(242, 245, 248), Color::rgb255(213, 220, 227)));
    out.push_back(face("myplace_fw_bg.png", 80, 25, 4, p::white, Color::rgb255(200, 208, 216)));
    out.push_back(face("myplace_search_bg.png", 45, 25, 4, p::white, Color::rgb255(200, 208, 216)));
    // A grey filled down triangle, 10 pt wide and 6 high.
    out.push_back({"myplace_arrow.png", 13, 8, [](cairo_t* cr) {
                       cairo_move_to(cr, 1.5, 1);
                       cairo_line_to(cr, 11.5, 1);
                       cairo_line_to(cr, 6.5, 7);
                       cairo_close_path(cr);
                       setColor(cr, p::grey);
                       cairo_fill(cr);
                   }});
}

void addForms(std::vector<Picture>& out) {
    // Two input fields with the same look in different widths; `face` gives them a 1-pt border.
    out.push_back(face("input_bg.png", 300, 30, 5, p::white, Color::rgb255(200, 208, 216)));
    out.push_back(face("inputBg.png", 220, 30, 5, p::white, Color::rgb255(200, 208, 216)));
    // A blue bar 2 pt high with square corners.
    out.push_back(solid("btn_bg.png", 80, 2, 0, p::blue));
    out.push_back(solid("search_btn.png", 280, 36, 6, p::blue));
    out.push_back(solid("bus_submit.png", 320, 40, 0, p::blue));
    out.push_back(glyphIcon("bus_rili.png", 20, 20, Glyph::Calendar, 20, p::blue));
    out.push_back(glyphIcon("bus_dropdown.png", 20, 20, Glyph::TriangleDown, 20, p::grey));
    out.push_back(glyphIcon("erweima.png", 30, 30, Glyph::QrCode, 24, p::greyDark));
    out.push_back(glyphIcon("voice_btn.png", 30, 30, Glyph::Mic, 24, p::blue));
    out.push_back(glyphIcon("search", 30, 30, Glyph::Magnifier, 24, p::blue));
    // The fill is copied with an init-capture, as with the back buttons, and serves both as disc
    // colour and glyph paper.
    for (auto [name, fill] : {std::pair{"qiehuan.png", p::bluePale}, {"qiehuan_h.png", p::blueLight}}) {
        out.push_back({name, 40, 40, [fill = fill](cairo_t* cr) {
                           fillCircle(cr, 20, 20, 17, fill);
                           drawGlyph(cr, Glyph::Swap, 8, 8, 24, p::blue, fill);
                       }});
    }
    // Checked draws a filled blue box with a white tick; unchecked draws only a 1.6-pt grey
    // outline of the same box.
    for (auto [name, on] : {std::pair{"check_true.png", true}, {"check_false.png", false}}) {
        out.push_back({name, 26, 26, [on = on](cairo_t* cr) {
                           if (on) {
                               fillRoundedRect(cr, 2, 2, 22, 22, 5, p::blue);
                               drawGlyph(cr, Glyph::Tick, 4, 4, 18, p::white, p::blue);
                           } else {
                               strokeRoundedRect(cr, 2, 2, 22, 22, 5, 1.6, p::grey);
                           }
                       }});
    }
    out.push_back(glyphIcon("favorites_gray.png", 30, 30, Glyph::StarOutline, 26, p::grey));
    out.push_back(glyphIcon("favorites_red.png", 30, 30, Glyph::Star, 26, p::red));
    out.push_back({"news_bar_close.png", 20, 20, [](cairo_t* cr) {
                       // A translucent dark disc with a white cross; the cross has clear paper
                       // because the disc is not opaque.
                       fillCircle(cr, 10, 10, 9, Color::rgb255(0, 0, 0, 0.28));
                       drawGlyph(cr, Glyph::Cross, 4, 4, 12, p::white, kClear);
                   }});
    // Three grey placeholders in different sizes, each with the sign scaled to 40% of its shorter
    // side.
    out.push_back(placeholder("nopic.png", 320, 240));
    out.push_back(placeholder("image_no.png", 120, 90));
    out.push_back(placeholder("placeholder.png", 80, 60));
}

void addTabs(std::vector<Picture>& out) {
    out.push_back(bar("tab_bg_buslist.png", 320, 40, Color::rgb255(242, 245, 248), Color::rgb255(213, 220, 227)));
    // A pale tab strip whose bottom 2 pt are a blue rule.
    out.push_back({"tab_bg1.png", 300, 30, [](cairo_t* cr) {
                       fillRoundedRect(cr, 0, 0, 300, 30, 4, p::bluePale);
                       fillRect(cr, 0, 28, 300, 2, p::blue);
                   }});
    // A white bar with a 1-pt rule along the top instead of the bottom, so it cannot come from
    // `bar`.
    out.push_back({"icon_1.png", 320, 49, [](cairo_t* cr) {
                       fillRect(cr, 0, 0, 320, 49, p::white);
                       fillRect(cr, 0, 0, 320, 1, Color::rgb255(213, 220, 227));
                   }});
    // The focus marker's blue stripe is 40 pt wide, centred from x 12 to 52 in the 64-pt tab, at
    // the very bottom.
    out.push_back({"bottomfocus.png", 64, 44, [](cairo_t* cr) {
                       fillRoundedRect(cr, 2, 2, 60, 40, 6, p::bluePale);
                       fillRect(cr, 12, 41, 40, 3, p::blue);
                   }});
    const Glyph tabs[] = {Glyph::BusFront, Glyph::Route, Glyph::Pin, Glyph::Grid, Glyph::Person};
    // Produces `nav_1.png` to `nav_5.png`, each with an `_h` form in the selected colour.
    for (int i = 1; i <= 5; ++i) {
        const std::string stem = "nav_" + std::to_string(i);
        out.push_back(tabIcon(stem + ".png", tabs[i - 1], false));
        out.push_back(tabIcon(stem + "_h.png", tabs[i - 1], true));
    }
}

}  // namespace

// The groups are appended in a fixed order, so a picture's place in the list depends on that
// order. Nothing here merges or rejects repeated names.
std::vector<Picture> catalogue() {
    std::vector<Picture> out;
    addChrome(out);
    addPopupMenu(out);
    addHome(out);
    addLists(out);
    addStationPanels(out);
    addMaps(out);
    addForms(out);
    addTabs(out);
    return out;
}

// Only the exact lower-case ".jpg" ending counts; every other name, including ones with no
// extension, is treated as PNG.
bool isJpeg(const std::string& name) { return name.ends_with(".jpg"); }

std::string fileName(const std::string& name, int scale) {
    std::string suffix;
    if (scale != 1) {
        suffix.append("@").append(std::to_string(scale)).append("x");
    }
    const std::string ext = isJpeg(name) ? ".jpg" : ".png";
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
        return name.substr(0, name.size() - ext.size()) + suffix + ext;
    }
    // Names without the extension, such as "noimg", get the suffix and ".png" appended.
    return name + suffix + ext;
}

}  // namespace art
