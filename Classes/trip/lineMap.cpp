#include "trip/lineMap.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

#include "foundation/Dispatch.h"
#include "foundation/DispatchSync.h"
#include "foundation/Format.h"
#include "foundation/TextUtil.h"
#include "foundation/Thread.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/LineRecords.h"
#include "lines/MapZoomButton.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodStore.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using foundation::Value;
using mapkit::MapPoint;

namespace {

constexpr const char* kStartEndKey = "beiginOverpoint";
constexpr ui::Point kPivot{0.5, 0.8};
constexpr ui::Point kCalloutAnchor{0.5, 0.0};
constexpr int kLabelSize = 5;

std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    for (;;) {
        const auto end = text.find(sep, at);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(at));
            return parts;
        }
        parts.push_back(text.substr(at, end - at));
        at = end + sep.size();
    }
}

std::string without(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch != c) out.push_back(ch);
    }
    return out;
}

// Decimal degrees as a 32-bit float, read from the text's leading number
// after blanks and line breaks; nothing when the text does not start with one.
std::optional<float> degreesOf(std::string_view text) {
    const std::string trimmed = foundation::trimWhitespaceAndNewlines(text);
    std::string_view t = trimmed;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    float out = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
    (void)end;
    if (ec != std::errc()) return std::nullopt;
    return out;
}

// A point text "longitude,latitude": nothing when it has no "," or either
// part is not a number.
std::optional<MapPoint> pointOf(std::string_view text) {
    const auto parts = split(text, ",");
    if (parts.size() < 2) return std::nullopt;
    const auto lon = degreesOf(parts[0]);
    const auto lat = degreesOf(parts[1]);
    if (!lon || !lat) return std::nullopt;
    // A float widened to double narrows back to the same float.
    return MapPoint::fromDegrees(*lon, *lat);
}

// The marker tag of a StationID: its leading digits, held at the ends of the
// 32-bit range as a text field's integer value is.
std::int32_t tagOf(const std::string& text) {
    const std::int64_t v = lines::intOf(Value(text));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The StationID itself: without the double quotes around the token and the
// ")" that closes the last token of each leg.
std::string stationIDOf(std::string_view field) {
    std::string id = foundation::trimWhitespaceAndNewlines(without(field, '"'));
    while (!id.empty() && id.back() == ')') id.pop_back();
    return foundation::trimWhitespaceAndNewlines(id);
}

int stationIcon(std::size_t group, std::size_t groups, std::size_t token, std::size_t tokens) {
    if (group == 0 && token == 0) return mapkit::MBIcon::kBoardingStop;
    if (token + 1 == tokens) {
        return group + 1 == groups ? mapkit::MBIcon::kAlightingStop : mapkit::MBIcon::kTransferStop;
    }
    return mapkit::MBIcon::kStation;
}

const Value& kindOr(const Value& v, const Value& empty) { return v.type() == empty.type() ? v : empty; }

}  // namespace

// The legs of one kind: their points in order, and where each leg after the
// first begins.
struct lineMap::Legs {
    std::vector<MapPoint> points;
    std::vector<std::size_t> starts;
};

struct lineMap::Prepared {
    Legs bus, walk;
    // The plan's "station" text, and its stations (views into it).
    std::string stationText;
    std::vector<PlanStation> stations;
};

namespace {

// The legs under key of the records (each "lon,lat" points joined by ";"),
// each leg of two points or more a piece of the line.
template <class Legs>
void readLegs(const Value& records, const char* key, Legs& legs) {
    if (!records.isArray()) return;
    auto& points = legs.points;
    for (const auto& record : records.arrayItems()) {
        const std::size_t start = points.size();
        const std::string text = record[key].stringValue();
        for (const auto piece : split(text, ";")) {
            // A piece that is no point adds nothing: the empty pieces of a
            // walk, the one after a closing ";" of a bus leg.
            if (auto p = pointOf(piece)) points.push_back(*p);
        }
        // A leg of fewer than two points draws nothing.
        if (points.size() - start < 2) {
            points.resize(start);
        } else if (start > 0) {
            legs.starts.push_back(start);
        }
    }
}

}  // namespace

lineMap::~lineMap() {
    if (stationsCall_) stationsCall_->invalidate();
    plans::letGo(lists_);
}

// ---- Inputs

