#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "foundation/Clock.h"
#include "lines/EachBusMapPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/LineRecords.h"
#include "shell/PublicMethodStore.h"
#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "support/app/MapGestures.h"
#include "support/app/Toasts.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

using foundation::Value;
using mapkit::MapPoint;

namespace {

// Line 7: four stations up (one StationID with leading zeros, positions as
// texts and as numbers), three down.
const char* kUp = R"({"SegmentID":11,"SegmentName":"火车站","StationList":[
 {"StationID":"101","StationName":"人民广场","StationPostion":{"Longitude":"120.500044","Latitude":"31.2000095"}},
 {"StationID":"102","StationName":"市政府","StationPostion":{"Longitude":120.51,"Latitude":31.21}},
 {"StationID":"00123","StationName":"体育馆","StationPostion":{"Longitude":"120.52","Latitude":"31.22"}},
 {"StationID":"104","StationName":"火车站","StationPostion":{"Longitude":"120.53","Latitude":"31.23"}}]})";
// Here SegmentID is a string, where the up direction has a number; the live request still gets
// Segmentid=12.
const char* kDown = R"({"SegmentID":"12","SegmentName":"人民广场","StationList":[
 {"StationID":"104","StationName":"火车站","StationPostion":{"Longitude":"120.53","Latitude":"31.23"}},
 {"StationID":"105","StationName":"博物馆","StationPostion":{"Longitude":"120.54","Latitude":"31.24"}},
 {"StationID":"101","StationName":"人民广场","StationPostion":{"Longitude":"120.500044","Latitude":"31.2000095"}}]})";
// Up: the first stretch shaped (its text ends in ";"), the second has no
// entry, the third's entry ("00123") follows. Down: the first stretch shaped.
const char* kGeometry = R"([
 {"SegmentID":11,"StaLl":[{"StationID":"101","LineStr":"120.505,31.2;120.51,31.205;"},
                          {"StationID":"00123","LineStr":"120.525,31.225"}]},
 {"SegmentID":12,"StaLl":[{"StationID":104,"LineStr":"120.535,31.235"}]}])";

constexpr const char* kShape = "/BusService/Require_RouteLine/";
constexpr const char* kLive = "/BusService/QueryDetail_ByRouteID/";

// Returns the text after the first "key=" up to the next '&', or to the end when there is none,
// because npos minus start takes the rest. An absent key gives an empty string.
std::string queryValue(const std::string& target, const std::string& key) {
    const auto at = target.find(key + "=");
    if (at == std::string::npos) return {};
    const auto start = at + key.size() + 1;
    return target.substr(start, target.find('&', start) - start);
}

// Builds n buses, all at one spot near the first station, named 柯A-i and heading for 市政府.
// Longitude is a number and latitude a string, so the page must accept both. conditions becomes
// StalineCon.
std::string busesReply(int n, const std::string& conditions = "[]") {
    std::string list;
    for (int i = 0; i < n; ++i) {
        if (i) list += ",";
        list += R"({"BusPostion":{"Longitude":120.500066,"Latitude":"31.2000095"},"BusName":"柯A-)" +
                std::to_string(i) + R"(","NextStaInfo":"市政府"})";
    }
    return R"({"BusPosList":[)" + list + R"(],"StalineCon":)" + conditions + "}";
}

class LineMapTest : public testsupport::AppTest {
protected:
    std::mutex mutex_;
    // A Segmentid with no entry gets "{}" as its reply.
    std::map<std::string, std::string> live_;  // by Segmentid
    std::string geometry_ = kGeometry;
    testsupport::AppHarness harness{env};

    void SetUp() override {
        harness.server().handle(kShape, [this](const testsupport::ReceivedRequest&) {
            std::lock_guard lock(mutex_);
            return testsupport::Reply{200, geometry_, "application/json", {}};
        });
        harness.server().handle(kLive, [this](const testsupport::ReceivedRequest& r) {
            std::lock_guard lock(mutex_);
            auto it = live_.find(queryValue(r.target, "Segmentid"));
            return testsupport::Reply{200, it == live_.end() ? std::string("{}") : it->second, "application/json", {}};
        });
        harness.launchToHome();
    }

