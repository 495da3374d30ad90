#pragma once

// The few drawing steps every picture is made of: colours of the operator's
// palette, rounded boxes, lines, gradients and text. Text goes through the
// app's own layout code so that the pictures use the same pinned CJK font
// as the screens around them.

#include <cairo.h>

#include <string>

#include "ui/Color.h"
#include "ui/Font.h"

namespace art {

using ui::Color;

// The operator's blue and the colours that sit calmly beside it.
namespace palette {
inline const Color blue = Color::rgb255(30, 120, 210);
inline const Color blueDark = Color::rgb255(20, 88, 160);
inline const Color blueMid = Color::rgb255(92, 160, 228);
inline const Color blueLight = Color::rgb255(214, 232, 250);
inline const Color bluePale = Color::rgb255(238, 245, 253);
inline const Color white = Color::white();
inline const Color paper = Color::rgb255(245, 245, 245);
inline const Color line = Color::rgb255(217, 221, 226);
inline const Color grey = Color::rgb255(150, 158, 168);
inline const Color greyDark = Color::rgb255(88, 96, 106);
inline const Color ink = Color::rgb255(52, 58, 66);
inline const Color red = Color::rgb255(224, 68, 58);
inline const Color green = Color::rgb255(46, 160, 67);
inline const Color orange = Color::rgb255(240, 140, 30);
inline const Color yellow = Color::rgb255(245, 184, 0);
inline const Color road = Color::rgb255(120, 128, 138);
}  // namespace palette

// Not a colour: painting with it clears what lies beneath, so that the
// cut-outs of a pictogram on a clear ground are truly see-through.
inline const Color hole = {0, 0, 0, -1};

// The colour with its red, green and blue moved towards black (amount > 0)
// or white (amount < 0); for pressed states and shading.
Color darker(Color c, double amount);

void setColor(cairo_t* cr, Color c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void fillRect(cairo_t* cr, double x, double y, double w, double h, Color c);
void fillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, Color c);
void strokeRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, double width, Color c);
void fillCircle(cairo_t* cr, double cx, double cy, double r, Color c);
void strokeCircle(cairo_t* cr, double cx, double cy, double r, double width, Color c);
void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Color c);
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Color top, Color bottom);

// One line of text centred vertically in the box and aligned across it.
void text(cairo_t* cr, const std::string& s, const ui::Font& font, double x, double y, double w, double h,
          ui::TextAlignment alignment, Color c);

}  // namespace art
