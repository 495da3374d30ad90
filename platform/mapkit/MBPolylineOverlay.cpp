/*
 * Holds a line's points split into pieces, each with its own bounding box, and derives a thinned
 * copy of them for each zoom level. Construction moves the points into full_, and makePieces cuts
 * them at the given starts and folds the boxes of the pieces into bounds_. shapeFor caches one
 * simplified Shape for the last level asked for and returns either that copy or full_. Each style
 * setter stores its value and then reports a content change to MBMapView.
 */
#include "mapkit/MBPolylineOverlay.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "mapkit/MBMapView.h"

namespace mapkit {

namespace {

// Needs begin < end: the box starts at points[begin] and widens over the rest of [begin, end).
MBMapBounds boundsOf(const std::vector<MapPoint>& points, std::size_t begin, std::size_t end) {
    MBMapBounds b{points[begin], points[begin]};
    for (std::size_t i = begin + 1; i < end; ++i) {
        b.least = {std::min(b.least.x, points[i].x), std::min(b.least.y, points[i].y)};
        b.greatest = {std::max(b.greatest.x, points[i].x), std::max(b.greatest.y, points[i].y)};
    }
    return b;
}

// A step of a 64-bit hash (the finaliser of splitmix64).
std::uint64_t mix(std::uint64_t h) {
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9u;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebu;
    return h ^ (h >> 31);
}

}  // namespace

MBPolylineOverlay::MBPolylineOverlay(const MapPoint* points, std::size_t count, bool isClosed)
    : MBPolylineOverlay(points ? std::vector<MapPoint>(points, points + count) : std::vector<MapPoint>{}, isClosed) {}

MBPolylineOverlay::MBPolylineOverlay(std::vector<MapPoint> points, bool isClosed)
    : MBPolylineOverlay(std::move(points), {}, isClosed) {}

MBPolylineOverlay::MBPolylineOverlay(std::vector<MapPoint> points, const std::vector<std::size_t>& pieceStarts,
                                     bool isClosed)
    : closed_(isClosed) {
    full_.points = std::move(points);
    makePieces(pieceStarts);
}

// A cut is made only at a start that is greater than the previous cut and below the point count.
// With 10 points and starts {3, 3, 12, 7} the pieces are [0,3), [3,7) and [7,10). With no points
// there are no pieces, and bounds_ keeps its default value.
void MBPolylineOverlay::makePieces(const std::vector<std::size_t>& starts) {
    const auto& points = full_.points;
    if (points.empty()) return;
    std::size_t begin = 0;
    const auto close = [&](std::size_t end) {
        full_.pieces.push_back({begin, end, boundsOf(points, begin, end)});
        begin = end;
    };
    for (const std::size_t s : starts) {
        if (s > begin && s < points.size()) close(s);
    }
    close(points.size());
    // The fold is seeded from the first piece, which exists because the points are not empty, so
    // no default corner enters the box.
    bounds_ = full_.pieces.front().bounds;
    for (const auto& piece : full_.pieces) {
        bounds_.least = {std::min(bounds_.least.x, piece.bounds.least.x), std::min(bounds_.least.y, piece.bounds.least.y)};
        bounds_.greatest = {std::max(bounds_.greatest.x, piece.bounds.greatest.x),
                            std::max(bounds_.greatest.y, piece.bounds.greatest.y)};
    }
}

// The cache is keyed on the level alone, so a later call with the same level but another
// unitsPerPoint gets the earlier result.
const MBPolylineOverlay::Shape& MBPolylineOverlay::shapeFor(int level, double unitsPerPoint) const {
    if (simplifiedLevel_ == level) return simplifiedIsFull_ ? full_ : simplified_;
    simplifiedLevel_ = level;
    simplified_ = {};
    // Half a point at this level, in map units squared; the distance is taken
    // in raw units, which never shortens it on the screen, so a dropped point
    // lies within half a point of the line as drawn.
    const double tolerance = std::isfinite(unitsPerPoint) ? std::max(unitsPerPoint / 2, 0.0) : 0.0;
    const double limit = tolerance * tolerance;
    const auto& points = full_.points;
    auto& kept = simplified_.points;
    // The pieces kept, by a hash of their points.
    std::unordered_map<std::uint64_t, std::size_t> byPoints;
    byPoints.reserve(full_.pieces.size());
    for (const auto& piece : full_.pieces) {
        Piece out{kept.size(), 0, piece.bounds};
        std::uint64_t hash = 0;
        for (std::size_t i = piece.begin; i < piece.end; ++i) {
            // The first and last points of a piece are always kept. Every other point is measured
            // against the last point kept, not the last one seen, so a run of small steps is
            // thinned until the gap reaches the tolerance. A step of (6, 7) units squares to 85,
            // which is under 100, so that point is dropped.
            if (i != piece.begin && i + 1 != piece.end) {
                const MapPoint last = kept.back();
                const double dx = double(points[i].x) - last.x, dy = double(points[i].y) - last.y;
                if (dx * dx + dy * dy < limit) continue;
            }
            kept.push_back(points[i]);
            // Each kept point folds its x and y, as two 32-bit words, into the hash of its piece.
            hash = mix(hash ^ ((std::uint64_t(std::uint32_t(points[i].x)) << 32) | std::uint32_t(points[i].y)));
        }
        out.end = kept.size();
        // An equal hash alone does not remove a piece: the kept points must match those of the
        // earlier piece exactly, length included. Only then are the new points trimmed off and the
        // piece left unlisted.
        const auto [found, added] = byPoints.emplace(hash, simplified_.pieces.size());
        if (!added) {
            const Piece& before = simplified_.pieces[found->second];
            if (std::equal(kept.begin() + std::ptrdiff_t(before.begin), kept.begin() + std::ptrdiff_t(before.end),
                           kept.begin() + std::ptrdiff_t(out.begin), kept.end())) {
                kept.resize(out.begin);
                continue;
            }
        }
        simplified_.pieces.push_back(out);
    }
    // Nothing left out: the line is drawn as it is.
    simplifiedIsFull_ = kept.size() == points.size();
    if (simplifiedIsFull_) simplified_ = {};
    return simplifiedIsFull_ ? full_ : simplified_;
}

void MBPolylineOverlay::setStrokeStyle(int style) {
    strokeStyle_ = style;
    // Each setter reports a content change to the map view after storing its value.
    MBMapView::noteContentChanged();
}

void MBPolylineOverlay::setWidth(float width) {
    width_ = std::isfinite(width) && width > 0 ? width : 0.0f;
    MBMapView::noteContentChanged();
}

void MBPolylineOverlay::setColor(std::uint32_t color) {
    color_ = color;
    MBMapView::noteContentChanged();
}

}  // namespace mapkit