    void setLive(const std::string& segment, const std::string& body) {
        std::lock_guard lock(mutex_);
        live_[segment] = body;
    }

    // Pushes the page and waits only for the transition, so the replies it asks for may still be
    // pending. A null down gives an empty dictionary, that is, a line with one direction.
    std::shared_ptr<EachBusMapPage> open(const char* down = kDown, const std::string& downUp = "上行") {
        auto page = std::make_shared<EachBusMapPage>();
        page->setTitle("7路");
        page->setRouteID("7");
        page->setUpInfoDict(lines::parseReply(kUp));
        page->setDowmInfoDict(down ? lines::parseReply(down) : Value::dictionary());
        page->setDownUp(downUp);
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    // Keeps only targets that start with the live path; rfind at position 0 tests for a prefix.
    std::vector<std::string> liveTargets() {
        std::vector<std::string> out;
        for (const auto& t : harness.server().targets()) {
            if (t.rfind(kLive, 0) == 0) out.push_back(t);
        }
        return out;
    }
    // The most recent toast, or an empty string when none is showing.
    std::string lastToast() {
        const auto all = toasts();
        return all.empty() ? std::string() : all.back();
    }
    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<mapkit::MBAnnotation>>& markers) {
        std::vector<std::string> out;
        for (const auto& m : markers) out.push_back(m->title());
        return out;
    }
    static std::vector<std::uint32_t> colours(const mapkit::MBMapView& map) {
        std::vector<std::uint32_t> out;
        for (const auto& o : map.overlays()) out.push_back(o->color());
        return out;
    }
};