void lineMap::setPlan(std::shared_ptr<const plans::PlanLists> lists, std::size_t k) {
    if (!lists) return;
    plans::letGo(lists_);
    lists_ = std::move(lists);
    plan_ = k;
}

const Value& lineMap::walkArray() const {
    static const Value empty = Value::array();
    return kindOr(plans::entry(lists_->walkArray, plan_), empty);
}

const Value& lineMap::busArray() const {
    static const Value empty = Value::array();
    return kindOr(plans::entry(lists_->linePointArray, plan_), empty);
}

const Value& lineMap::huanChengArray() const {
    static const Value empty = Value::dictionary();
    return kindOr(plans::entry(lists_->itemDict, plan_), empty);
}

void lineMap::setInput(int which, const Value& v) {
    auto own = std::make_shared<plans::PlanLists>();
    own->walkArray = {which == 0 ? v : walkArray()};
    own->linePointArray = {which == 1 ? v : busArray()};
    own->itemDict = {which == 2 ? v : huanChengArray()};
    lists_ = std::move(own);
    plan_ = 0;
}

void lineMap::setWalkArray(const Value& v) { setInput(0, v); }
void lineMap::setBusArray(const Value& v) { setInput(1, v); }
void lineMap::setHuanChengArray(const Value& v) { setInput(2, v); }

// ---- Life cycle

void lineMap::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "公交线路");

    auto self = sharedAs<lineMap>();
    mapView_ = std::make_shared<mapkit::MBMapView>(view()->bounds());
    mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mapView_->setDelegate(std::static_pointer_cast<mapkit::MBMapViewDelegate>(self));
    mapView_->setZoomLevel(10.0);
    view()->insertSubview(mapView_, 0);

    std::weak_ptr<lineMap> weak = self;
    foundation::Thread::detach([weak, lists = lists_, k = plan_] { drawingThread(weak, lists, k); }, "lineMap.draw");

    const double height = ui::Screen::main().bounds().height();
    zoomIn_ = lines::addZoomButton(*view(), 267, height - 207, "zoom_in", self, &lineMap::ZoomIn);
    zoomOut_ = lines::addZoomButton(*view(), 267, height - 158, "zoom_out", self, &lineMap::ZoomOut);
}

void lineMap::viewDidClose() {
    closed_ = true;
    if (stationsCall_) stationsCall_->invalidate();
    if (mapView_) mapView_->setDelegate({});
}

// ---- Drawing

void lineMap::drawingThread(std::weak_ptr<lineMap> page, std::shared_ptr<const plans::PlanLists> lists,
                            std::size_t k) {
    // The page is only ever held on the main thread: this thread never keeps
    // it alive, and a page closed before its turn comes draws nothing. What
    // it read is let go of here, unless the page took it.
    auto prepared = prepare(std::move(lists), k);
    foundation::dispatchMainAndWait([&prepared, page = std::move(page)] {
        if (auto self = page.lock(); self && !self->closed_) {
            self->prepared_ = std::move(prepared);
            self->drawPlan();
        }
    });
}

std::shared_ptr<const lineMap::Prepared> lineMap::prepare(std::shared_ptr<const plans::PlanLists> lists,
                                                          std::size_t k) {
    auto prepared = std::make_shared<Prepared>();
    readLegs(plans::entry(lists->linePointArray, k), "vehicle", prepared->bus);
    readLegs(plans::entry(lists->walkArray, k), "walk", prepared->walk);
    // Legs "(...)" joined by ":", each a list of "name;lon,lat;StationID"
    // tokens in double quotes joined by ",".
    prepared->stationText = plans::entry(lists->itemDict, k)["station"].stringValue();
    auto& stations = prepared->stations;
    const auto groups = split(prepared->stationText, ":(");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto tokens = split(groups[i], ",\"");
        for (std::size_t j = 0; j < tokens.size(); ++j) {
            const auto fields = split(tokens[j], ";");
            if (fields.size() < 3) continue;
            stations.push_back({fields[0], fields[2], pointOf(fields[1]).value_or(MapPoint{}),
                                stationIcon(i, groups.size(), j, tokens.size())});
        }
    }
    stations.shrink_to_fit();
    return prepared;
}

