#pragma once

// A line on the map through map points, open or closed. The page makes it as
// a shared_ptr and adds it to a map view, which holds it while it is added; a
// colour or width set later shows at once. Main thread only.
//
// Stroke styles: 0 plain solid; 1 dashed; 6 the route look, solid with round
// joins and a thin white casing. The display draws other numbers solid.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapkit/MapPoint.h"

namespace mapkit {

class MBPolylineOverlay {
public:
    // A null points pointer is taken as no points, whatever the count.
    MBPolylineOverlay(const MapPoint* points, std::size_t count, bool isClosed);
    MBPolylineOverlay(std::vector<MapPoint> points, bool isClosed);

    const std::vector<MapPoint>& points() const { return points_; }
    bool isClosed() const { return closed_; }

    int strokeStyle() const { return strokeStyle_; }
    void setStrokeStyle(int style);
    // In points; a negative or non-finite width is taken as 0.
    float width() const { return width_; }
    void setWidth(float width);
    // A colour word (MBColor.h).
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t color);

    std::int32_t tag() const { return tag_; }
    void setTag(std::int32_t tag) { tag_ = tag; }

private:
    std::vector<MapPoint> points_;
    bool closed_;
    int strokeStyle_ = 0;
    float width_ = 2.0f;
    std::uint32_t color_ = 0xFF000000u;
    std::int32_t tag_ = 0;
};

}  // namespace mapkit