TEST_F(LineMapTest, DrawsTheShownDirectionFromTheStationsAndTheShape) {
    auto page = open();
    auto map = page->mapView();
    ASSERT_TRUE(map);
    // At this point the last request is the geometry request for RouteID=7.
    EXPECT_EQ(harness.server().targets().back(), "/BusService/Require_RouteLine/?RouteID=7");
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(page->title(), "7路");
    EXPECT_EQ(map->zoomLevel(), 10.0);

    // Start, end, then the stations in travel order.
    const auto markers = map->annotations();
    // Six markers: start, end and the four up stations.
    ASSERT_EQ(markers.size(), 6u);
    EXPECT_EQ(titles(markers), (std::vector<std::string>{"起点", "终点", "人民广场", "市政府", "体育馆", "火车站"}));
    EXPECT_EQ(markers[0]->iconId(), 2001);
    EXPECT_EQ(markers[0]->zLevel(), 1);
    EXPECT_EQ(markers[0]->position(), (MapPoint{12050005, 3120001}));  // float32, not double: 12050004, 3120000
    EXPECT_FALSE(markers[0]->isCalloutShown());
    EXPECT_EQ(markers[1]->iconId(), 2002);
    EXPECT_EQ(markers[1]->position(), (MapPoint{12053000, 3123000}));
    // Every station marker must share these icon, text and callout settings.
    const auto& stations = page->stationMarkers();
    ASSERT_EQ(stations.size(), 4u);
    EXPECT_EQ(stations[1]->position(), (MapPoint{12051000, 3121000}));  // numbers in the reply
    std::vector<std::int32_t> tags;
    for (const auto& s : stations) {
        tags.push_back(s->tag());
        EXPECT_EQ(s->iconId(), 1003);
        EXPECT_EQ(s->zLevel(), 2);
        EXPECT_EQ(s->pivot(), (ui::Point{0.5, 0.8}));
        EXPECT_EQ(s->iconText(), s->title());
        EXPECT_EQ(s->iconTextColor(), 0xfff74710u);
        EXPECT_EQ(s->calloutStyle().rightButtonIconId, 102);
        EXPECT_EQ(s->calloutStyle().anchor, (ui::Point{0.5, 0}));
        EXPECT_TRUE(s->isCalloutShown());  // without a chosen station, every callout
    }
    // Tags are the StationIDs read as numbers, so 00123 becomes 123.
    EXPECT_EQ(tags, (std::vector<std::int32_t>{101, 102, 123, 104}));
    EXPECT_EQ(map->worldCenter(), stations[2]->position());  // station 4 / 2
    EXPECT_TRUE(map->lastCenterAnimated());

    // One polyline per stretch: shaped, straight (no entry for 102), shaped
    // again from the entry the cursor still holds.
    const auto lines = map->overlays();
    ASSERT_EQ(lines.size(), 3u);
    // The first stretch runs from station 101 through the two LineStr points to station 102. The
    // trailing ";" adds no point.
    EXPECT_EQ(lines[0]->points(), (std::vector<MapPoint>{{12050005, 3120001},
                                                         {12050500, 3120000},
                                                         {12051000, 3120500},
                                                         {12051000, 3121000}}));
    // Stretch 2 is straight, running only from 102 to 00123.
    EXPECT_EQ(lines[1]->points(), (std::vector<MapPoint>{{12051000, 3121000}, {12052000, 3122000}}));
    // The third stretch, from 00123 to 104, gets its one shape point and takes tag 123 from that
    // entry.
    EXPECT_EQ(lines[2]->points().size(), 3u);
    EXPECT_EQ(lines[2]->tag(), 123);
    for (const auto& l : lines) {
        EXPECT_EQ(l->strokeStyle(), 6);
        EXPECT_EQ(l->width(), 5.0f);
        EXPECT_EQ(l->color(), EachBusMapPage::kFreeFlowing);
        EXPECT_FALSE(l->isClosed());
    }

    // The down direction.
    ASSERT_TRUE(testsupport::tap(page->directionButton()));
    EXPECT_EQ(page->downUp(), "下行");
    EXPECT_EQ(page->directionButton()->currentBackgroundImageName(), "xiaxing.png");
    EXPECT_EQ(titles(map->annotations()), (std::vector<std::string>{"起点", "终点", "火车站", "博物馆", "人民广场"}));
    ASSERT_EQ(map->overlays().size(), 2u);
    EXPECT_EQ(map->overlays()[0]->points().size(), 3u);  // shaped: numeric StationID 104
    EXPECT_EQ(map->overlays()[1]->points().size(), 2u);
    // Three down stations, so the centre is station 3 / 2 = 1.
    EXPECT_EQ(map->worldCenter(), page->stationMarkers()[1]->position());
    env.advance(0.5);
    // After 0.5 s the live request asks for the down direction with Segmentid 12.
    EXPECT_EQ(liveTargets().back(), "/BusService/QueryDetail_ByRouteID/?RouteID=7&Segmentid=12");

    // And back.
    ASSERT_TRUE(testsupport::tap(page->directionButton()));
    EXPECT_EQ(page->downUp(), "上行");
    EXPECT_EQ(page->directionButton()->currentBackgroundImageName(), "shangxing.png");
    EXPECT_EQ(map->annotations().size(), 6u);
}

// setSelectTitle picks a station by name before the push. Only that station then shows its
// callout, and the map is centred on it.
TEST_F(LineMapTest, AChosenStationIsTheOnlyCalloutAndTheCentre) {
    auto page = std::make_shared<EachBusMapPage>();
    page->setTitle("7路");
    page->setRouteID("7");
    page->setUpInfoDict(lines::parseReply(kUp));
    page->setDowmInfoDict(lines::parseReply(kDown));
    page->setDownUp("上行");
    page->setSelectTitle("市政府");
    harness.stack()->pushViewController(page, true);
    env.advance(1);
    int shown = 0;
    for (const auto& s : page->stationMarkers()) shown += s->isCalloutShown();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(page->stationMarkers()[1]->isCalloutShown());
    EXPECT_EQ(page->mapView()->worldCenter(), page->stationMarkers()[1]->position());
}

