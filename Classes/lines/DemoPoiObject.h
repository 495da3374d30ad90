#pragma once

// The one holder of the rider's located position for the whole app: a point
// that a locator has turned into a place name (never a bare position
// report), {0, 0} until the first such success. It also keeps the place the
// rider last chose in a place result list. Made on first use, kept for the
// life of the app; pos and poiFavorite are used on the main thread.

#include <memory>
#include <string>

#include "mapkit/MBPoiQuery.h"
#include "mapkit/MapPoint.h"

// A place of the map kit's place search.
using MapPlace = mapkit::MBPoiRecord;

class DemoPoiObject {
public:
    // The holder; the first call creates it under a lock, so that
    // simultaneous first calls share one.
    static DemoPoiObject& sharedDemoPoiObject();

    mapkit::MapPoint pos() const { return pos_; }
    void setPos(mapkit::MapPoint p) { pos_ = p; }
    std::shared_ptr<MapPlace> poiFavorite() const { return poiFavorite_; }
    void setPoiFavorite(std::shared_ptr<MapPlace> place) { poiFavorite_ = std::move(place); }

private:
    DemoPoiObject() = default;
    mapkit::MapPoint pos_;
    std::shared_ptr<MapPlace> poiFavorite_;
};
