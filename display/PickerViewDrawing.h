#pragma once

// The drawing of the one-column picker view (ui::PickerView): what the
// renderer adds for it. Main thread only, with ui::TextMetrics::lock() held,
// like the renderer.

#include <cairo.h>

#include "ui/View.h"

namespace display {

// Draws a picker view's rows when view is one; false for any other view.
bool drawPickerViewContent(cairo_t* cr, const ui::View& view, const ui::Rect& bounds);

}  // namespace display