TEST_F(LineMapTest, LiveRepliesRecolourStretchesAndReplaceTheBuses) {
    // Each condition is "StationID,level". 101 gets 2, 00123 gets 3, 999 matches no stretch, and
    // 102 gets 3 and then 1.
    setLive("11", busesReply(2, R"(["101,2","00123,3","999,3","102,3","102,1"])"));
    auto page = open();
    auto map = page->mapView();
    // No live request is sent at open; one has gone by 2 s.
    EXPECT_TRUE(liveTargets().empty());
    env.advance(2);
    ASSERT_EQ(liveTargets().size(), 1u);
    EXPECT_EQ(liveTargets()[0], "/BusService/QueryDetail_ByRouteID/?RouteID=7&Segmentid=11");
    EXPECT_EQ(page->isFished(), 1u);
    // 101 orange; 102 red then green (the later entry wins); 123 red.
    EXPECT_EQ(colours(*map), (std::vector<std::uint32_t>{EachBusMapPage::kSlow, EachBusMapPage::kFreeFlowing,
                                                         EachBusMapPage::kCongested}));
    ASSERT_EQ(page->busMarkers().size(), 2u);
    const auto& bus = page->busMarkers()[1];
    // The bus at index 1 gets tag 198711261.
    EXPECT_EQ(bus->tag(), 198711261);
    EXPECT_EQ(bus->iconId(), 1004);
    EXPECT_EQ(bus->title(), "开往:市政府");
    EXPECT_EQ(bus->subTitle(), "柯A-1:7路");
    EXPECT_EQ(bus->position(), (MapPoint{12050007, 3120001}));
    EXPECT_FALSE(bus->isCalloutShown());
    // Six line markers plus two buses.
    EXPECT_EQ(map->annotations().size(), 8u);

    // Each tick of the rider's period replaces the buses; an empty condition
    // list keeps every colour.
    setLive("11", busesReply(1));
    // Within 30 s a tick sends again. The one bus replaces the two, and the empty condition list
    // leaves stretch 101 orange.
    env.advance(30);
    ASSERT_EQ(liveTargets().size(), 2u);
    ASSERT_EQ(page->busMarkers().size(), 1u);
    EXPECT_EQ(page->busMarkers()[0]->tag(), 198711260);
    EXPECT_EQ(map->annotations().size(), 7u);
    EXPECT_EQ(colours(*map)[0], EachBusMapPage::kSlow);

    // An unparsable reply: no buses, no change of colour.
    setLive("11", "not json");
    env.advance(30);
    EXPECT_TRUE(page->busMarkers().empty());
    EXPECT_TRUE(page->realTimeArray().empty());
    // An unparsable reply clears the buses and realTimeArray but keeps the stretch colours.
    EXPECT_EQ(map->annotations().size(), 6u);
    EXPECT_EQ(colours(*map)[2], EachBusMapPage::kCongested);
}

TEST_F(LineMapTest, BusTagsAndMoreThanAHundredBuses) {
    // The expected tags append index i's decimal digits to one prefix, so 9 and 10 give tags of
    // different length. Index 100 and above gets no tag.
    EXPECT_EQ(EachBusMapPage::busTag(0), 198711260);
    EXPECT_EQ(EachBusMapPage::busTag(9), 198711269);
    EXPECT_EQ(EachBusMapPage::busTag(10), 1987112610);
    EXPECT_EQ(EachBusMapPage::busTag(99), 1987112699);
    EXPECT_EQ(EachBusMapPage::busTag(100), std::nullopt);

    // All 120 buses still get markers, although only indices below 100 have tags.
    setLive("11", busesReply(120));
    auto page = open();
    env.advance(2);
    EXPECT_EQ(page->busMarkers().size(), 120u);
    setLive("11", busesReply(0));
    env.advance(30);
    EXPECT_TRUE(page->busMarkers().empty());
    EXPECT_EQ(page->mapView()->annotations().size(), 6u);
}

