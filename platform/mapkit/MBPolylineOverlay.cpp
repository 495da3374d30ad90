#include "mapkit/MBPolylineOverlay.h"

#include <cmath>

#include "mapkit/MBMapView.h"

namespace mapkit {

MBPolylineOverlay::MBPolylineOverlay(const MapPoint* points, std::size_t count, bool isClosed)
    : points_(points ? std::vector<MapPoint>(points, points + count) : std::vector<MapPoint>{}), closed_(isClosed) {}

MBPolylineOverlay::MBPolylineOverlay(std::vector<MapPoint> points, bool isClosed)
    : points_(std::move(points)), closed_(isClosed) {}

void MBPolylineOverlay::setStrokeStyle(int style) {
    strokeStyle_ = style;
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
