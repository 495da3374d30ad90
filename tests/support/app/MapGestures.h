#pragma once

// A map page's map as the rider moves it: a drag through the window, the
// mouse wheel, a tap on a marker where it is drawn now.

#include <gtest/gtest.h>

#include <cmath>

#include "mapkit/MBMapView.h"
#include "ui/Window.h"

namespace testsupport {

// A window point over the map that no control of the page covers, at
// fraction (fx, fy) of the map's frame.
inline ui::Point openMapPoint(ui::Window& window, const mapkit::MBMapView& map, double fx = 0.35, double fy = 0.45) {
    const ui::Rect r = map.convertRectToWindow(map.bounds());
    const ui::Point p{r.x() + r.width() * fx, r.y() + r.height() * fy};
    EXPECT_EQ(window.hitTest(p).get(), &map) << "something covers the map at " << p.x << "," << p.y;
    return p;
}

// Drags from `from` by `by` through the window and checks that the map
// moved with the finger: the point that was under it is under it again.
inline void expectDragPans(ui::Window& window, mapkit::MBMapView& map, ui::Point from, ui::Point by) {
    const mapkit::MapPoint before = map.worldCenter();
    const mapkit::MapPoint taken = map.worldPointFromView(map.convertPointFromWindow(from));
    window.drag(from, {from.x + by.x, from.y + by.y});
    const mapkit::MapPoint now = map.worldPointFromView(map.convertPointFromWindow({from.x + by.x, from.y + by.y}));
    EXPECT_NE(map.worldCenter(), before) << "the drag moved the map";
    EXPECT_NEAR(now.x, taken.x, 2);
    EXPECT_NEAR(now.y, taken.y, 2);
    EXPECT_FALSE(map.isPanning());
}

// One notch of the wheel away from the rider zooms in a step, animated, as
// the zoom-in button does; one towards the rider zooms out again.
inline void expectWheelZooms(ui::Window& window, mapkit::MBMapView& map, ui::Point at) {
    const double zoom = map.zoomLevel();
    const mapkit::MapPoint centre = map.worldCenter();
    window.wheel(at, {0, 1});
    EXPECT_EQ(map.zoomLevel(), zoom + 1);
    EXPECT_TRUE(map.lastZoomAnimated());
    window.wheel(at, {0, -1});
    EXPECT_EQ(map.zoomLevel(), zoom);
    EXPECT_EQ(map.worldCenter(), centre);
}

// Taps the middle of the marker's icon where the map draws it now.
inline bool tapMarker(ui::Window& window, const mapkit::MBMapView& map, const mapkit::MBAnnotation& marker) {
    return window.tap(map.convertPointToWindow(map.iconFrame(marker).center()));
}

}  // namespace testsupport
