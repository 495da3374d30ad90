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

}  // namespace

lineMap::~lineMap() {
    if (stationsCall_) stationsCall_->invalidate();
}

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
    foundation::Thread::detach([weak] { drawingThread(weak); }, "lineMap.draw");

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

void lineMap::drawingThread(std::weak_ptr<lineMap> page) {
    // The page is only ever held on the main thread: this thread never keeps
    // it alive, and a page closed before its turn comes draws nothing.
    foundation::dispatchMainAndWait([page = std::move(page)] {
        if (auto self = page.lock(); self && !self->closed_) self->drawPlan();
    });
}

void lineMap::addLine(const std::string& text, bool busLeg) {
    std::vector<MapPoint> points;
    for (const auto piece : split(text, ";")) {
        // A piece that is no point adds nothing: the empty pieces of a walk,
        // the one after a closing ";" of a bus leg.
        if (auto p = pointOf(piece)) points.push_back(*p);
    }
    if (points.size() < 2) return;
    auto line = std::make_shared<mapkit::MBPolylineOverlay>(std::move(points), false);
    if (busLeg) line->setStrokeStyle(kBusLineStyle);
    line->setWidth(kLineWidth);
    mapView_->addOverlay(line);
    line->setColor(busLeg ? kBusLineColor : kWalkLineColor);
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
    stationMarkers_.clear();

    if (busArray_.isArray()) {
        for (const auto& record : busArray_.arrayItems()) addLine(record["vehicle"].stringValue(), true);
    }
    if (walkArray_.isArray()) {
        for (const auto& record : walkArray_.arrayItems()) addLine(record["walk"].stringValue(), false);
    }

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
    // Legs "(...)" joined by ":", each a list of "name;lon,lat;StationID"
    // tokens in double quotes joined by ",".
    const std::string text = huanChengArray_["station"].stringValue();
    const auto groups = split(text, ":(");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto tokens = split(groups[i], ",\"");
        for (std::size_t j = 0; j < tokens.size(); ++j) {
            const auto fields = split(tokens[j], ";");
            if (fields.size() < 3) continue;
            const std::string name = without(without(fields[0], '('), '"');
            const std::string id = stationIDOf(fields[2]);

            auto marker = std::make_shared<mapkit::MBAnnotation>(
                2, pointOf(fields[1]).value_or(MapPoint{}), stationIcon(i, groups.size(), j, tokens.size()), kPivot);
            mapView_->addAnnotation(marker);
            auto style = marker->calloutStyle();
            style.rightButtonIconId = mapkit::MBIcon::kDisclosure;
            style.anchor = kCalloutAnchor;
            marker->setCalloutStyle(style);
            marker->setTag(tagOf(without(fields[2], '"')));
            marker->setTitle(name);
            marker->setIconText(name, kLabelColor, {0, 0});
            marker->setIconTextSize(kLabelSize);
            mapView_->setWorldCenter(marker->position(), true);
            marker->showCallout(false);
            stationMarkers_.push_back({marker, id});
        }
    }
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
