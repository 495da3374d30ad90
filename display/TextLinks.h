#pragma once

// The text of a text view as it was laid out, part by part (see
// ui::TextView), only the parts in sight, with the marked web addresses and
// telephone numbers of a read-only view in link blue with an underline.

#include <cairo.h>

#include "ui/Geometry.h"
#include "ui/TextView.h"

namespace display {

// textBox: the view's text rectangle at its scroll offset; [top, bottom):
// the band of the text rectangle in sight.
void drawTextParts(cairo_t* cr, const ui::TextView& view, const ui::Rect& textBox, double top, double bottom);

}  // namespace display
