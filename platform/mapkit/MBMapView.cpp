#include "mapkit/MBMapView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "ui/Font.h"
#include "ui/TextMetrics.h"

namespace mapkit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The world's edge for the centre: 180 degrees of longitude, 85 of latitude.
constexpr std::int32_t kMaxLongitudeUnits = 18000000;
constexpr std::int32_t kMaxLatitudeUnits = 8500000;

// Callout geometry, in points.
constexpr double kCalloutButtonWidth = 32;
constexpr double kCalloutPadding = 8;
constexpr double kCalloutPointerHeight = 8;
constexpr double kCalloutMinHeight = 32;
constexpr double kCalloutTextGap = 2;

// The world's grid of markers: cells of 2048 units (about 2.3 km, 512
// points at zoom 10). A marker that may reach farther than kGridReach points
// from its map point is kept aside and always laid out.
constexpr int kCellShift = 11;
constexpr double kGridReach = 512;

std::int64_t cellKey(std::int64_t cx, std::int64_t cy) {
    return std::int64_t((std::uint64_t(cx) << 32) | (std::uint64_t(cy) & 0xffffffffULL));
}
std::int64_t cellOf(MapPoint p) { return cellKey(p.x >> kCellShift, p.y >> kCellShift); }

// Rects in a grid of the screen, to tell what overlaps what without trying
// every pair: at most 128 x 128 cells over the area, each 64 points or more.
// Rects beyond the area are kept in its edge cells.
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

class ScreenGrid {
public:
    explicit ScreenGrid(const ui::Rect& area)
        : area_(area),
          cellWidth_(std::max(kCell, area.width() / kMostCells)),
          cellHeight_(std::max(kCell, area.height() / kMostCells)),
          cols_(std::clamp(int(std::ceil(area.width() / cellWidth_)), 1, int(kMostCells))),
          rows_(std::clamp(int(std::ceil(area.height() / cellHeight_)), 1, int(kMostCells))),
          cells_(std::size_t(cols_) * std::size_t(rows_)) {}

    void add(const ui::Rect& r, std::size_t id) {
        if (!finite(r)) return;
        rects_.push_back({r, id});
        forCells(*this, r, [&](std::vector<std::size_t>& cell) { cell.push_back(rects_.size() - 1); });
    }
    // Whether r overlaps a rect added under another id than except.
    bool overlaps(const ui::Rect& r, std::size_t except = SIZE_MAX) const {
        if (!finite(r)) return false;
        bool hit = false;
        forCells(*this, r, [&](const std::vector<std::size_t>& cell) {
            for (std::size_t i = 0; i < cell.size() && !hit; ++i) {
                const auto& [rect, id] = rects_[cell[i]];
                hit = id != except && rect.intersects(r);
            }
        });
        return hit;
    }

private:
    static constexpr double kCell = 64, kMostCells = 128;
    static bool finite(const ui::Rect& r) {
        return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
    }
    int column(double x) const {
        return int(std::clamp(std::floor((x - area_.x()) / cellWidth_), 0.0, double(cols_ - 1)));
    }
    int row(double y) const {
        return int(std::clamp(std::floor((y - area_.y()) / cellHeight_), 0.0, double(rows_ - 1)));
    }
    // Calls f with each cell r lies in (a const one from a const grid).
    template <typename Self, typename F>
    static void forCells(Self& self, const ui::Rect& r, F&& f) {
        for (int y = self.row(r.y()), y1 = self.row(r.maxY()); y <= y1; ++y) {
            for (int x = self.column(r.x()), x1 = self.column(r.maxX()); x <= x1; ++x) {
                f(self.cells_[std::size_t(y * self.cols_ + x)]);
            }
        }
    }

    ui::Rect area_;
    double cellWidth_, cellHeight_;
    int cols_, rows_;
    std::vector<std::vector<std::size_t>> cells_;
    std::vector<std::pair<ui::Rect, std::size_t>> rects_;
};