// With the live path held, the first tick sends and the second finds the request in flight, so it
// sends nothing.
TEST_F(LineMapTest, ATickWhileARequestIsInFlightSendsNothing) {
    setLive("11", busesReply(1));
    auto page = open();
    env.advance(2);
    ASSERT_EQ(liveTargets().size(), 1u);
    harness.server().hold(kLive);
    page->refreshTick();
    env.advance(0.5);
    ASSERT_EQ(liveTargets().size(), 2u);
    page->refreshTick();
    env.advance(0.5);
    EXPECT_EQ(liveTargets().size(), 2u);
    // It times out: the toast; the buses stay.
    env.advance(4.1);
    EXPECT_EQ(lastToast(), "网络连接不畅");
    EXPECT_EQ(page->busMarkers().size(), 1u);
    harness.server().release(kLive);
    env.advance(30);
    EXPECT_EQ(liveTargets().size(), 3u);
}

// The switch clears the buses at once and asks for Segmentid 12. When the server releases both
// held requests, only the down reply's one bus appears, and the page's Segmentid is "12".
TEST_F(LineMapTest, ADirectionSwitchCancelsTheRequestInFlightAndAsksAnew) {
    setLive("11", busesReply(3));
    setLive("12", busesReply(1));
    auto page = open();
    env.advance(2);
    ASSERT_EQ(page->busMarkers().size(), 3u);
    harness.server().hold(kLive);
    env.advance(30);  // a tick for the up direction, held
    ASSERT_EQ(liveTargets().size(), 2u);
    page->rightBtnPressed(*page->directionButton());
    EXPECT_TRUE(page->busMarkers().empty());  // the old direction's buses go at once
    env.advance(0.5);
    ASSERT_EQ(liveTargets().size(), 3u);
    EXPECT_EQ(liveTargets().back(), "/BusService/QueryDetail_ByRouteID/?RouteID=7&Segmentid=12");
    harness.server().release(kLive);
    env.advance(0.5);
    ASSERT_EQ(page->busMarkers().size(), 1u);  // the down direction's, never the up one's
    EXPECT_EQ(page->Segmentid(), "12");
}

// With no down stations the switch only raises a toast and keeps the up state and markers. Later
// ticks still ask for Segmentid 11.
TEST_F(LineMapTest, ALineWithOneDirectionRefusesTheDownDirection) {
    auto page = open(nullptr);
    env.advance(2);
    ASSERT_EQ(liveTargets().size(), 1u);
    page->rightBtnPressed(*page->directionButton());
    EXPECT_EQ(lastToast(), "环行路线暂无下行");
    EXPECT_EQ(page->downUp(), "上行");
    EXPECT_EQ(page->directionButton()->currentBackgroundImageName(), "shangxing.png");
    EXPECT_EQ(page->mapView()->annotations().size(), 6u);
    env.advance(30);
    EXPECT_EQ(liveTargets().back(), "/BusService/QueryDetail_ByRouteID/?RouteID=7&Segmentid=11");
}

