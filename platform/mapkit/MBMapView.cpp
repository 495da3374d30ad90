#include "mapkit/MBMapView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "ui/Font.h"
#include "ui/TextMetrics.h"

namespace mapkit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Callout geometry, in points.
constexpr double kCalloutPadding = 8;
constexpr double kCalloutMaxTextWidth = 200;
constexpr double kCalloutButtonWidth = 32;
constexpr double kCalloutPointerHeight = 8;
constexpr double kCalloutMinWidth = 40;
constexpr double kCalloutMinHeight = 32;
constexpr double kCalloutTextGap = 2;

std::int32_t unitsFrom(double v) {
    if (!std::isfinite(v)) return 0;
    const double r = std::round(v);
    if (r <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (r >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

// Longitude units shrink towards the poles; held above 0.01 so the far north
// still projects.
double longitudeScale(MapPoint center) {
    const double latitude = center.latitudeDegrees() * kPi / 180.0;
    return std::max(std::cos(latitude), 0.01);
}

ui::Size measureLine(const std::string& text, const ui::Font& font) {
    if (text.empty()) return {};
    return ui::TextMetrics::measure(text, font, {kCalloutMaxTextWidth, 0}, ui::LineBreak::TruncateTail);
}

double fontSize(std::int32_t size) { return std::clamp<double>(size, 6, 40); }

std::mutex startingCenterMutex;
MapPoint startingCenterPoint;

}  // namespace

void MBMapView::setStartingCenter(MapPoint center) {
    std::lock_guard lock(startingCenterMutex);
    startingCenterPoint = center;
}

MapPoint MBMapView::startingCenter() {
    std::lock_guard lock(startingCenterMutex);
    return startingCenterPoint;
}

MBMapView::MBMapView(ui::Rect frame) : ui::View(frame), center_(startingCenter()) {
    // The plain ground the display draws lines and markers on.
    setBackgroundColor(ui::Color::rgb255(242, 239, 233));
    setClipsToBounds(true);
}

void MBMapView::noteContentChanged() { changedSomewhere(); }

void MBMapView::setZoomLevel(double level, bool animated) {
    if (!std::isfinite(level)) return;
    zoom_ = std::clamp(level, kMinZoomLevel, kMaxZoomLevel);
    zoomAnimated_ = animated;
    changed();
}

void MBMapView::setWorldCenter(MapPoint center, bool animated) {
    center_ = center;
    centerAnimated_ = animated;
    changed();
}

void MBMapView::addAnnotation(const std::shared_ptr<MBAnnotation>& annotation) {
    if (!annotation || std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end()) return;
    annotations_.push_back(annotation);
    changed();
}

void MBMapView::removeAnnotation(const std::shared_ptr<MBAnnotation>& annotation) {
    auto it = std::find(annotations_.begin(), annotations_.end(), annotation);
    if (!annotation || it == annotations_.end()) return;
    annotations_.erase(it);
    changed();
}

void MBMapView::addOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay) {
    if (!overlay || std::find(overlays_.begin(), overlays_.end(), overlay) != overlays_.end()) return;
    overlays_.push_back(overlay);
    changed();
}

void MBMapView::removeOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay) {
    auto it = std::find(overlays_.begin(), overlays_.end(), overlay);
    if (!overlay || it == overlays_.end()) return;
    overlays_.erase(it);
    changed();
}

// ---- Projection

double MBMapView::unitsPerPoint() const { return kUnitsPerPointAtZoom10 * std::exp2(kDefaultZoomLevel - zoom_); }

MapPoint MBMapView::worldPointFromView(ui::Point p) const {
    const ui::Rect b = bounds();
    const double s = unitsPerPoint();
    const double x = center_.x + (p.x - b.width() / 2) * s / longitudeScale(center_);
    const double y = center_.y - (p.y - b.height() / 2) * s;
    return {unitsFrom(x), unitsFrom(y)};
}

ui::Point MBMapView::viewPointFromWorld(MapPoint p) const {
    const ui::Rect b = bounds();
    const double s = unitsPerPoint();
    // In doubles: the difference of two int32 values may not fit an int32.
    const double dx = static_cast<double>(p.x) - center_.x;
    const double dy = static_cast<double>(p.y) - center_.y;
    return {b.width() / 2 + dx * longitudeScale(center_) / s, b.height() / 2 - dy / s};
}

// ---- Layout

std::vector<std::shared_ptr<MBAnnotation>> MBMapView::annotationsInDrawOrder() const {
    auto order = annotations_;
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->zLevel() < b->zLevel(); });
    return order;
}

ui::Rect MBMapView::iconFrame(const MBAnnotation& annotation) const {
    const ui::Size size = mbIconSize(annotation.iconId());
    const ui::Point at = viewPointFromWorld(annotation.position());
    return {at.x - annotation.pivot().x * size.width, at.y - annotation.pivot().y * size.height, size.width,
            size.height};
}