// Where an icon is drawn: its icon, its map point and its pivot.
struct Spot {
    int icon;
    MapPoint at;
    double pivotX, pivotY;
    bool operator==(const Spot& o) const {
        return icon == o.icon && at == o.at && pivotX == o.pivotX && pivotY == o.pivotY;
    }
};
struct SpotHash {
    std::size_t operator()(const Spot& s) const {
        std::uint64_t h = (std::uint64_t(std::uint32_t(s.at.x)) << 32) ^ std::uint32_t(s.at.y);
        h ^= std::uint64_t(std::uint32_t(s.icon)) * 0x9E3779B97F4A7C15ULL;
        // Pivots are nearly always the same few: their bits stir in cheaply.
        // (+ 0.0: zero of either sign alike.)
        const double x = s.pivotX + 0.0, y = s.pivotY + 0.0;
        std::uint64_t px = 0, py = 0;
        std::memcpy(&px, &x, sizeof px);
        std::memcpy(&py, &y, sizeof py);
        h ^= (px * 0x632BE59BD9B4E019ULL) ^ (py * 0x8CB92BA72F3D8DD7ULL);
        h *= 0xFF51AFD7ED558CCDULL;
        return std::size_t(h ^ (h >> 32));
    }
};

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

MBMapView::~MBMapView() {
    for (const auto& marker : markerSlots_) {
        if (!marker) continue;
        auto& maps = marker->maps_;
        maps.erase(std::remove_if(maps.begin(), maps.end(), [this](const auto& p) { return p.map == this; }),
                   maps.end());
    }
}

// ---- Markers and lines

namespace {

// The items of an ordered list with holes, in order.
template <typename T>
std::vector<std::shared_ptr<T>> present(const std::vector<std::shared_ptr<T>>& slots, std::size_t count) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(count);
    for (const auto& item : slots) {
        if (item) out.push_back(item);
    }
    return out;
}

}  // namespace

std::vector<std::shared_ptr<MBAnnotation>> MBMapView::annotations() const {
    return present(markerSlots_, markerCount_);
}

std::vector<std::shared_ptr<MBPolylineOverlay>> MBMapView::overlays() const {
    return present(overlaySlots_, overlayIndex_.size());
}

namespace {

// Removes slot i of an ordered list with holes; once the holes are half the
// slots, closes them up and tells where each kept item went.
template <typename T, typename Moved>
void freeSlot(std::vector<std::shared_ptr<T>>& slots, std::size_t i, std::size_t kept, Moved&& moved) {
    slots[i].reset();
    if (slots.size() < 64 || kept * 2 > slots.size()) return;
    std::size_t to = 0;
    for (auto& item : slots) {
        if (!item) continue;
        moved(item.get(), to);
        slots[to++] = std::move(item);
    }
    slots.resize(to);
}

}  // namespace

void MBMapView::addAnnotation(const std::shared_ptr<MBAnnotation>& annotation) {
    if (!annotation) return;
    addAnnotations({annotation});
}

void MBMapView::addAnnotations(const std::vector<std::shared_ptr<MBAnnotation>>& annotations) {
    // Room for all at once, growing as adding one by one would, so that
    // adding one at a time stays cheap.
    if (markerSlots_.size() + annotations.size() > markerSlots_.capacity()) {
        markerSlots_.reserve(std::max(markerSlots_.size() + annotations.size(), 2 * markerSlots_.capacity()));
    }
    bool added = false;
    for (const auto& annotation : annotations) {
        if (!annotation || annotation->placeOn(this)) continue;
        MBAnnotation::Place& place = annotation->maps_.emplace_back();
        place.map = this;
        place.slot = markerSlots_.size();
        place.order = nextOrder_++;
        markerSlots_.push_back(annotation);
        ++markerCount_;
        placeInGrid(annotation.get(), place);
        added = true;
    }
    if (!added) return;
    ++markerVersion_;
    changed();
}

void MBMapView::removeAnnotation(const std::shared_ptr<MBAnnotation>& annotation) {
    if (!annotation) return;
    MBAnnotation::Place* place = annotation->placeOn(this);
    if (!place) return;
    auto keep = annotation;  // the slot may hold the last reference
    takeFromGrid(*place);
    const std::size_t slot = place->slot;
    auto& maps = annotation->maps_;
    maps.erase(maps.begin() + (place - maps.data()));
    --markerCount_;
    freeSlot(markerSlots_, slot, markerCount_, [&](MBAnnotation* a, std::size_t to) { a->placeOn(this)->slot = to; });
    ++markerVersion_;
    changed();
}

void MBMapView::addOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay) {
    if (!overlay || overlayIndex_.count(overlay.get())) return;
    overlayIndex_.emplace(overlay.get(), overlaySlots_.size());
    overlaySlots_.push_back(overlay);
    ++overlayVersion_;
    changed();
}