void lineMap::addLegs(const Legs& legs, bool busLegs) {
    // One line for all the legs of a kind, each leg a piece of its own, so
    // the map holds and draws one line however many legs the plan has.
    if (legs.points.empty()) return;
    auto line = std::make_shared<mapkit::MBPolylineOverlay>(legs.points, legs.starts, false);
    if (busLegs) line->setStrokeStyle(kBusLineStyle);
    line->setWidth(kLineWidth);
    mapView_->addOverlay(line);
    line->setColor(busLegs ? kBusLineColor : kWalkLineColor);
}

void lineMap::addEndMarker(int zLevel, int icon, const std::string& pointText, const std::string& title,
                           const std::string& name) {
    auto marker = std::make_shared<mapkit::MBAnnotation>(zLevel, pointOf(pointText).value_or(MapPoint{}), icon, kPivot);
    mapView_->addAnnotation(marker);
    auto style = marker->calloutStyle();
    style.anchor = kCalloutAnchor;
    marker->setCalloutStyle(style);
    marker->showCallout(false);
    marker->setTitle(title);
    marker->setIconText(name, kLabelColor, {0, 0});
    marker->setIconTextSize(kLabelSize);
}

void lineMap::drawPlan() {
    if (closed_ || !mapView_) return;
    for (const auto& a : mapView_->annotations()) mapView_->removeAnnotation(a);
    for (const auto& o : mapView_->overlays()) mapView_->removeOverlay(o);
    forgetStations();

    // Drawn before the drawing thread's turn (or again): read here.
    if (!prepared_) prepared_ = prepare(lists_, plan_);
    addLegs(prepared_->bus, true);
    addLegs(prepared_->walk, false);

    // [start point, end point, start name, end name]; anything shorter names
    // no trip to mark.
    const Value ends = PublicMethod::getObjectForKey(kStartEndKey);
    if (ends.isArray() && ends.count() >= 4) {
        addEndMarker(1, mapkit::MBIcon::kStart, lines::idText(ends[0]), "起点", lines::idText(ends[2]));
        addEndMarker(2, mapkit::MBIcon::kEnd, lines::idText(ends[1]), "终点", lines::idText(ends[3]));
    }

    std::weak_ptr<lineMap> weak = sharedAs<lineMap>();
    if (stationsCall_) stationsCall_->invalidate();
    stationsCall_ = foundation::dispatchMainAfter(0, [weak] {
        if (auto s = weak.lock()) s->HuanChengRevisePoint();
    });
}

void lineMap::HuanChengRevisePoint() {
    if (closed_ || !mapView_) return;
    for (const auto& s : stationMarkers_) mapView_->removeAnnotation(s.marker);
    forgetStations();
    // Read once, by the drawing thread; the markers are made for the
    // stations near what the map shows.
    if (!prepared_ || prepared_->stations.empty()) return;
    stations_ = std::shared_ptr<const std::vector<PlanStation>>(prepared_, &prepared_->stations);
    // The map ends centred on the last station, as if it had been centred
    // on each station in turn.
    sight_ = {};
    mapView_->setWorldCenter(stations_->back().point, true);
    showStationsInSight();
}

void lineMap::forgetStations() {
    stationMarkers_.clear();
    markerStations_.clear();
    shownCallouts_.clear();
    stations_.reset();
}

std::shared_ptr<mapkit::MBAnnotation> lineMap::makeStationMarker(const PlanStation& station) const {
    const std::string name = without(without(station.nameField, '('), '"');
    auto marker = std::make_shared<mapkit::MBAnnotation>(2, station.point, station.icon, kPivot);
    auto style = marker->calloutStyle();
    style.rightButtonIconId = mapkit::MBIcon::kDisclosure;
    style.anchor = kCalloutAnchor;
    marker->setCalloutStyle(style);
    marker->setTag(tagOf(without(station.idField, '"')));
    marker->setTitle(name);
    marker->setIconText(name, kLabelColor, {0, 0});
    marker->setIconTextSize(kLabelSize);
    marker->showCallout(false);
    return marker;
}

void lineMap::onRegionChanged(mapkit::MBMapView&) { showStationsInSight(); }