TEST_F(LineMapTest, PausedOffScreenAndRefreshedOnReturn) {
    // RefreshInterval 10 is stored before the page opens, so ticks come every 10 s.
    PublicMethod::setSetData("RefreshInterval", 10);
    setLive("11", busesReply(1));
    auto page = open();
    env.advance(2);
    // After the first request at 2 s, ten more seconds bring the second.
    env.advance(10);
    ASSERT_EQ(liveTargets().size(), 2u);
    ASSERT_TRUE(page->timer());
    // The callout of a station opens its board.
    page->mapView()->simulateAnnotationClick(*page->stationMarkers()[2], mapkit::MBClickArea::kCallout);
    env.advance(1);
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->title(), "体育馆");
    // The board gets "123", the numeric form of the tag, not "00123".
    EXPECT_EQ(board->stationID(), "123");
    // While the board covers the page, 120 s send nothing. The return sends at once, and the ticks
    // resume 10 s later.
    env.advance(120);
    EXPECT_EQ(liveTargets().size(), 2u);
    harness.stack()->popViewController(true);
    env.advance(ui::ViewController::kTransitionSeconds);
    EXPECT_EQ(liveTargets().size(), 3u);
    env.advance(10);
    EXPECT_EQ(liveTargets().size(), 4u);

    // A bus callout or a click on an icon opens nothing.
    page->mapView()->simulateAnnotationClick(*page->busMarkers()[0], mapkit::MBClickArea::kCallout);
    page->mapView()->simulateAnnotationClick(*page->stationMarkers()[0], mapkit::MBClickArea::kIcon);
    env.advance(1);
    EXPECT_EQ(harness.top(), page);

    // Closing stops the timer for good.
    auto timer = page->timer();
    // After a pop without animation, the timer held in the test must be invalid and no further
    // requests may go.
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_FALSE(timer->isValid());
    env.advance(60);
    EXPECT_EQ(liveTargets().size(), 4u);
}

TEST_F(LineMapTest, AFailedGeometryRequestDrawsNothingAndStartsNoTimer) {
    // With the shape held the overlay stays up. After 10 s it is gone, with no timer, no stations
    // and no toast, though the one live request of loading ran. The release at the end frees the
    // held request.
    harness.server().hold(kShape);
    setLive("11", busesReply(2));
    auto page = open();
    EXPECT_TRUE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    env.advance(10);
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_FALSE(page->timer());
    EXPECT_TRUE(page->stationMarkers().empty());
    EXPECT_TRUE(toasts().empty());
    // The one live request of loading ran.
    EXPECT_EQ(liveTargets().size(), 1u);
    EXPECT_EQ(page->busMarkers().size(), 2u);
    env.advance(60);
    EXPECT_EQ(liveTargets().size(), 1u);
    harness.server().release(kShape);
}

TEST_F(LineMapTest, ShortOrMissingGeometryAndEmptyDirectionsReadNothingPastAnEnd) {
    struct Case {
        const char* geometry;
        const char* down;
        std::size_t downMarkers, downLines;
    };
    const std::vector<Case> cases = {
        {R"([{"StaLl":[]}])", kDown, 5, 2},               // one entry: the down shape is missing
        {R"({"StaLl":[]})", kDown, 5, 2},                 // not a list
        {R"([{"StaLl":"x"},{"StaLl":[{"StationID":"104"}]}])", kDown, 5, 2},
        {kGeometry, R"({"SegmentID":"12","StationList":[]})", 0, 0},  // no stations
        {kGeometry, R"({"SegmentID":"12","StationList":[{"StationID":"7","StationName":"甲"}]})", 3, 0},
    };
    // Each case sets the geometry body under the mutex, opens the page and switches down, then
    // counts markers and lines. A case with no down stations has no markers at all, not even start
    // and end. One station without a position still gives start, end and its own marker, but no
    // line. The page is popped and settled so that the next case starts alone.
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex_);
            geometry_ = c.geometry;
        }
        auto page = open(c.down);
        page->rightBtnPressed(*page->directionButton());
        EXPECT_EQ(page->mapView()->annotations().size(), c.downMarkers) << c.geometry << c.down;
        EXPECT_EQ(page->mapView()->overlays().size(), c.downLines) << c.geometry << c.down;
        harness.stack()->popViewController(false);
        env.settle();
    }
}