void MBMapView::removeOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay) {
    if (!overlay) return;
    const auto it = overlayIndex_.find(overlay.get());
    if (it == overlayIndex_.end()) return;
    auto keep = overlay;
    const std::size_t slot = it->second;
    overlayIndex_.erase(it);
    freeSlot(overlaySlots_, slot, overlayIndex_.size(),
             [&](const MBPolylineOverlay* o, std::size_t to) { overlayIndex_[o] = to; });
    ++overlayVersion_;
    changed();
}

MBMapView::GridItem MBMapView::GridItem::of(const MBAnnotation* a, std::uint64_t order) {
    return {a, order, a->position(), a->iconId(), a->zLevel(), a->pivot().x, a->pivot().y,
            a->isCalloutShown() || a->hasLabelBox()};
}

std::vector<MBMapView::GridItem>& MBMapView::gridList(const MBAnnotation::Place& place) {
    return place.wide ? wide_ : grid_.find(place.cell)->second;
}

void MBMapView::placeInGrid(const MBAnnotation* a, MBAnnotation::Place& place) {
    place.wide = !(a->reachBound() <= kGridReach);
    auto& list = place.wide ? wide_ : grid_[place.cell = cellOf(a->position())];
    place.inCell = list.size();
    list.push_back(GridItem::of(a, place.order));
}

void MBMapView::takeFromGrid(const MBAnnotation::Place& place) {
    const auto cell = place.wide ? grid_.end() : grid_.find(place.cell);
    auto& list = place.wide ? wide_ : cell->second;
    // The last of the list takes the leaving one's place.
    const std::size_t at = place.inCell;
    list[at] = list.back();
    const_cast<MBAnnotation*>(list[at].marker)->placeOn(this)->inCell = at;
    list.pop_back();
    if (!place.wide && list.empty()) grid_.erase(cell);
}

void MBMapView::markerChanged(const MBAnnotation& annotation, MBAnnotation::Place& place, bool /*moved*/) {
    ++markerVersion_;
    // Its place in the grid follows its position and how far its texts reach;
    // most changes leave it in its cell, where what the layout reads of it is
    // brought up to date.
    const bool wide = !(annotation.reachBound() <= kGridReach);
    if (wide == place.wide && (wide || place.cell == cellOf(annotation.position()))) {
        gridList(place)[place.inCell] = GridItem::of(&annotation, place.order);
        return;
    }
    takeFromGrid(place);
    placeInGrid(&annotation, place);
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

MBMapView::Projection MBMapView::projection() const {
    const ui::Rect b = bounds();
    const double s = unitsPerPoint();
    const double h = heading_ * kPi / 180.0;
    // In doubles: the difference of two int32 values may not fit an int32.
    return {double(center_.x), double(center_.y), longitudeScale(center_), s, std::cos(h), std::sin(h),
            b.width() / 2, b.height() / 2};
}

ui::Point MBMapView::viewPointFromWorld(MapPoint p) const { return projection()(p); }

// ---- Layout

MBMapView::SightKey MBMapView::sightKey() const {
    const ui::Rect b = bounds();
    return {center_, zoom_, heading_, b.width(), b.height(), 0};
}

MBMapBounds MBMapView::worldNearView(double margin) const {
    const ui::Rect b = bounds();
    const ui::Rect r{-margin, -margin, b.width() + 2 * margin, b.height() + 2 * margin};
    const MapPoint first = worldPointFromView({r.x(), r.y()});
    MBMapBounds out{first, first};
    for (const ui::Point p : {ui::Point{r.maxX(), r.y()}, ui::Point{r.x(), r.maxY()}, ui::Point{r.maxX(), r.maxY()}}) {
        const MapPoint w = worldPointFromView(p);
        out.least = {std::min(out.least.x, w.x), std::min(out.least.y, w.y)};
        out.greatest = {std::max(out.greatest.x, w.x), std::max(out.greatest.y, w.y)};
    }
    return out;
}

std::vector<std::shared_ptr<MBAnnotation>> MBMapView::annotationsInDrawOrder() const {
    auto order = annotations();
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->zLevel() < b->zLevel(); });
    return order;
}

const std::vector<MBMarkerLayout>& MBMapView::markersInSight() const {
    layOutSight();
    return sight_;
}

const std::vector<const MBPolylineOverlay*>& MBMapView::overlaysInSight() const {
    findLinesInSight();
    return linesInSight_;
}

