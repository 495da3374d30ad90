#pragma once

// A line on the map through map points, open or closed. The page makes it as
// a shared_ptr and adds it to a map view, which holds it while it is added; a
// colour or width set later shows at once. Main thread only.
//
// A line may be made of pieces, drawn alike but not joined to each other (a
// plan's walks, one after another): pieceStarts names the index of the first
// point of every piece after the first. A closed line closes each piece.
//
// Stroke styles: 0 plain solid; 1 dashed; 6 the route look, solid with round
// joins and a thin white casing. The display draws other numbers solid.
//
// The points never change once made, so the line's bounds are found once,
// and the points a zoom level can tell apart once per level (shapeFor).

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
    // Starts that are not increasing, or not within the points, are left out.
    MBPolylineOverlay(std::vector<MapPoint> points, const std::vector<std::size_t>& pieceStarts, bool isClosed);

    const std::vector<MapPoint>& points() const { return full_.points; }
    bool isClosed() const { return closed_; }
    std::size_t pieceCount() const { return full_.pieces.size(); }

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

    // ---- For the display
    struct Piece {
        std::size_t begin = 0, end = 0;  // into Shape::points
        MBMapBounds bounds;
    };
    struct Shape {
        std::vector<MapPoint> points;
        std::vector<Piece> pieces;
    };
    // Every point and piece; bounds of the whole line (nothing for no points).
    const Shape& shape() const { return full_; }
    const MBMapBounds& bounds() const { return bounds_; }
    // The line as drawn at a zoom level whose point spans unitsPerPoint map
    // units: each piece keeps its ends and drops a point closer than half a
    // point to the one kept before it, and a piece left with the very points
    // of one before it is left out (drawn again over itself, it would look
    // the same). Found once per level (the level named by the caller) and
    // kept until another level is asked for.
    const Shape& shapeFor(int level, double unitsPerPoint) const;

private:
    void makePieces(const std::vector<std::size_t>& starts);

    bool closed_;
    Shape full_;
    MBMapBounds bounds_;
    mutable Shape simplified_;
    mutable int simplifiedLevel_ = -1;
    mutable bool simplifiedIsFull_ = false;
    int strokeStyle_ = 0;
    float width_ = 2.0f;
    std::uint32_t color_ = 0xFF000000u;
    std::int32_t tag_ = 0;
};

}  // namespace mapkit
