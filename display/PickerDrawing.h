#pragma once

// The drawing of the picker sheets' wheels and of the on-screen keyboard:
// what the renderer adds for them. Main thread only, with
// ui::TextMetrics::lock() held, like the renderer.

#include <cairo.h>

#include "ui/View.h"

namespace display {

// Draws a picker wheel's rows when view is one; false for any other view.
bool drawPickerContent(cairo_t* cr, const ui::View& view, const ui::Rect& bounds);

// While a text field or text view under root has the keyboard, draws the
// keyboard's band over the bottom of root with the keys ui::Keyboard lays
// out there for it.
void drawKeyboardBand(cairo_t* cr, const ui::View& root);

}  // namespace display
