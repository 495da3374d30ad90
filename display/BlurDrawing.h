#pragma once

// The live blur of a ui::BlurView: the picture drawn so far under a view,
// softened, painted back before the view draws its tint and content.

#include <cairo.h>

#include "ui/Geometry.h"

namespace display {

// Blurs what the context's target already holds under bounds (user space,
// within the present clip) by about radius points and paints it back at
// alpha. Nothing happens where the target keeps no pixels (not an image
// surface) or for a radius that is not a positive number.
void blurBeneath(cairo_t* cr, const ui::Rect& bounds, double radius, double alpha);

}  // namespace display