// Switching before the shape arrives draws straight two-point stretches. When the shape arrives,
// the direction on screen is redrawn with its shape point.
TEST_F(LineMapTest, ASwitchBeforeTheGeometryDrawsStraightStretches) {
    harness.server().hold(kShape);
    auto page = open();
    page->rightBtnPressed(*page->directionButton());
    EXPECT_EQ(page->mapView()->overlays().size(), 2u);
    EXPECT_EQ(page->mapView()->overlays()[0]->points().size(), 2u);
    harness.server().release(kShape);
    env.advance(0.5);
    EXPECT_EQ(page->mapView()->overlays()[0]->points().size(), 3u);
}

// The bus icon must move by the drag's offset to within half a point. Two wheel notches out bring
// the bus at the first station onto the screen. A tap then shows its callout but opens no board.
TEST_F(LineMapTest, TheMapMovesUnderTheFingerAndATappedBusStillShowsItsCallout) {
    setLive("11", busesReply(1));
    auto page = open();
    env.advance(2.5);  // the first live reply
    ASSERT_EQ(page->busMarkers().size(), 1u);
    auto map = page->mapView();
    auto& window = harness.window();
    const auto bus = page->busMarkers()[0];
    const ui::Rect before = map->iconFrame(*bus);
    testsupport::expectDragPans(window, *map, testsupport::openMapPoint(window, *map), {-90, 60});
    EXPECT_NEAR(map->iconFrame(*bus).x() - before.x(), -90, 0.5) << "the bus moved with the map";
    EXPECT_NEAR(map->iconFrame(*bus).y() - before.y(), 60, 0.5);
    testsupport::expectWheelZooms(window, *map, testsupport::openMapPoint(window, *map));

    // Two notches out, the bus at the first station is on the screen.
    window.wheel(testsupport::openMapPoint(window, *map), {0, -2});
    ASSERT_FALSE(bus->isCalloutShown());
    env.advance(1);
    ASSERT_TRUE(testsupport::tapMarker(window, *map, *bus));
    EXPECT_TRUE(bus->isCalloutShown());
    EXPECT_EQ(harness.topAs<EachBusMapPage>(), page) << "a bus opens no station board";
}

// From zoom 10, one tap in gives 11 and two taps out give 9.
TEST_F(LineMapTest, ZoomButtons) {
    auto page = open();
    ASSERT_TRUE(testsupport::tap(page->zoomInButton()));
    EXPECT_EQ(page->mapView()->zoomLevel(), 11.0);
    EXPECT_TRUE(page->mapView()->lastZoomAnimated());
    ASSERT_TRUE(testsupport::tap(page->zoomOutButton()));
    ASSERT_TRUE(testsupport::tap(page->zoomOutButton()));
    EXPECT_EQ(page->mapView()->zoomLevel(), 9.0);
}

}  // namespace

namespace {

// At zoom 6 every callout is flagged as shown, but only some get a layout box, and no two boxes
// intersect. At least one station is left without a box, and a click on its icon gives it one.
TEST_F(LineMapTest, ShownCalloutsNeverCoverEachOtherAndATappedOneComesFirst) {
    auto page = open();
    auto map = page->mapView();
    map->setZoomLevel(6);  // the stations crowd together
    std::vector<ui::Rect> boxes;
    std::shared_ptr<mapkit::MBAnnotation> hidden;
    for (const auto& s : page->stationMarkers()) {
        ASSERT_TRUE(s->isCalloutShown());
        if (auto layout = map->calloutLayout(*s)) {
            for (const auto& b : boxes) EXPECT_FALSE(b.intersects(layout->box)) << s->title();
            boxes.push_back(layout->box);
        } else {
            hidden = s;
        }
    }
    EXPECT_FALSE(boxes.empty());
    ASSERT_TRUE(hidden);
    // A tap on its icon shows its callout above the others.
    map->simulateAnnotationClick(*hidden, mapkit::MBClickArea::kIcon);
    ASSERT_TRUE(map->calloutLayout(*hidden));
}

}  // namespace
