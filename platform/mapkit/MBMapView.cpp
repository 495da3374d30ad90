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

// The world's edge for the centre: 180 degrees of longitude, 85 of latitude.
constexpr std::int32_t kMaxLongitudeUnits = 18000000;
constexpr std::int32_t kMaxLatitudeUnits = 8500000;

// Callout geometry, in points.
constexpr double kCalloutPadding = 8;
constexpr double kCalloutMaxTextWidth = 200;
constexpr double kCalloutButtonWidth = 32;
constexpr double kCalloutPointerHeight = 8;
constexpr double kCalloutMinWidth = 40;
constexpr double kCalloutMinHeight = 32;
constexpr double kCalloutTextGap = 2;
constexpr std::size_t kMaxIconTextBytes = 4096;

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
    // The land where the city map has nothing else to show.
    setBackgroundColor(ui::Color::rgb255(242, 239, 233));
    setClipsToBounds(true);
    // The map owns the recogniser, so the recogniser never outlives it.
    addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>(
        [this](ui::PanGestureRecognizer& pan) { followDrag(pan.state(), pan.translation()); }));
}

void MBMapView::noteContentChanged() { changedSomewhere(); }

void MBMapView::setZoomLevel(double level, bool animated) {
    if (!std::isfinite(level)) return;
    zoom_ = std::clamp(level, kMinZoomLevel, kMaxZoomLevel);
    zoomAnimated_ = animated;
    changed();
    regionChanged();
}

void MBMapView::setWorldCenter(MapPoint center, bool animated) {
    center_ = center;
    centerAnimated_ = animated;
    changed();
    regionChanged();
}

void MBMapView::setHeading(double degrees, bool /*animated*/) {
    if (!std::isfinite(degrees)) return;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360.0;
    heading_ = degrees >= 360.0 ? 0.0 : degrees;
    changed();
    regionChanged();
}

void MBMapView::frameSizeChanged(ui::Size oldSize) {
    ui::View::frameSizeChanged(oldSize);
    regionChanged();
}

