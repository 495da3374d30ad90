#pragma once

// The content of a map view: the city map of the kit's data (CityMapDrawing),
// the view's lines and markers projected through its own projection, the
// city's names, and shown callouts above every icon.

#include <cairo.h>

#include "mapkit/MBMapView.h"

namespace display {

// Draws in the map view's coordinates; expects ui::TextMetrics::lock() held.
void drawMapContent(cairo_t* cr, const mapkit::MBMapView& map);
// A marker icon by its number, filling r (also the buttons of callouts).
void drawMapIcon(cairo_t* cr, int iconId, const ui::Rect& r);
// A marker's icon as the map draws it, the trip's looks (TripMapIcons.h)
// first: copied from a bitmap drawn once at the surface's scale, when the
// surface is neither turned nor stretched. Expects ui::TextMetrics::lock() held.
void drawMarkerIcon(cairo_t* cr, int iconId, const ui::Rect& r);

}  // namespace display
