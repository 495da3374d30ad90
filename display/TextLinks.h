#pragma once

// The marked web addresses and telephone numbers of a read-only text view,
// drawn over its text in link blue with an underline.

#include <cairo.h>

#include "ui/Geometry.h"
#include "ui/TextView.h"

namespace display {

// textBox: where the view's text was drawn (its text rectangle at the scroll offset).
void drawTextLinks(cairo_t* cr, const ui::TextView& view, const ui::Rect& textBox);

}  // namespace display
