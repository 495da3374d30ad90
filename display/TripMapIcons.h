#pragma once

// The marker looks of a trip on the map: the rider's located position (icon
// 102 as a marker; as a callout's button 102 stays the arrow that leads on),
// the transfer (2003), boarding (2004) and alighting (2005) stops, and the
// chosen result of the nearby page (1001: a red pin); and the nearby page's
// callout button that searches around a point (101: a magnifier over "周边").

#include <cairo.h>

#include "ui/Geometry.h"

namespace display {

// Draws the marker icon filling r when it is one of these; false otherwise,
// and nothing is drawn. Expects ui::TextMetrics::lock() held.
bool drawTripMarkerIcon(cairo_t* cr, int iconId, const ui::Rect& r);
// Draws the callout button icon filling r when it is one of these; false
// otherwise, and nothing is drawn. Expects ui::TextMetrics::lock() held.
bool drawTripButtonIcon(cairo_t* cr, int iconId, const ui::Rect& r);

}  // namespace display