void lineMap::showStationsInSight() {
    if (closed_ || !mapView_ || !stations_ || stations_->empty()) return;
    const auto& stations = *stations_;
    const ui::Rect b = mapView_->bounds();
    const Sight now{mapView_->worldCenter(), mapView_->zoomLevel(), mapView_->heading(), b.size};
    if (now == sight_) return;
    sight_ = now;

    // The world within a screen of what is shown on every side (the box
    // around it, should the map be turned).
    const double w = b.width(), h = b.height();
    std::int32_t minX = std::numeric_limits<std::int32_t>::max(), maxX = std::numeric_limits<std::int32_t>::min();
    std::int32_t minY = minX, maxY = maxX;
    for (const ui::Point corner : {ui::Point{-w, -h}, ui::Point{2 * w, -h}, ui::Point{-w, 2 * h}, ui::Point{2 * w, 2 * h}}) {
        const MapPoint p = mapView_->worldPointFromView(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const MapPoint p = stations[i].point;
        // A plan of no more stations than the map may hold has them all on it.
        if (stations.size() <= kMostStationMarkers || (p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY)) {
            near.push_back(i);
        }
    }
    if (near.size() > kMostStationMarkers) {
        // Zoomed far out over a plan of thousands: those nearest the centre.
        const ui::Point middle{w / 2, h / 2};
        const auto distance = [&](std::size_t i) {
            const ui::Point p = mapView_->viewPointFromWorld(stations[i].point);
            return (p.x - middle.x) * (p.x - middle.x) + (p.y - middle.y) * (p.y - middle.y);
        };
        std::vector<std::pair<double, std::size_t>> byDistance;
        byDistance.reserve(near.size());
        for (const std::size_t i : near) byDistance.emplace_back(distance(i), i);
        std::nth_element(byDistance.begin(), byDistance.begin() + std::ptrdiff_t(kMostStationMarkers),
                         byDistance.end());
        byDistance.resize(kMostStationMarkers);
        near.clear();
        for (const auto& [d, i] : byDistance) near.push_back(i);
        std::sort(near.begin(), near.end());
    }
    if (near == markerStations_) return;

    // The markers again in the plan's order; those that stay keep their
    // callouts, and a station whose callout showed shows it again when its
    // marker comes back.
    std::vector<StationMarker> markers;
    markers.reserve(near.size());
    std::size_t old = 0;
    for (const std::size_t i : near) {
        for (; old < markerStations_.size() && markerStations_[old] < i; ++old) {
            if (stationMarkers_[old].marker->isCalloutShown()) shownCallouts_.push_back(markerStations_[old]);
        }
        if (old < markerStations_.size() && markerStations_[old] == i) {
            markers.push_back(stationMarkers_[old++]);
            continue;
        }
        auto marker = makeStationMarker(stations[i]);
        if (const auto shown = std::find(shownCallouts_.begin(), shownCallouts_.end(), i);
            shown != shownCallouts_.end()) {
            shownCallouts_.erase(shown);
            marker->showCallout(true);
        }
        markers.push_back({marker, stationIDOf(stations[i].idField)});
    }
    for (; old < markerStations_.size(); ++old) {
        if (stationMarkers_[old].marker->isCalloutShown()) shownCallouts_.push_back(markerStations_[old]);
    }
    for (const auto& m : stationMarkers_) mapView_->removeAnnotation(m.marker);
    for (const auto& m : markers) mapView_->addAnnotation(m.marker);
    stationMarkers_ = std::move(markers);
    markerStations_ = std::move(near);
}

// ---- Buttons and the map

void lineMap::ZoomIn(ui::Button&) { lines::zoomBy(mapView_.get(), 1.0); }

void lineMap::ZoomOut(ui::Button&) { lines::zoomBy(mapView_.get(), -1.0); }

void lineMap::onAnnotationClicked(mapkit::MBMapView&, mapkit::MBAnnotation& annotation, int area) {
    if (closed_) return;
    annotation.showCallout(true);
    if (area != mapkit::MBClickArea::kCallout) return;
    // Only a station names a board; the start and end markers' callouts,
    // which the kit reports the same way, lead nowhere.
    const auto it = std::find_if(stationMarkers_.begin(), stationMarkers_.end(),
                                 [&](const StationMarker& s) { return s.marker.get() == &annotation; });
    if (it == stationMarkers_.end()) return;
    auto board = std::make_shared<EveryBusInZhanDianPage>();
    board->setTitle(annotation.title());
    board->setStationID(it->stationID);
    if (auto nav = navigationController()) nav->pushViewController(board, true);
}

void lineMap::buttonPressed() { goBack(); }
