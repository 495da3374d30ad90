#pragma once

// The content of a map view: its lines and markers projected through the
// view's own projection (there are no tiles; the plain ground is the view's
// background colour), shown callouts above every icon.

#include <cairo.h>

#include "mapkit/MBMapView.h"

namespace display {

// Draws in the map view's coordinates; expects ui::TextMetrics::lock() held.
void drawMapContent(cairo_t* cr, const mapkit::MBMapView& map);
// A marker icon by its number, filling r (also the buttons of callouts).
void drawMapIcon(cairo_t* cr, int iconId, const ui::Rect& r);

}  // namespace display