void MBMapView::regionChanged() {
    // The page may let go of the map while it answers.
    auto keep = weak_from_this().lock();
    if (auto target = delegate_.lock()) target->onRegionChanged(*this);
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

MapPoint MBMapView::worldPointFromView(ui::Point p) const { return worldPointFromView(p, center_); }

MapPoint MBMapView::worldPointFromView(ui::Point p, MapPoint center) const {
    const ui::Rect b = bounds();
    const double s = unitsPerPoint();
    // Points to the right of and above the middle, turned back by the heading
    // into points east and north of it.
    const double right = p.x - b.width() / 2, up = b.height() / 2 - p.y;
    const double h = heading_ * kPi / 180.0;
    const double east = right * std::cos(h) + up * std::sin(h);
    const double north = up * std::cos(h) - right * std::sin(h);
    return {unitsFrom(center.x + east * s / longitudeScale(center)), unitsFrom(center.y + north * s)};
}

ui::Point MBMapView::viewPointFromWorld(MapPoint p) const {
    const ui::Rect b = bounds();
    const double s = unitsPerPoint();
    // In doubles: the difference of two int32 values may not fit an int32.
    const double east = (static_cast<double>(p.x) - center_.x) * longitudeScale(center_) / s;
    const double north = (static_cast<double>(p.y) - center_.y) / s;
    const double h = heading_ * kPi / 180.0;
    const double right = east * std::cos(h) - north * std::sin(h);
    const double up = east * std::sin(h) + north * std::cos(h);
    return {b.width() / 2 + right, b.height() / 2 - up};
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

// ---- Labels

std::optional<ui::Rect> MBMapView::iconTextBox(const MBAnnotation& a) const {
    // A label far longer than any screen is wide is left out unmeasured.
    if (a.iconText().empty() || a.iconText().size() > kMaxIconTextBytes) return std::nullopt;
    const ui::Size size = ui::TextMetrics::measure(a.iconText(), ui::Font::system(a.iconTextPointSize()), {0, 0},
                                                   ui::LineBreak::Clip);
    const ui::Rect icon = iconFrame(a);
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const ui::Rect box{icon.maxX() - finite(a.iconTextAnchor().x) * size.width,
                       icon.midY() - finite(a.iconTextAnchor().y) * size.height, size.width, size.height};
    if (!std::isfinite(box.x()) || !std::isfinite(box.y())) return std::nullopt;
    return box;
}

std::vector<std::pair<std::shared_ptr<MBAnnotation>, ui::Rect>> MBMapView::iconTextLayout() const {
    const auto order = annotationsInDrawOrder();
    std::vector<ui::Rect> icons, callouts;
    for (const auto& a : order) {
        icons.push_back(iconFrame(*a));
        if (auto c = calloutLayout(*a)) callouts.push_back(c->box);
    }
    const auto overlapsAny = [](const ui::Rect& box, const std::vector<ui::Rect>& rects) {
        return std::any_of(rects.begin(), rects.end(), [&](const ui::Rect& r) { return r.intersects(box); });
    };
    // From the top of the drawing down: a label keeps its place unless one
    // above it, a callout or another marker's icon is in the way.
    std::vector<std::pair<std::shared_ptr<MBAnnotation>, ui::Rect>> placed;
    std::vector<ui::Rect> placedBoxes;
    for (std::size_t i = order.size(); i-- > 0;) {
        const auto box = iconTextBox(*order[i]);
        if (!box || overlapsAny(*box, callouts) || overlapsAny(*box, placedBoxes)) continue;
        bool onIcon = false;
        for (std::size_t j = 0; j < icons.size() && !onIcon; ++j) onIcon = j != i && icons[j].intersects(*box);
        if (onIcon) continue;
        placed.emplace_back(order[i], *box);
        placedBoxes.push_back(*box);
    }
    std::reverse(placed.begin(), placed.end());
    return placed;
}

std::optional<ui::Rect> MBMapView::iconTextFrame(const MBAnnotation& annotation) const {
    for (const auto& [marker, box] : iconTextLayout()) {
        if (marker.get() == &annotation) return box;
    }
    return std::nullopt;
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

// ---- Drags and the wheel

bool MBMapView::gestureAllowed() {
    auto target = delegate_.lock();
    return !target || target->shouldBeginGesture(*this);
}

void MBMapView::followDrag(ui::GestureState state, ui::Point translation) {
    // The page may let go of the map while it answers the gesture question.
    auto keep = weak_from_this().lock();
    switch (state) {
    case ui::GestureState::Began:
        panning_ = gestureAllowed();
        panStartCenter_ = center_;
        break;
    case ui::GestureState::Changed:
    case ui::GestureState::Ended: {
        if (!panning_) break;
        if (std::isfinite(translation.x) && std::isfinite(translation.y)) {
            // The point that was in the middle when the drag began moves with
            // the finger; the one now in the middle is the new centre.
            // A drag goes no further than the world's edge.
            const ui::Rect b = bounds();
            const MapPoint to =
                worldPointFromView({b.width() / 2 - translation.x, b.height() / 2 - translation.y}, panStartCenter_);
            setWorldCenter({std::clamp(to.x, -kMaxLongitudeUnits, kMaxLongitudeUnits),
                            std::clamp(to.y, -kMaxLatitudeUnits, kMaxLatitudeUnits)});
        }
        if (state == ui::GestureState::Ended) panning_ = false;
        break;
    }
    case ui::GestureState::Cancelled:
        panning_ = false;
        break;
    }
}

bool MBMapView::wheelTurned(ui::Point, ui::Point notches) {
    auto keep = weak_from_this().lock();
    if (!std::isfinite(notches.y) || notches.y == 0) return true;
    if (!gestureAllowed()) return true;
    // Whole notches zoom; what a fine-stepped wheel turns in between adds up
    // until the wheel turns the other way.
    if ((wheelNotches_ < 0) != (notches.y < 0)) wheelNotches_ = 0;
    wheelNotches_ += notches.y;
    const double steps = std::trunc(wheelNotches_);
    if (steps == 0) return true;
    wheelNotches_ -= steps;
    setZoomLevel(zoom_ + std::clamp(steps, -kMaxZoomLevel, kMaxZoomLevel), true);
    return true;
}

}  // namespace mapkit
