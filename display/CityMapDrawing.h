#pragma once

// The city map beneath a map view's lines and markers: land use, water,
// roads at their width on the ground (never thinner than a hairline), and
// the names of streets, water, parks and cities where the zoom level leaves
// room for them: a street's name runs along it (upright, letter under letter,
// along a street that runs up the screen), an area's name stands in its
// middle when it fits inside, and no name covers another, a marker, its
// label, a callout or one of the view's own lines.

#include <cairo.h>

#include <vector>

#include "mapkit/MBCityMap.h"
#include "mapkit/MBMapView.h"

namespace display {

// Areas, waterways, borders and roads; in the map view's coordinates.
void drawCityMap(cairo_t* cr, const mapkit::MBMapView& map, const mapkit::MBCityMap& city);
// A segment of one of the view's own lines as drawn, with half the width it
// takes (view coordinates).
struct LineSegment {
    ui::Point a, b;
    double halfWidth = 0;
};

// The names, clear of the rects in taken and of the lines (view
// coordinates); expects ui::TextMetrics::lock() held.
void drawCityMapNames(cairo_t* cr, const mapkit::MBMapView& map, const mapkit::MBCityMap& city,
                      std::vector<ui::Rect> taken, const std::vector<LineSegment>& lines);

// The path of a line of view points, cut to area (far points would overflow
// cairo's coordinates); closed joins the last point to the first.
void traceClippedPath(cairo_t* cr, const std::vector<ui::Point>& points, bool closed, const ui::Rect& area);
// Cuts the segment a-b to r (Liang-Barsky); false when none of it lies in r.
bool clipSegmentTo(ui::Point& a, ui::Point& b, const ui::Rect& r);

// How wide a line of the map is drawn at the map's zoom level, in points.
double cityMapLineWidth(mapkit::MBMapFeatureKind kind, const mapkit::MBMapView& map);

}  // namespace display
