#pragma once

// A position on the map as the kit counts it: longitude x and latitude y in
// units of 0.00001 degree (decimal degrees times 100000). (0, 0) stands for
// "no position" throughout the app.

#include <cstdint>

namespace mapkit {

struct MapPoint {
    std::int32_t x = 0;  // longitude
    std::int32_t y = 0;  // latitude

    static constexpr double kUnitsPerDegree = 100000.0;

    bool hasPosition() const { return x != 0 || y != 0; }
    double longitudeDegrees() const { return x / kUnitsPerDegree; }
    double latitudeDegrees() const { return y / kUnitsPerDegree; }
    bool operator==(const MapPoint&) const = default;

    // The pages' conversion of decimal degrees from the server: each value is
    // read as a 32-bit float, multiplied by 100000 in 32-bit float arithmetic
    // and truncated toward zero, so that a position lands on the very unit the
    // server's other clients compute. A value that is not a number gives 0;
    // one beyond the 32-bit range is held at its end.
    static MapPoint fromDegrees(double longitude, double latitude);
};

// A box of the world, its corners included.
struct MBMapBounds {
    MapPoint least, greatest;
    bool contains(MapPoint p) const { return p.x >= least.x && p.x <= greatest.x && p.y >= least.y && p.y <= greatest.y; }
    bool overlaps(const MBMapBounds& o) const {
        return least.x <= o.greatest.x && o.least.x <= greatest.x && least.y <= o.greatest.y && o.least.y <= greatest.y;
    }
};

}  // namespace mapkit