void MBMapView::findLinesInSight() const {
    SightKey key = sightKey();
    key.version = overlayVersion_;
    if (key == linesKey_) return;
    linesKey_ = key;
    linesInSight_.clear();
    // Lines are at most 200 points wide.
    const MBMapBounds near = worldNearView(kNearSight);
    for (const auto& o : overlaySlots_) {
        if (o && !o->points().empty() && o->bounds().overlaps(near)) linesInSight_.push_back(o.get());
    }
}

void MBMapView::layOutSight() const {
    SightKey key = sightKey();
    key.version = markerVersion_;
    if (key == markersKey_) return;
    markersKey_ = key;
    sight_.clear();
    sightIndex_.clear();

    // The markers whose icon, callout or label may come within kNearSight
    // of the view: those of the grid's cells near it and the wide ones. All
    // of them take part, so that what shows changes only as whole cells come
    // and go, not at every step of a drag.
    const ui::Rect b = bounds();
    const ui::Rect near{-kNearSight, -kNearSight, b.width() + 2 * kNearSight, b.height() + 2 * kNearSight};
    // The lists that take part, walked in place: in a city's worth of buses
    // they hold tens of thousands.
    std::vector<const std::vector<GridItem>*> found{&wide_};
    std::size_t count = wide_.size();
    const MBMapBounds world = worldNearView(kNearSight + kGridReach);
    const std::int64_t x0 = world.least.x >> kCellShift, x1 = world.greatest.x >> kCellShift;
    const std::int64_t y0 = world.least.y >> kCellShift, y1 = world.greatest.y >> kCellShift;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) <= std::int64_t(grid_.size())) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            for (std::int64_t x = x0; x <= x1; ++x) {
                if (auto cell = grid_.find(cellKey(x, y)); cell != grid_.end()) {
                    found.push_back(&cell->second);
                    count += cell->second.size();
                }
            }
        }
    } else {
        // Zoomed far out: fewer cells hold markers than lie in sight.
        for (const auto& [cell, list] : grid_) {
            const std::int64_t cx = cell >> 32, cy = std::int32_t(cell & 0xffffffffLL);
            if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) {
                found.push_back(&list);
                count += list.size();
            }
        }
    }

    // An icon drawn wholly under the same icon at the same place shows
    // nothing, and a tap there goes to the one above: unless its own callout
    // or label shows, it is left out. Buses that stand together cost one.
    // First the top of each place, then what is left, bottom to top: by
    // z-level, then in the order added. All of it read from the grid's items.
    struct Top {
        int z;
        std::uint64_t order;
        bool operator<(const Top& o) const { return z != o.z ? z < o.z : order < o.order; }
    };
    const auto spotOf = [](const GridItem& g) { return Spot{g.icon, g.at, g.pivotX, g.pivotY}; };
    std::unordered_map<Spot, Top, SpotHash> tops;
    for (const auto* list : found) {
        for (const GridItem& item : *list) {
            const Top at{item.z, item.order};
            const auto [top, fresh] = tops.try_emplace(spotOf(item), at);
            if (!fresh && top->second < at) top->second = at;
        }
    }
    struct Found {
        Top at;
        const MBAnnotation* marker;
    };
    std::vector<Found> order;
    order.reserve(std::min(count, tops.size() + 64));
    for (const auto* list : found) {
        for (const GridItem& item : *list) {
            const Top at{item.z, item.order};
            // A pivot that is not a number matches no place, not even its own.
            const auto top = tops.find(spotOf(item));
            const bool under = top != tops.end() && top->second.order != at.order;
            if (under && !item.showsOwn) continue;
            order.push_back({at, item.marker});
        }
    }
    std::sort(order.begin(), order.end(), [](const Found& l, const Found& r) { return l.at < r.at; });
    sight_.reserve(order.size());
    std::vector<std::uint64_t> raise;  // of each marker in sight_
    raise.reserve(order.size());
    for (const Found& f : order) {
        const MBAnnotation* a = f.marker;
        MBMarkerLayout m;
        m.icon = iconFrame(*a);
        m.callout = layoutCallout(*a);
        m.label = iconTextBox(*a);
        m.marker = markerSlots_[a->placeOn(this)->slot];
        raise.push_back(a->calloutRaise());
        sightIndex_.emplace(a, sight_.size());
        sight_.push_back(std::move(m));
    }

    // What the layout covers: the view and its margin, and every box of the
    // markers taking part.
    double left = near.x(), top = near.y(), right = near.maxX(), bottom = near.maxY();
    const auto cover = [&](const ui::Rect& r) {
        if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.maxX()) || !std::isfinite(r.maxY())) {
            return;
        }
        left = std::min(left, r.x());
        top = std::min(top, r.y());
        right = std::max(right, r.maxX());
        bottom = std::max(bottom, r.maxY());
    };
    for (const auto& m : sight_) {
        cover(m.icon);
        if (m.callout) cover(m.callout->box);
        if (m.label) cover(*m.label);
    }
    const ui::Rect area{left, top, right - left, bottom - top};

    // Callouts: from the last shown (ties: the one drawn on top) to the
    // first, each laid out unless it overlaps one laid out before it.
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < sight_.size(); ++i) {
        if (sight_[i].callout) shown.push_back(i);
    }
    std::sort(shown.begin(), shown.end(), [&](std::size_t l, std::size_t r) {
        if (raise[l] != raise[r]) return raise[l] > raise[r];
        return l > r;
    });
    ScreenGrid callouts(area);
    for (const std::size_t i : shown) {
        if (callouts.overlaps(sight_[i].callout->box)) {
            sight_[i].callout.reset();
        } else {
            callouts.add(sight_[i].callout->box, i);
        }
    }

    // Labels, from the top of the drawing down: a label keeps its place
    // unless one above it, a callout or another marker's icon is in the way.
    ScreenGrid icons(area), labels(area);
    bool anyLabel = false;
    for (std::size_t i = 0; i < sight_.size(); ++i) {
        icons.add(sight_[i].icon, i);
        anyLabel = anyLabel || sight_[i].label;
    }
    if (!anyLabel) return;
    for (std::size_t i = sight_.size(); i-- > 0;) {
        auto& label = sight_[i].label;
        if (!label) continue;
        if (callouts.overlaps(*label) || labels.overlaps(*label) || icons.overlaps(*label, i)) {
            label.reset();
        } else {
            labels.add(*label, i);
        }
    }
}

