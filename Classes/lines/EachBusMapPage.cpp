#include "lines/EachBusMapPage.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/TextUtil.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/LineRecords.h"
#include "lines/MapPositions.h"
#include "lines/MapZoomButton.h"
#include "net/ReplyReader.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

using foundation::Value;
using lines::idText;
using mapkit::MapPoint;

namespace {

constexpr const char* kBusTagPrefix = "19871126";
constexpr double kFirstLiveDelay = 2.0;
constexpr double kDefaultInterval = 30;

// A text's integer value as a 32-bit tag: leading digits, held at the ends
// of the 32-bit range as a text field's integer value is.
std::int32_t tagOf(const std::string& text) {
    const std::int64_t v = lines::intOf(Value(text));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const auto end = text.find(sep, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return parts;
}

const Value& entryAt(const Value::Array& list, std::size_t index) {
    static const Value none = Value::dictionary();
    return index < list.size() && list[index].isDictionary() ? list[index] : none;
}

MapPoint stationPoint(const Value& station) {
    const Value& pos = station["StationPostion"];
    return lines::mapPointOf(pos["Longitude"], pos["Latitude"]);
}

}  // namespace

std::uint32_t EachBusMapPage::conditionColor(std::int64_t condition) {
    if (condition == 2) return kSlow;
    if (condition == 3) return kCongested;
    return kFreeFlowing;
}

std::optional<std::int32_t> EachBusMapPage::busTag(std::size_t index) {
    const std::int64_t v = lines::intOf(Value(kBusTagPrefix + std::to_string(index)));
    if (index >= 100 || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

EachBusMapPage::~EachBusMapPage() {
    if (timer_) timer_->invalidate();
    if (geometryCall_) geometryCall_->invalidate();
    if (firstLiveCall_) firstLiveCall_->invalidate();
}

// ---- Life cycle

void EachBusMapPage::viewDidLoad() {
    ismax_ = 1;
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "");
    realTimeArray_.clear();
    rememberedTitle_ = title();
    buildScreen();
    infoArray_ = std::make_shared<const Value::Array>();
    drawnBrokenline_.reset();
    brokenlineArray_.clear();

    std::weak_ptr<EachBusMapPage> weak = sharedAs<EachBusMapPage>();
    geometryCall_ = foundation::dispatchMainAfter(0, [weak] {
        if (auto s = weak.lock()) s->getRequestAPI();
    });
    firstLiveCall_ = foundation::dispatchMainAfter(kFirstLiveDelay, [weak] {
        if (auto s = weak.lock()) s->refreshTick();
    });
}

void EachBusMapPage::buildScreen() {
    const double height = ui::Screen::main().bounds().height();
    auto self = sharedAs<EachBusMapPage>();
    mapView_ = std::make_shared<mapkit::MBMapView>(view()->bounds());
    mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mapView_->setDelegate(std::static_pointer_cast<mapkit::MBMapViewDelegate>(self));
    mapView_->setZoomLevel(10.0);
    view()->insertSubview(mapView_, 0);

    directionButton_ = std::make_shared<ui::Button>(ui::Rect{267, 27, 45, 44});
    directionButton_->setBackgroundImage(downUp_ == "下行" ? "xiaxing.png" : "shangxing.png");
    directionButton_->setBackgroundImage("shangxing_h.png", ui::StateHighlighted);
    directionButton_->setTag(kDirectionButtonTag);
    directionButton_->addTarget(self, &EachBusMapPage::rightBtnPressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(directionButton_);

    zoomIn_ = lines::addZoomButton(*view(), 267, height - 226, "zoom_in", self, &EachBusMapPage::ZoomIn);
    zoomOut_ = lines::addZoomButton(*view(), 267, height - 177, "zoom_out", self, &EachBusMapPage::ZoomOut);
}

void EachBusMapPage::viewWillAppear(bool) {
    // A paused timer fires at once: coming back shows the buses of now.
    if (timer_) timer_->setFireDate(foundation::distantPast());
}

void EachBusMapPage::viewWillDisappear(bool) {
    if (timer_) timer_->setFireDate(foundation::distantFuture());
}

void EachBusMapPage::viewDidClose() {
    closed_ = true;
    if (timer_) timer_->invalidate();
    if (geometryCall_) geometryCall_->invalidate();
    if (firstLiveCall_) firstLiveCall_->invalidate();
    geometry_.cancelAll();
    releaseLiveRequest();
    dropPendingBuses();
    if (mapView_) mapView_->setDelegate({});
}

void EachBusMapPage::releaseLiveRequest() {
    // Cancelled even when its transfer has ended: a reply still being read
    // belongs to the direction or tick before.
    live_.cancelAll();
    formRequest_.reset();
}

void EachBusMapPage::removeOverlay() {
    if (isViewLoaded()) ui::ProgressOverlay::hideIn(view());
}

// ---- Geometry

void EachBusMapPage::getRequestAPI() {
    if (closed_) return;
    ui::ProgressOverlay::showIn(view(), "请稍后...");
    // A RouteID the rider typed may hold "&", "#" or blanks.
    const std::string url =
        foundation::format("%@RouteID=%@", PublicMethod::getDiTuZheXianTu(), URLEncodedString(routeID_));
    foundation::logURL(url);
    auto request = net::HttpRequest::make(url);
    request->setTimeout(10);
    // Anything but a list brings no shape: the stretches are drawn straight.
    // The stretches' points of both directions are worked out where the
    // reply is read: a shape may hold hundreds of thousands of points.
    request->setRowMaker([up = upInfoDict_, down = dowmInfoDict_](std::optional<Value> reply) {
        GeometryRows rows;
        if (reply && reply->isArray()) rows.entries = std::move(reply->mutableArray());
        rows.stretches.push_back(stretchPoints(lines::stationList(*up), entryAt(rows.entries, 0)));
        rows.stretches.push_back(stretchPoints(lines::stationList(*down), entryAt(rows.entries, 1)));
        return rows;
    });
    std::weak_ptr<EachBusMapPage> weak = sharedAs<EachBusMapPage>();
    geometry_.track(request, weak, &EachBusMapPage::requestFinished, &EachBusMapPage::requestFailed);
    request->startAsynchronous();
}

void EachBusMapPage::requestFinished(net::HttpRequest& request) {
    if (closed_) return;
    auto rows = request.takeRows<GeometryRows>().value_or(GeometryRows{});
    auto& entries = rows.entries;
    if (brokenlineArray_.empty()) {
        brokenlineArray_ = std::move(entries);
        stretchPoints_ = std::move(rows.stretches);
    } else {
        brokenlineArray_.insert(brokenlineArray_.end(), std::make_move_iterator(entries.begin()),
                                std::make_move_iterator(entries.end()));
    }
    Revise(0);
    removeOverlay();
}

void EachBusMapPage::requestFailed(net::HttpRequest&) {
    if (closed_) return;
    removeOverlay();
}

std::shared_ptr<mapkit::MBAnnotation> EachBusMapPage::makeMarker(int zLevel, MapPoint pos, int icon) {
    auto m = std::make_shared<mapkit::MBAnnotation>(zLevel, pos, icon, ui::Point{0.5, 0.8});
    auto style = m->calloutStyle();
    style.anchor = {0.5, 0};
    m->setCalloutStyle(style);
    return m;
}

const Value& EachBusMapPage::updownBrokenline_dict() const {
    static const Value none = Value::dictionary();
    return drawnBrokenline_ ? entryAt(brokenlineArray_, *drawnBrokenline_) : none;
}

void EachBusMapPage::Revise(int) {
    if (closed_ || !mapView_) return;
    const bool down = downUp_ == "下行";
    if (down && dowmInfoDict_->empty()) {
        PublicMethod::setAlertInfo("环行路线暂无下行", *view());
        return;
    }
    const std::shared_ptr<const Value>& dir = down ? dowmInfoDict_ : upInfoDict_;
    infoArray_ = std::shared_ptr<const Value::Array>(dir, &lines::stationList(*dir));
    drawnBrokenline_ = down ? 1 : 0;
    setTitle(rememberedTitle_);

    for (const auto& a : mapView_->annotations()) mapView_->removeAnnotation(a);
    for (const auto& o : mapView_->overlays()) mapView_->removeOverlay(o);
    dropPendingBuses();
    busMarkers_.clear();
    forgetShownBuses();
    stationMarkers_.clear();
    stretches_.clear();
    stretchGroups_.clear();
    stretchGroupOf_.clear();

    const Value::Array& stations = *infoArray_;
    const std::size_t n = stations.size();
    if (n > 0) {
        auto start = makeMarker(1, stationPoint(stations.front()), mapkit::MBIcon::kStart);
        start->setTitle("起点");
        start->setIconText("", 0xFF000000u, {0, 0});
        start->setIconTextSize(5);
        mapView_->addAnnotation(start);
        auto end = makeMarker(2, stationPoint(stations.back()), mapkit::MBIcon::kEnd);
        end->setTitle("终点");
        end->setIconText("", 0xFF000000u, {0, 0});
        end->setIconTextSize(5);
        mapView_->addAnnotation(end);
    }

    // The stretches' points, worked out with the geometry reply; before it
    // came, each stretch is drawn straight.
    std::vector<std::vector<MapPoint>> straight;
    std::vector<std::vector<MapPoint>>* points = nullptr;
    if (*drawnBrokenline_ < stretchPoints_.size() && stretchPoints_[*drawnBrokenline_].size() + 1 == n) {
        points = &stretchPoints_[*drawnBrokenline_];
    } else {
        straight = stretchPoints(stations, updownBrokenline_dict());
        points = &straight;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Value& station = stations[i];
        const std::string name = idText(station["StationName"]);
        const std::string id = idText(station["StationID"]);
        auto marker = makeMarker(2, stationPoint(station), mapkit::MBIcon::kStation);
        marker->setTag(tagOf(id));
        marker->setTitle(name);
        marker->setIconText(name, kStationText, {0, 0});
        marker->setIconTextSize(5);
        auto style = marker->calloutStyle();
        style.rightButtonIconId = mapkit::MBIcon::kDisclosure;
        marker->setCalloutStyle(style);
        mapView_->addAnnotation(marker);
        stationMarkers_.push_back(marker);

        if (!selectTitle_.empty()) {
            if (name == selectTitle_) {
                mapView_->setWorldCenter(marker->position(), true);
                marker->showCallout(true);
            }
        } else {
            if (i == n / 2) mapView_->setWorldCenter(marker->position(), true);
            marker->showCallout(true);
        }

        if (i + 1 < n && i < points->size()) addStretch((*points)[i], id);
    }

    if (ismax_ == 1) {
        double interval = double(PublicMethod::getSetData("RefreshInterval").intValue());
        // A period that is not positive would spin the main loop.
        if (interval <= 0) interval = kDefaultInterval;
        timer_ = foundation::Timer::scheduled(interval, true, sharedAs<EachBusMapPage>(), &EachBusMapPage::timerFired);
    }
    ++ismax_;
    removeOverlay();
}

std::vector<std::vector<MapPoint>> EachBusMapPage::stretchPoints(const Value::Array& stations, const Value& entry) {
    std::vector<std::vector<MapPoint>> all;
    const Value& stretchValue = entry["StaLl"];
    const Value::Array empty;
    const Value::Array& stretches = stretchValue.isArray() ? stretchValue.arrayItems() : empty;
    auto endText = [](const Value& station) {
        const Value& pos = station["StationPostion"];
        return foundation::format("%@,%@", pos["Longitude"], pos["Latitude"]);
    };
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
        // Past the last stretch entry there is nothing to match: a station
        // without an identifier must not take the end of the list for its
        // entry, so its stretch is drawn straight and the cursor stays.
        std::string shape;
        if (j < stretches.size() && idText(stations[i]["StationID"]) == idText(stretches[j]["StationID"])) {
            shape = idText(stretches[j]["LineStr"]);
            ++j;
        }
        std::vector<std::string> pieces;
        pieces.push_back(endText(stations[i]));
        if (!shape.empty()) {
            for (auto& p : split(shape, ';')) pieces.push_back(std::move(p));
        }
        pieces.push_back(endText(stations[i + 1]));
        std::vector<MapPoint> points;
        for (const auto& piece : pieces) {
            if (piece.empty()) continue;
            // A point without its latitude is not a point.
            if (piece.find(',') == std::string::npos) continue;
            points.push_back(lines::mapPointOfText(piece));
        }
        all.push_back(std::move(points));
    }
    return all;
}

void EachBusMapPage::addStretch(std::vector<MapPoint> points, const std::string& stationID) {
    auto line = std::make_shared<mapkit::MBPolylineOverlay>(std::move(points), false);
    line->setStrokeStyle(6);
    line->setWidth(5.0f);
    line->setColor(kFreeFlowing);
    line->setTag(tagOf(stationID));
    mapView_->addOverlay(line);
    // Stretches that begin at one station share their condition.
    const auto group = stretchGroups_.try_emplace(line->tag(), stretchGroups_.size()).first->second;
    stretchGroupOf_.push_back(group);
    stretches_.push_back(std::move(line));
}

// ---- Live positions

void EachBusMapPage::refreshTick() { sendLiveRequest(false); }

void EachBusMapPage::timerFired(foundation::Timer&) { refreshTick(); }

void EachBusMapPage::sendLiveRequest(bool force) {
    if (closed_) return;
    // A tick waits for the reply before it; the direction button does not.
    if (!force && isFished_ == 1 && live_.waiting()) return;
    if (downUp_ == "下行") {
        segmentid_ = idText((*dowmInfoDict_)["SegmentID"]);
    } else {
        // Any direction but the down one is drawn as the up direction, and
        // its buses are asked for.
        segmentid_ = idText((*upInfoDict_)["SegmentID"]);
    }
    releaseLiveRequest();
    const std::string url = foundation::format("%@RouteID=%@&Segmentid=%@", PublicMethod::getLuMapRealTimequery(),
                                               URLEncodedString(routeID_), URLEncodedString(segmentid_));
    foundation::logURL(url);
    auto request = net::HttpRequest::make(url);
    request->setTimeout(5);
    // The buses' markers and the stretch conditions are made where the reply
    // is read, with the line's name as the page shows it now, and compared
    // there with the buses shown now.
    request->setRowMaker([line = title(), base = liveBase()](std::optional<Value> reply) {
        return liveRows(reply ? std::move(*reply) : Value(), line, base);
    });
    std::weak_ptr<EachBusMapPage> weak = sharedAs<EachBusMapPage>();
    // Only the newest request's reply shows: the one of a direction left, or
    // of a tick before, goes, read or not.
    live_.track(request, weak, &EachBusMapPage::requestFinished1, &EachBusMapPage::requestFailed1);
    formRequest_ = request;
    request->startAsynchronous();
}

EachBusMapPage::LiveRows EachBusMapPage::liveRows(Value reply, const std::string& line) {
    return liveRows(std::move(reply), line, LiveBase{});
}

EachBusMapPage::LiveRows EachBusMapPage::liveRows(Value reply, const std::string& line, const LiveBase& base) {
    LiveRows rows;
    Value& buses = reply.mutableDictionary()["BusPosList"];
    if (buses.isArray()) rows.buses = std::move(buses.mutableArray());
    rows.markers.reserve(rows.buses.size());
    rows.fresh.reserve(rows.buses.size());
    for (std::size_t i = 0; i < rows.buses.size(); ++i) {
        const Value& bus = rows.buses[i];
        const Value& pos = bus["BusPostion"];
        BusMarker model{lines::mapPointOf(pos["Longitude"], pos["Latitude"]),
                        foundation::format("开往:%@", idText(bus["NextStaInfo"])),
                        foundation::format("%@:%@", idText(bus["BusName"]), line)};
        // The marker too, as a new bus's is set: the page adds those of
        // buses it has no marker for yet.
        auto marker = makeMarker(2, model.at, mapkit::MBIcon::kBus);
        marker->setTag(busTag(i).value_or(0));
        marker->setTitle(model.title);
        marker->setSubTitle(model.subTitle);
        // What the map works out when it takes the marker, worked out here.
        marker->reachBound();
        rows.fresh.push_back(std::move(marker));
        rows.markers.push_back(std::move(model));
    }
    // Which of the buses shown now stand otherwise: the markers of the others
    // are left as they are. The base held here may be the last hold on it,
    // which then goes here, not on the main thread.
    if (auto shown = base.markers.lock(); shown && base.generation != 0) {
        rows.base = base.generation;
        const std::size_t kept = std::min(shown->size(), rows.markers.size());
        for (std::size_t i = 0; i < kept; ++i) {
            if (!((*shown)[i] == rows.markers[i])) rows.changed.push_back(std::uint32_t(i));
        }
    }
    // The last entry for a station decides: one condition per station tag,
    // each entry read once, without splitting strings.
    const Value& conditions = reply["StalineCon"];
    rows.hasConditions = conditions.isArray() && !conditions.empty();
    if (rows.hasConditions) {
        std::unordered_map<std::int32_t, std::size_t> seen;
        for (const auto& entry : conditions.arrayItems()) {
            std::string text = entry.stringValue();
            const auto comma = text.find(',');
            std::int64_t condition = 0;
            if (comma != std::string::npos) {
                const auto end = text.find(',', comma + 1);
                condition =
                    Value(std::string_view(text).substr(comma + 1, end == std::string::npos ? end : end - comma - 1))
                        .intValue();
                text.resize(comma);
            }
            const std::int32_t tag = tagOf(text);
            const auto [at, added] = seen.try_emplace(tag, rows.conditions.size());
            if (added) {
                rows.conditions.emplace_back(tag, condition);
            } else {
                rows.conditions[at->second].second = condition;
            }
        }
    }
    return rows;
}

void EachBusMapPage::requestFinished1(net::HttpRequest& request) {
    if (closed_ || !mapView_) return;
    takeLiveRows(request.takeRows<LiveRows>().value_or(LiveRows{}));
}

void EachBusMapPage::takeLiveRows(LiveRows rows) {
    if (closed_ || !mapView_) return;
    // The buses before are freed on a reader: a reply may list tens of thousands.
    if (!realTimeArray_.empty()) net::ReplyReader::shared().letGo(std::move(realTimeArray_));
    realTimeArray_ = std::move(rows.buses);
    dropPendingBuses();
    if (rows.hasConditions) recolourStretches(rows.conditions);
    placeBuses(rows);
    // What the map did not take of them goes on a reader.
    net::ReplyReader::shared().letGo(std::move(rows));
    removeOverlay();
    isFished_ = 1;
}

void EachBusMapPage::recolourStretches(const std::vector<std::pair<std::int32_t, std::int64_t>>& conditions) {
    if (stretches_.empty()) return;
    // The condition of a station colours every stretch that begins there.
    std::vector<std::optional<std::int64_t>> last(stretchGroups_.size());
    for (const auto& [tag, condition] : conditions) {
        const auto group = stretchGroups_.find(tag);
        if (group != stretchGroups_.end()) last[group->second] = condition;
    }
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        if (const auto& condition = last[stretchGroupOf_[i]]) stretches_[i]->setColor(conditionColor(*condition));
    }
}

void EachBusMapPage::forgetShownBuses() {
    busCallouts_.clear();
    ++shownGeneration_;
    // There may be tens of thousands: they are freed on a reader.
    if (shownBuses_) net::ReplyReader::shared().letGo(std::move(shownBuses_));
    shownBuses_.reset();
}

void EachBusMapPage::placeBuses(LiveRows& rows) {
    // The markers of the last reply are kept and moved to this reply's buses
    // in order: a refresh of as many buses as before adds and removes
    // nothing on the map. Each stands as the marker made for its bus with the
    // reply, a new marker, would: those whose bus stands as before, by the
    // comparison made with the reply, are so already; the others take on the
    // new marker's looks. Buses beyond them take the markers made with the
    // reply, added at once.
    auto& fresh = rows.fresh;
    const std::size_t count = std::min(rows.markers.size(), fresh.size());
    // A new marker shows no callout.
    for (auto* opened : busCallouts_) opened->showCallout(false);
    const bool compared = rows.base != 0 && rows.base == shownGeneration_;
    forgetShownBuses();
    shownBuses_ = std::make_shared<const std::vector<BusMarker>>(std::move(rows.markers));
    while (busMarkers_.size() > count) {
        mapView_->removeAnnotation(busMarkers_.back());
        busMarkers_.pop_back();
    }
    if (compared) {
        for (const std::uint32_t i : rows.changed) {
            if (i < busMarkers_.size()) busMarkers_[i]->exchangeLooks(*fresh[i]);
        }
    } else {
        for (std::size_t i = 0; i < busMarkers_.size(); ++i) busMarkers_[i]->exchangeLooks(*fresh[i]);
    }
    if (busMarkers_.size() == count) return;
    pendingBuses_ = std::move(fresh);
    pendingBuses_.resize(count);
    addBusBatch();
}

void EachBusMapPage::addBusBatch() {
    if (closed_ || !mapView_) return;
    const std::size_t from = busMarkers_.size();
    const std::size_t to = std::min(pendingBuses_.size(), from + kBusBatch);
    if (from >= to) return;
    std::vector<std::shared_ptr<mapkit::MBAnnotation>> batch(std::make_move_iterator(pendingBuses_.begin() + from),
                                                             std::make_move_iterator(pendingBuses_.begin() + to));
    mapView_->addAnnotations(batch);
    busMarkers_.insert(busMarkers_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    if (to == pendingBuses_.size()) {
        dropPendingBuses();
        return;
    }
    std::weak_ptr<EachBusMapPage> weak = sharedAs<EachBusMapPage>();
    foundation::dispatchMain([weak, batches = busBatches_] {
        auto s = weak.lock();
        if (s && s->busBatches_ == batches) s->addBusBatch();
    });
}

void EachBusMapPage::dropPendingBuses() {
    ++busBatches_;
    if (pendingBuses_.empty()) return;
    // The markers left over are freed on a reader: there may be tens of thousands.
    net::ReplyReader::shared().letGo(std::move(pendingBuses_));
    pendingBuses_.clear();
}

void EachBusMapPage::requestFailed1(net::HttpRequest&) {
    if (closed_) return;
    PublicMethod::setAlertInfo("网络连接不畅", *view());
    removeOverlay();
    isFished_ = 1;
}

// ---- Buttons and the map

void EachBusMapPage::rightBtnPressed(ui::Button&) {
    if (downUp_ == "上行") {
        // A line with one direction keeps its drawing, its button and its buses.
        if (dowmInfoDict_->empty()) {
            PublicMethod::setAlertInfo("环行路线暂无下行", *view());
            return;
        }
        downUp_ = "下行";
        directionButton_->setBackgroundImage("xiaxing.png");
    } else if (downUp_ == "下行") {
        directionButton_->setBackgroundImage("shangxing.png");
        downUp_ = "上行";
    }
    Revise(0);
    // The buses on screen belong to the old direction: ask anew at once, even
    // over a request in flight, so that none of them is drawn on the new one.
    sendLiveRequest(true);
}

void EachBusMapPage::ZoomIn(ui::Button&) { lines::zoomBy(mapView_.get(), 1.0); }

void EachBusMapPage::ZoomOut(ui::Button&) { lines::zoomBy(mapView_.get(), -1.0); }

void EachBusMapPage::onAnnotationClicked(mapkit::MBMapView&, mapkit::MBAnnotation& annotation, int area) {
    if (closed_) return;
    annotation.showCallout(true);
    // Only the buses' markers bear the bus icon here.
    if (annotation.iconId() == mapkit::MBIcon::kBus &&
        std::find(busCallouts_.begin(), busCallouts_.end(), &annotation) == busCallouts_.end()) {
        busCallouts_.push_back(&annotation);
    }
    if (area != mapkit::MBClickArea::kCallout) return;
    // Only a station's callout leads to a station board; the start, end and
    // bus markers name no station.
    const bool station = std::any_of(stationMarkers_.begin(), stationMarkers_.end(),
                                     [&](const auto& m) { return m.get() == &annotation; });
    if (!station) return;
    auto board = std::make_shared<EveryBusInZhanDianPage>();
    board->setTitle(annotation.title());
    board->setStationID(foundation::format("%d", annotation.tag()));
    if (auto nav = navigationController()) nav->pushViewController(board, true);
}

void EachBusMapPage::buttonPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}
