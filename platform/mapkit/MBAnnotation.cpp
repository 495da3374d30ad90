#include "mapkit/MBAnnotation.h"

#include <algorithm>

#include "mapkit/MBMapView.h"

namespace mapkit {

ui::Size mbIconSize(int iconId) {
    switch (iconId) {
    case MBIcon::kStation: return {20, 24};
    case MBIcon::kBus: return {28, 32};
    case MBIcon::kRiderPosition: return {20, 20};
    case MBIcon::kStart:
    case MBIcon::kEnd: return {28, 36};
    default: return {24, 24};
    }
}

MBAnnotation::MBAnnotation(int zLevel, MapPoint pos, int iconId, ui::Point pivot)
    : zLevel_(zLevel), position_(pos), iconId_(iconId), pivot_(pivot) {}

void MBAnnotation::setPosition(MapPoint pos) {
    position_ = pos;
    MBMapView::noteContentChanged();
}

void MBAnnotation::setTitle(std::string title) {
    title_ = std::move(title);
    MBMapView::noteContentChanged();
}

void MBAnnotation::setSubTitle(std::string subTitle) {
    subTitle_ = std::move(subTitle);
    MBMapView::noteContentChanged();
}

void MBAnnotation::showCallout(bool shown) {
    static std::uint64_t raises = 0;  // main thread only
    calloutShown_ = shown;
    if (shown) calloutRaise_ = ++raises;
    MBMapView::noteContentChanged();
}

void MBAnnotation::setCalloutStyle(const MBCalloutStyle& style) {
    calloutStyle_ = style;
    MBMapView::noteContentChanged();
}

void MBAnnotation::setIconText(std::string text, std::uint32_t color, ui::Point anchor) {
    iconText_ = std::move(text);
    iconTextColor_ = color;
    iconTextAnchor_ = anchor;
    MBMapView::noteContentChanged();
}

void MBAnnotation::setIconTextSize(int size) {
    // Steps below 1 would draw nothing readable; far above 30 nothing sensible.
    iconTextSize_ = std::clamp(size, 1, 30);
    MBMapView::noteContentChanged();
}

}  // namespace mapkit