ui::Rect MBMapView::iconFrame(const MBAnnotation& annotation) const {
    const ui::Size size = mbIconSize(annotation.iconId());
    const ui::Point at = viewPointFromWorld(annotation.position());
    return {at.x - annotation.pivot().x * size.width, at.y - annotation.pivot().y * size.height, size.width,
            size.height};
}

std::optional<MBCalloutLayout> MBMapView::calloutLayout(const MBAnnotation& annotation) const {
    if (!annotation.placeOn(this)) return layoutCallout(annotation);  // not on this map: laid out alone
    layOutSight();
    const auto it = sightIndex_.find(&annotation);
    return it == sightIndex_.end() ? std::nullopt : sight_[it->second].callout;
}

std::optional<MBCalloutLayout> MBMapView::layoutCallout(const MBAnnotation& annotation) const {
    if (!annotation.isCalloutShown()) return std::nullopt;
    const MBCalloutStyle& style = annotation.calloutStyle();
    const ui::Size title = annotation.calloutTitleSize();
    const ui::Size subTitle = annotation.calloutSubTitleSize();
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
    const auto size = a.iconTextBoxSize();
    if (!size) return std::nullopt;
    const ui::Rect icon = iconFrame(a);
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const ui::Rect box{icon.maxX() - finite(a.iconTextAnchor().x) * size->width,
                       icon.midY() - finite(a.iconTextAnchor().y) * size->height, size->width, size->height};
    if (!std::isfinite(box.x()) || !std::isfinite(box.y())) return std::nullopt;
    return box;
}

std::vector<std::pair<std::shared_ptr<MBAnnotation>, ui::Rect>> MBMapView::iconTextLayout() const {
    std::vector<std::pair<std::shared_ptr<MBAnnotation>, ui::Rect>> placed;
    for (const auto& m : markersInSight()) {
        if (m.label) placed.emplace_back(m.marker, *m.label);
    }
    return placed;
}

std::optional<ui::Rect> MBMapView::iconTextFrame(const MBAnnotation& annotation) const {
    layOutSight();
    const auto it = sightIndex_.find(&annotation);
    return it == sightIndex_.end() ? std::nullopt : sight_[it->second].label;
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
    const auto& order = markersInSight();
    for (auto it = order.rbegin(); it != order.rend() && !hit; ++it) {
        if (it->callout && it->callout->box.contains(p)) {
            hit = it->marker;
            area = it->callout->leftButton.contains(p) ? MBClickArea::kCalloutLeftButton : MBClickArea::kCallout;
        }
    }
    for (auto it = order.rbegin(); it != order.rend() && !hit; ++it) {
        if (it->icon.contains(p)) {
            hit = it->marker;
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