std::optional<MBCalloutLayout> MBMapView::calloutLayout(const MBAnnotation& annotation) const {
    auto own = layoutCallout(annotation);
    if (!own) return own;
    // The shown callouts from the last shown (ties: the one drawn on top) to
    // the first; each is laid out unless it overlaps one laid out before it.
    const auto order = annotationsInDrawOrder();
    std::vector<std::pair<const MBAnnotation*, std::size_t>> shown;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i]->isCalloutShown()) shown.emplace_back(order[i].get(), i);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        if (a.first->calloutRaise() != b.first->calloutRaise()) return a.first->calloutRaise() > b.first->calloutRaise();
        return a.second > b.second;
    });
    std::vector<ui::Rect> placed;
    for (const auto& [marker, index] : shown) {
        (void)index;
        const ui::Rect box = marker == &annotation ? own->box : layoutCallout(*marker)->box;
        const bool covered =
            std::any_of(placed.begin(), placed.end(), [&](const ui::Rect& r) { return r.intersects(box); });
        if (marker == &annotation) return covered ? std::nullopt : own;
        if (!covered) placed.push_back(box);
    }
    return own;  // not on this map: laid out alone
}

std::optional<MBCalloutLayout> MBMapView::layoutCallout(const MBAnnotation& annotation) const {
    if (!annotation.isCalloutShown()) return std::nullopt;
    const MBCalloutStyle& style = annotation.calloutStyle();
    const ui::Size title = measureLine(annotation.title(), ui::Font::boldSystem(fontSize(style.titleSize)));
    const ui::Size subTitle = measureLine(annotation.subTitle(), ui::Font::system(fontSize(style.subTitleSize)));
    const double textWidth = std::max(title.width, subTitle.width);
    const double textHeight = title.height + (subTitle.height > 0 ? kCalloutTextGap + subTitle.height : 0);
    const double left = style.leftButtonIconId != 0 ? kCalloutButtonWidth : 0;
    const double right = style.rightButtonIconId != 0 ? kCalloutButtonWidth : 0;
    const double width = std::max(left + kCalloutPadding + textWidth + kCalloutPadding + right, kCalloutMinWidth);
    const double height = std::max(textHeight + 2 * kCalloutPadding, kCalloutMinHeight);

    const ui::Rect icon = iconFrame(annotation);
    MBCalloutLayout layout;
    layout.tip = {icon.x() + style.anchor.x * icon.width(), icon.y() + style.anchor.y * icon.height()};
    layout.box = {layout.tip.x - width / 2, layout.tip.y - kCalloutPointerHeight - height, width, height};
    if (left > 0) layout.leftButton = {layout.box.x(), layout.box.y(), left, height};
    if (right > 0) layout.rightButton = {layout.box.maxX() - right, layout.box.y(), right, height};
    const double textX = layout.box.x() + left + kCalloutPadding;
    const double textY = layout.box.y() + (height - textHeight) / 2;
    layout.titleRect = {textX, textY, title.width, title.height};
    if (subTitle.height > 0) {
        layout.subTitleRect = {textX, textY + title.height + kCalloutTextGap, subTitle.width, subTitle.height};
    }
    return layout;
}

// ---- Taps

bool MBMapView::tapEnded(ui::Point locationInSelf) {
    handleTap(locationInSelf);
    return true;
}

void MBMapView::simulateTap(MapPoint pos) { handleTap(viewPointFromWorld(pos)); }

void MBMapView::simulateAnnotationClick(MBAnnotation& annotation, int area) {
    auto keep = weak_from_this().lock();
    if (auto target = delegate_.lock()) target->onAnnotationClicked(*this, annotation, area);
}

int MBMapView::countTap(ui::Point p) {
    const auto now = foundation::AppClock::now();
    const bool again = tapCount_ > 0 && now - lastTapTime_ <= foundation::seconds(kMultiTapInterval) &&
                       std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) <= kMultiTapDistance;
    tapCount_ = again ? tapCount_ + 1 : 1;
    lastTapTime_ = now;
    lastTapPoint_ = p;
    return tapCount_;
}

void MBMapView::handleTap(ui::Point p) {
    // The delegate may drop the page's last hold on this view or re-centre the
    // map while it answers: keep the view alive and read the point first.
    auto keep = weak_from_this().lock();
    const MapPoint world = worldPointFromView(p);
    const int count = countTap(p);

    std::shared_ptr<MBAnnotation> hit;
    int area = 0;
    const auto order = annotationsInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend() && !hit; ++it) {
        if (auto layout = calloutLayout(**it); layout && layout->box.contains(p)) {
            hit = *it;
            area = layout->leftButton.contains(p) ? MBClickArea::kCalloutLeftButton : MBClickArea::kCallout;
        }
    }
    for (auto it = order.rbegin(); it != order.rend() && !hit; ++it) {
        if (iconFrame(**it).contains(p)) {
            hit = *it;
            area = MBClickArea::kIcon;
        }
    }

    if (hit) {
        if (auto target = delegate_.lock()) target->onAnnotationClicked(*this, *hit, area);
    }
    if (auto target = delegate_.lock()) target->onTapped(*this, count, world);
}

}  // namespace mapkit
