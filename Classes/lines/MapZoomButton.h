#pragma once

// The zoom buttons of the map pages: 45 x 49, "<image>.png" on "select_bg.png",
// "<image>_h.png" on "unselect_bg.png" while pressed, acting on touch-up-inside.

#include <memory>
#include <string>

#include "mapkit/MBMapView.h"
#include "ui/Button.h"

namespace lines {

// A zoom button at (x, y) in into, sending action to target.
template <class Target>
std::shared_ptr<ui::Button> addZoomButton(ui::View& into, double x, double y, const std::string& image,
                                          const std::shared_ptr<Target>& target, void (Target::*action)(ui::Button&)) {
    auto b = std::make_shared<ui::Button>(ui::Rect{x, y, 45, 49});
    b->setImage(image + ".png");
    b->setImage(image + "_h.png", ui::StateHighlighted);
    b->setBackgroundImage("select_bg.png");
    b->setBackgroundImage("unselect_bg.png", ui::StateHighlighted);
    b->addTarget(target, action, ui::ControlEvent::TouchUpInside);
    into.addSubview(b);
    return b;
}

// One zoom level in (+1) or out (-1), animated.
inline void zoomBy(mapkit::MBMapView* map, double levels) {
    if (map) map->setZoomLevel(map->zoomLevel() + levels, true);
}

}  // namespace lines
