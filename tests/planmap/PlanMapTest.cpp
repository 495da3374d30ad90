#include <gtest/gtest.h>

#include <cairo-script.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../plans/PlanFixture.h"
#include "display/MapDrawing.h"
#include "foundation/Thread.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "support/app/MapGestures.h"
#include "shell/PublicMethodStore.h"
#include "trip/lineMap.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"

using foundation::Value;
using mapkit::MapPoint;

namespace {

constexpr std::uint32_t kBlue = 0xfff74710u;
constexpr std::uint32_t kWalkRed = 0x990000ffu;

// Two legs (three stations, then two) along a short stretch of 柯岚, the
// last of them on a point that float arithmetic gives exactly.
const char* kTwoLegs =
    "(\"柯岚火车站;120.49,31.24;20681\",\"柯岚三中;120.492,31.242;20711\",\"市民广场;120.494,31.244;20504\"):"
    "(\"市民广场;120.496,31.246;20501\",\"科技园;120.5,31.25;20862\")";

Value ends(const std::string& startName = "柯岚火车站", const std::string& endName = "科技园") {
    return Value::array({"120.48,31.23", "120.5,31.25", startName, endName});
}

std::vector<int> icons(const std::vector<lineMap::StationMarker>& markers) {
    std::vector<int> out;
    for (const auto& m : markers) out.push_back(m.marker->iconId());
    return out;
}

class PlanMapTest : public plantest::PlanTest {
protected:
    std::shared_ptr<lineMap> open(const std::string& station, Value buses = Value::array(),
                                  Value walks = Value::array(), const Value& startEnd = ends()) {
        PublicMethod::setObject(startEnd, "beiginOverpoint");
        auto page = std::make_shared<lineMap>();
        page->setBusArray(buses);
        page->setWalkArray(walks);
        page->setHuanChengArray(Value::dictionary({{"station", station}}));
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    // Taps the map where the rider sees that point of it.
    bool tapMapAt(const mapkit::MBMapView& map, ui::Point inMap) {
        const bool tapped = harness.window().tap(map.convertPointToWindow(inMap));
        env.advance(1);
        return tapped;
    }
    bool tapIcon(const mapkit::MBMapView& map, const mapkit::MBAnnotation& m) {
        const ui::Rect r = map.iconFrame(m);
        return tapMapAt(map, {r.midX(), r.midY()});
    }
    // The points of one leg of a plan's line.
    static std::vector<MapPoint> legPoints(const mapkit::MBPolylineOverlay& line, std::size_t leg) {
        const auto& shape = line.shape();
        const auto& piece = shape.pieces.at(leg);
        return {shape.points.begin() + std::ptrdiff_t(piece.begin), shape.points.begin() + std::ptrdiff_t(piece.end)};
    }
    bool tapCallout(const mapkit::MBMapView& map, const mapkit::MBAnnotation& m) {
        const auto layout = map.calloutLayout(m);
        return layout && tapMapAt(map, {layout->titleRect.x() + 2, layout->titleRect.midY()});
    }

    // A plan's legs far from the city's own map, each a list of points in
    // map units from kAway, opened with no stations and no ends, the map
    // centred on kAway.
    static constexpr MapPoint kAway{10000000, 2000000};
    using Legs = std::vector<std::vector<std::pair<int, int>>>;
    static Value legRecords(const Legs& legs, const char* key, int repeats = 1) {
        Value out = Value::array();
        for (int r = 0; r < repeats; ++r) {
            for (const auto& leg : legs) {
                std::string text;
                for (const auto& [x, y] : leg) {
                    char point[64];
                    std::snprintf(point, sizeof point, "%.5f,%.5f;", (kAway.x + x) / 1e5, (kAway.y + y) / 1e5);
                    text += point;
                }
                out.append(Value::dictionary({{key, text}}));
            }
        }
        return out;
    }
    std::shared_ptr<mapkit::MBMapView> openAway(const Legs& buses, const Legs& walks, int repeats = 1) {
        auto page = open("", legRecords(buses, "vehicle", repeats), legRecords(walks, "walk", repeats), Value("x"));
        page->mapView()->setWorldCenter(kAway);
        return page->mapView();
    }
    // The map drawn at the phone's scale, then what `over` draws on it.
    static std::vector<unsigned char> pixels(const mapkit::MBMapView& map,
                                             const std::function<void(cairo_t*)>& over = {}) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(map.bounds().width() * 2),
                                                              int(map.bounds().height() * 2));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        {
            const auto lock = ui::TextMetrics::lock();
            display::drawMapContent(cr, map);
        }
        if (over) over(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const auto* data = cairo_image_surface_get_data(surface);
        std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(surface) *
                                                        cairo_image_surface_get_height(surface));
        cairo_surface_destroy(surface);
        return out;
    }
    // The segments the map's drawing asks cairo to stroke or fill.
    static std::size_t segmentsDrawn(const mapkit::MBMapView& map) {
        std::string script;
        cairo_device_t* device = cairo_script_create_for_stream(
            [](void* closure, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &script);
        cairo_surface_t* surface = cairo_script_surface_create(device, CAIRO_CONTENT_COLOR_ALPHA,
                                                               map.bounds().width() * 2, map.bounds().height() * 2);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        {
            const auto lock = ui::TextMetrics::lock();
            display::drawMapContent(cr, map);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        cairo_device_finish(device);
        cairo_device_destroy(device);
        std::istringstream words(script);
        std::size_t segments = 0;
        for (std::string word; words >> word;) segments += word == "l";
        return segments;
    }
};

TEST_F(PlanMapTest, DrawsEveryLegAndWalkAndMarksTheTripsEnds) {
    auto page = open(kTwoLegs,
                     Value::array({Value::dictionary({{"vehicle", "120.5,31.25;120.75,31.5"}}),
                                   Value::dictionary({{"vehicle", "120.75,31.5;33.33333,31.5;120.25,31.75"}})}),
                     Value::array({Value::dictionary({{"walk", "120.25,31.25;;120.5,31.25;"}}),
                                   Value::dictionary({{"walk", ""}}), Value::dictionary({{"walk", ";;"}})}));
    auto map = page->mapView();
    ASSERT_TRUE(map);
    EXPECT_EQ(page->title(), "公交线路");
    EXPECT_EQ(page->view()->subviews().front(), map);  // beneath every control
    EXPECT_EQ(map->frame(), page->view()->bounds());

    // Two bus legs in the route look, one walk (the walks without a point
    // draw nothing): one line of each kind, each leg a piece of it.
    const auto lines = map->overlays();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line->width(), 5.0f);
        EXPECT_FALSE(line->isClosed());
    }
    EXPECT_EQ(lines[0]->strokeStyle(), 6);
    EXPECT_EQ(lines[0]->color(), kBlue);
    ASSERT_EQ(lines[0]->pieceCount(), 2u);
    EXPECT_EQ(legPoints(*lines[0], 0), (std::vector<MapPoint>{{12050000, 3125000}, {12075000, 3150000}}));
    // 33.33333 times 100000 falls just short of 3333333 in float arithmetic: the unit below.
    EXPECT_EQ(legPoints(*lines[0], 1),
              (std::vector<MapPoint>{{12075000, 3150000}, {3333332, 3150000}, {12025000, 3175000}}));
    EXPECT_EQ(lines[1]->strokeStyle(), 0);
    EXPECT_EQ(lines[1]->color(), kWalkRed);
    ASSERT_EQ(lines[1]->pieceCount(), 1u);
    EXPECT_EQ(lines[1]->points(), (std::vector<MapPoint>{{12025000, 3125000}, {12050000, 3125000}}));

    // Start and end, then the five stations.
    const auto markers = map->annotations();
    ASSERT_EQ(markers.size(), 7u);
    struct End {
        int z, icon;
        const char *title, *name;
    };
    const End expected[] = {{1, 2001, "起点", "柯岚火车站"}, {2, 2002, "终点", "科技园"}};
    for (int i = 0; i < 2; ++i) {
        const auto& m = *markers[i];
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(m.zLevel(), expected[i].z);
        EXPECT_EQ(m.iconId(), expected[i].icon);
        EXPECT_EQ(m.pivot(), (ui::Point{0.5, 0.8}));
        EXPECT_EQ(m.title(), expected[i].title);
        EXPECT_EQ(m.iconText(), expected[i].name);
        EXPECT_EQ(m.iconTextColor(), kBlue);
        EXPECT_EQ(m.iconTextAnchor(), (ui::Point{0, 0}));
        EXPECT_EQ(m.iconTextSize(), 5);
        EXPECT_FALSE(m.isCalloutShown());
        EXPECT_EQ(m.tag(), 0);
        mapkit::MBCalloutStyle style;  // the kit's, but for the anchor
        style.anchor = {0.5, 0};
        EXPECT_EQ(m.calloutStyle(), style);
    }
    EXPECT_EQ(markers[0]->position(), (MapPoint{12048000, 3123000}));
    EXPECT_EQ(markers[1]->position(), (MapPoint{12050000, 3125000}));

    // Zoom 10, ending centred on the last station.
    EXPECT_EQ(map->zoomLevel(), 10.0);
    EXPECT_EQ(map->worldCenter(), (MapPoint{12050000, 3125000}));
}

TEST_F(PlanMapTest, StationMarkersComeOnThePassAfterTheDrawing) {
    auto page = open(kTwoLegs);
    ASSERT_EQ(page->stationMarkers().size(), 5u);

    // Drawn again: the lines and ends at once, the stations a pass later.
    page->drawPlan();
    EXPECT_EQ(page->mapView()->annotations().size(), 2u);
    EXPECT_TRUE(page->stationMarkers().empty());
    env.settle();
    EXPECT_TRUE(page->stationMarkers().empty());
    env.advance(0.001);
    EXPECT_EQ(page->mapView()->annotations().size(), 7u);

    std::vector<std::string> titles, ids;
    std::vector<std::int32_t> tags;
    for (const auto& s : page->stationMarkers()) {
        const auto& m = *s.marker;
        titles.push_back(m.title());
        ids.push_back(s.stationID);
        tags.push_back(m.tag());
        EXPECT_EQ(m.iconText(), m.title());
        EXPECT_EQ(m.iconTextColor(), kBlue);
        EXPECT_EQ(m.iconTextSize(), 5);
        EXPECT_EQ(m.zLevel(), 2);
        EXPECT_EQ(m.pivot(), (ui::Point{0.5, 0.8}));
        EXPECT_EQ(m.calloutStyle().rightButtonIconId, 102);
        EXPECT_EQ(m.calloutStyle().leftButtonIconId, 0);
        EXPECT_EQ(m.calloutStyle().anchor, (ui::Point{0.5, 0}));
        EXPECT_FALSE(m.isCalloutShown());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"柯岚火车站", "柯岚三中", "市民广场", "市民广场", "科技园"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"20681", "20711", "20504", "20501", "20862"}));
    EXPECT_EQ(tags, (std::vector<std::int32_t>{20681, 20711, 20504, 20501, 20862}));
}

TEST_F(PlanMapTest, StationIconsByPlaceInTheTrip) {
    const struct {
        const char* station;
        std::vector<int> icons;
    } cases[] = {
        // One leg: boarding and alighting, no transfer.
        {"(\"甲;120.49,31.24;1\",\"乙;120.492,31.242;2\",\"丙;120.494,31.244;3\")", {2004, 1003, 2005}},
        // Two legs: the first leg's last stop is the transfer.
        {kTwoLegs, {2004, 1003, 2003, 1003, 2005}},
        // Legs of one stop each: the first-station rule comes first.
        {"(\"甲;120.49,31.24;1\"):(\"乙;120.492,31.242;2\"):(\"丙;120.494,31.244;3\")", {2004, 2003, 2005}},
        {"(\"甲;120.49,31.24;1\",\"乙;120.492,31.242;2\"):(\"丙;120.494,31.244;3\")", {2004, 2003, 2005}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        auto page = open(c.station);
        EXPECT_EQ(icons(page->stationMarkers()), c.icons);
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(PlanMapTest, ANameWithParenthesesKeepsItsClosingOne) {
    auto page = open("(\"东站(北);120.49,31.24;7\",\"\"西站\";120.5,31.25;8\")");
    ASSERT_EQ(page->stationMarkers().size(), 2u);
    EXPECT_EQ(page->stationMarkers()[0].marker->title(), "东站北)");
    EXPECT_EQ(page->stationMarkers()[0].marker->iconText(), "东站北)");
    EXPECT_EQ(page->stationMarkers()[1].marker->title(), "西站");
}

TEST_F(PlanMapTest, AStationsCalloutOpensItsBoard) {
    auto page = open(kTwoLegs);
    auto map = page->mapView();
    const auto stations = page->stationMarkers();
    ASSERT_EQ(stations.size(), 5u);
    const auto& last = *stations.back().marker;

    // Its icon only shows the callout; the callout opens the board.
    ASSERT_TRUE(tapIcon(*map, last));
    EXPECT_TRUE(last.isCalloutShown());
    EXPECT_EQ(harness.top(), page);
    ASSERT_TRUE(tapCallout(*map, last));
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->title(), "科技园");
    EXPECT_EQ(board->stationID(), "20862");
    plantest::PlanTest::pop();

    // The transfer stop closes its leg with ")": the board still gets the plain StationID.
    map->simulateAnnotationClick(*stations[2].marker, mapkit::MBClickArea::kCallout);
    env.advance(1);
    board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->title(), "市民广场");
    EXPECT_EQ(board->stationID(), "20504");
    plantest::PlanTest::pop();

    // The start and end markers name no station.
    map->simulateAnnotationClick(*map->annotations()[0], mapkit::MBClickArea::kCallout);
    env.advance(1);
    EXPECT_TRUE(map->annotations()[0]->isCalloutShown());
    EXPECT_EQ(harness.top(), page);
}

TEST_F(PlanMapTest, TheMapMovesUnderTheFingerAndATappedStationStillShowsItsCallout) {
    auto page = open(kTwoLegs);
    env.advance(1);
    auto map = page->mapView();
    auto& window = harness.window();
    // The map ends on the last station; the one before it is on the screen too.
    const auto& first = *page->stationMarkers()[3].marker;
    const ui::Rect before = map->iconFrame(first);
    testsupport::expectDragPans(window, *map, testsupport::openMapPoint(window, *map, 0.3, 0.2), {40, -30});
    EXPECT_NEAR(map->iconFrame(first).x() - before.x(), 40, 0.5);
    testsupport::expectWheelZooms(window, *map, testsupport::openMapPoint(window, *map, 0.3, 0.2));

    ASSERT_FALSE(first.isCalloutShown());
    ASSERT_TRUE(tapIcon(*map, first));
    EXPECT_TRUE(first.isCalloutShown());
    EXPECT_EQ(harness.top(), page);
}

TEST_F(PlanMapTest, AStationIDThatIsNoPlainIntegerOpensTheRightBoard) {
    auto page = open("(\"甲;120.49,31.24;00123\",\"乙;120.5,31.25;9876543210\")");
    const auto stations = page->stationMarkers();
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].marker->tag(), 123);
    EXPECT_EQ(stations[1].marker->tag(), 2147483647);  // held at the end of the range
    for (const auto& [index, id] : {std::pair{0, "00123"}, std::pair{1, "9876543210"}}) {
        page->mapView()->simulateAnnotationClick(*stations[index].marker, mapkit::MBClickArea::kCallout);
        env.advance(1);
        auto board = harness.topAs<EveryBusInZhanDianPage>();
        ASSERT_TRUE(board);
        EXPECT_EQ(board->stationID(), id);
        plantest::PlanTest::pop();
    }
}

TEST_F(PlanMapTest, PiecesThatAreNoPointsAndShortRecordsAreSkipped) {
    // A bus leg ending in ";", pieces without "," or number, a leg of one
    // point; records that are not dictionaries; tokens of fewer than three
    // fields; start and end of three texts only.
    auto page = open("(\"甲;120.49,31.24;1\",\"乙;120.492\",\"\",\"丙;120.5,31.25;3\"):(;",
                     Value::array({Value::dictionary({{"vehicle", "120.5,31.25;120.75,31.5;"}}),
                                   Value::dictionary({{"vehicle", "120.5;abc,31.2;120.5,31.25;120.75,x"}}),
                                   Value::dictionary({{"vehicle", ";"}}), Value("120.5,31.25;120.75,31.5"),
                                   Value::dictionary()}),
                     Value::array({Value::dictionary({{"walk", "120.25,31.25"}}), Value::null()}),
                     Value::array({"120.48,31.23", "120.5,31.25", "起"}));
    auto map = page->mapView();
    const auto lines = map->overlays();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points(), (std::vector<MapPoint>{{12050000, 3125000}, {12075000, 3150000}}));

    // No start or end; the two whole stations, the second closing the first leg.
    EXPECT_EQ(icons(page->stationMarkers()), (std::vector<int>{2004, 2003}));
    EXPECT_EQ(map->annotations().size(), 2u);

    // Not a list under the key: no ends either.
    harness.stack()->popViewController(false);
    env.settle();
    page = open("", Value::array(), Value::array(), Value("x"));
    EXPECT_TRUE(page->mapView()->annotations().empty());
    EXPECT_TRUE(page->mapView()->overlays().empty());
}

TEST_F(PlanMapTest, APagePoppedBeforeItsDrawingDrawsNothingAndEndsItsThread) {
    PublicMethod::setObject(ends(), "beiginOverpoint");
    auto page = std::make_shared<lineMap>();
    page->setBusArray(Value::array({Value::dictionary({{"vehicle", "120.5,31.25;120.75,31.5"}})}));
    page->setHuanChengArray(Value::dictionary({{"station", kTwoLegs}}));
    harness.stack()->pushViewController(page, false);
    ASSERT_TRUE(page->mapView());  // loaded: its thread waits for the main loop's turn
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_TRUE(page->mapView()->overlays().empty());
    EXPECT_TRUE(page->mapView()->annotations().empty());
    EXPECT_EQ(foundation::Thread::liveCount(), 0u);

    // Closed between the drawing and the station markers' turn: no stations.
    page = std::make_shared<lineMap>();
    page->setHuanChengArray(Value::dictionary({{"station", kTwoLegs}}));
    harness.stack()->pushViewController(page, false);
    env.settle();
    page->drawPlan();
    harness.stack()->popViewController(false);
    env.advance(1);
    EXPECT_TRUE(page->stationMarkers().empty());
    EXPECT_EQ(page->mapView()->annotations().size(), 2u);

    // A page let go while its thread waits is never touched again.
    std::weak_ptr<lineMap> weak;
    {
        auto gone = std::make_shared<lineMap>();
        harness.stack()->pushViewController(gone, false);
        harness.stack()->popViewController(false);
        weak = gone;
    }
    env.settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(foundation::Thread::liveCount(), 0u);
}

TEST_F(PlanMapTest, TheZoomButtonsStepOneLevel) {
    auto page = open(kTwoLegs);
    const double h = ui::Screen::main().bounds().height();
    ASSERT_TRUE(page->zoomInButton() && page->zoomOutButton());
    EXPECT_EQ(page->zoomInButton()->frame(), (ui::Rect{267, h - 207, 45, 49}));
    EXPECT_EQ(page->zoomOutButton()->frame(), (ui::Rect{267, h - 158, 45, 49}));
    ASSERT_TRUE(testsupport::tap(page->zoomInButton()));
    EXPECT_EQ(page->mapView()->zoomLevel(), 11.0);
    EXPECT_TRUE(page->mapView()->lastZoomAnimated());
    ASSERT_TRUE(testsupport::tap(page->zoomOutButton()));
    ASSERT_TRUE(testsupport::tap(page->zoomOutButton()));
    EXPECT_EQ(page->mapView()->zoomLevel(), 9.0);
}

TEST_F(PlanMapTest, ThePlanDetailOpensTheMapOfItsPlan) {
    auto list = openList();
    auto detail = openDetail(*list, 0);
    detail->menuDidSelectItem(*detail->menu(), 0);
    env.advance(1);
    auto page = harness.topAs<lineMap>();
    ASSERT_TRUE(page);
    auto map = page->mapView();
    // Two bus legs and three walks (the fixture's walks have two points each).
    ASSERT_EQ(map->overlays().size(), 2u);
    EXPECT_EQ(map->overlays()[0]->strokeStyle(), 6);
    EXPECT_EQ(map->overlays()[0]->pieceCount(), 2u);
    EXPECT_EQ(map->overlays()[1]->color(), kWalkRed);
    EXPECT_EQ(map->overlays()[1]->pieceCount(), 3u);
    const auto markers = map->annotations();
    ASSERT_EQ(markers.size(), 7u);
    EXPECT_EQ(markers[0]->iconText(), "柯岚火车站");
    EXPECT_EQ(markers[1]->iconText(), "科技园");
    EXPECT_EQ(icons(page->stationMarkers()), (std::vector<int>{2004, 1003, 2003, 1003, 2005}));
    EXPECT_EQ(page->stationMarkers()[2].stationID, "20504");
    EXPECT_EQ(map->worldCenter(), page->stationMarkers().back().marker->position());
}

// A plan of twelve thousand stations (a grid some 200 m apart): the map
// holds markers only for the stations near what it shows, never more than a
// few hundred, every station in sight among them; they follow the map as the
// rider drags and zooms it, and a station's callout still opens its board.
TEST_F(PlanMapTest, AHugePlanMarksTheStationsInSightAndFollowsTheMap) {
    constexpr int kColumns = 120, kStations = 12000;
    const auto degrees = [](int n) {
        char lon[32], lat[32];
        std::snprintf(lon, sizeof lon, "%.3f", 120.5 + (n % kColumns) * 0.002);
        std::snprintf(lat, sizeof lat, "%.3f", 31.25 + (n / kColumns) * 0.002);
        return std::pair<std::string, std::string>{lon, lat};
    };
    std::string station;
    for (int n = 0; n < kStations; ++n) {
        station += n == 0 ? "(" : n % 1000 == 0 ? "):(" : ",";
        const auto [lon, lat] = degrees(n);
        station += "\"站" + std::to_string(n) + ";" + lon + "," + lat + ";" + std::to_string(500000 + n) + "\"";
    }
    auto page = open(station + ")");
    auto map = page->mapView();
    EXPECT_EQ(page->stationCount(), std::size_t(kStations));

    // The stations whose icons stand in sight each have their marker.
    const auto checkMarkers = [&](const char* when, std::size_t leastInSight) {
        SCOPED_TRACE(when);
        EXPECT_LE(map->annotations().size(), lineMap::kMostStationMarkers + 2);
        std::set<std::int32_t> marked;
        for (const auto& s : page->stationMarkers()) marked.insert(s.marker->tag());
        std::size_t inSight = 0;
        for (int n = 0; n < kStations; ++n) {
            const auto [lon, lat] = degrees(n);
            const MapPoint p = MapPoint::fromDegrees(std::strtof(lon.c_str(), nullptr), std::strtof(lat.c_str(), nullptr));
            if (!map->bounds().contains(map->viewPointFromWorld(p))) continue;
            ++inSight;
            EXPECT_TRUE(marked.count(500000 + n)) << "station " << n;
        }
        EXPECT_GE(inSight, leastInSight);
    };
    checkMarkers("opened on the last station", 5);
    EXPECT_EQ(map->worldCenter(), page->stationMarkers().back().marker->position());

    // The plan lies to the south-west of its last station: the rider drags
    // the map right and up to see it.
    auto& window = harness.window();
    testsupport::expectDragPans(window, *map, testsupport::openMapPoint(window, *map, 0.3, 0.7), {150, -200});
    checkMarkers("dragged", 20);
    testsupport::expectDragPans(window, *map, testsupport::openMapPoint(window, *map, 0.3, 0.7), {160, -220});
    checkMarkers("dragged again", 60);

    // Zoomed far out, the whole plan is in sight: still a few hundred markers.
    for (int i = 0; i < 4; ++i) window.wheel(testsupport::openMapPoint(window, *map), {0, -1});
    EXPECT_EQ(map->zoomLevel(), 6.0);
    EXPECT_LE(map->annotations().size(), lineMap::kMostStationMarkers + 2);
    for (int i = 0; i < 4; ++i) window.wheel(testsupport::openMapPoint(window, *map), {0, 1});
    checkMarkers("zoomed in again", 60);

    // The station nearest the middle opens its own board from its callout.
    const ui::Point middle{map->bounds().midX(), map->bounds().midY()};
    std::shared_ptr<mapkit::MBAnnotation> nearest;
    double best = 1e9;
    for (const auto& s : page->stationMarkers()) {
        const ui::Point p = map->viewPointFromWorld(s.marker->position());
        const double d = std::hypot(p.x - middle.x, p.y - middle.y);
        if (d < best) best = d, nearest = s.marker;
    }
    ASSERT_TRUE(nearest);
    ASSERT_TRUE(tapIcon(*map, *nearest));
    ASSERT_TRUE(nearest->isCalloutShown());
    ASSERT_TRUE(tapCallout(*map, *nearest));
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->stationID(), std::to_string(nearest->tag()));
    EXPECT_EQ(board->title(), "站" + std::to_string(nearest->tag() - 500000));
}

// An ordinary plan looks as each kind of leg stroked in one path: bus legs
// in the route look, each casing under every leg's blue where they cross,
// the walks' clear red laid once where they cross. A plan whose legs repeat,
// over and over, looks the same.
TEST_F(PlanMapTest, APlansLegsLookAsOnePathOfEachKindHoweverOftenTheyRepeat) {
    Legs buses = {{{-400, -200}, {0, 160}, {480, -80}}, {{-320, 240}, {240, -280}}};
    // A route that crosses itself and the other legs.
    std::vector<std::pair<int, int>> eight;
    for (int i = 0; i <= 160; ++i) {
        const double t = 2 * std::numbers::pi * i / 160;
        eight.emplace_back(int(440 * std::sin(t)), int(330 * std::sin(t) * std::cos(t)));
    }
    buses.push_back(eight);
    const Legs walks = {{{-440, 400}, {440, 400}}, {{0, 560}, {-40, 160}, {120, 120}}};

    auto map = openAway(buses, walks);
    ASSERT_EQ(map->overlays().size(), 2u);
    const auto plan = pixels(*map);

    const auto lines = map->overlays();
    for (const auto& line : lines) map->removeOverlay(line);
    const auto reference = pixels(*map, [&](cairo_t* cr) {
        for (const auto& line : lines) {
            const auto& shape = line->shape();
            cairo_save(cr);
            cairo_new_path(cr);
            for (const auto& piece : shape.pieces) {
                for (std::size_t i = piece.begin; i < piece.end; ++i) {
                    const ui::Point p = map->viewPointFromWorld(shape.points[i]);
                    i == piece.begin ? cairo_move_to(cr, p.x, p.y) : cairo_line_to(cr, p.x, p.y);
                }
            }
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            if (line->strokeStyle() == 6) {
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_width(cr, 7);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_stroke_preserve(cr);
                cairo_set_source_rgb(cr, 0x10 / 255.0, 0x47 / 255.0, 0xf7 / 255.0);
            } else {
                cairo_set_source_rgba(cr, 1, 0, 0, 0x99 / 255.0);
            }
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    });
    EXPECT_TRUE(plan == reference);

    harness.stack()->popViewController(false);
    env.settle();
    map = openAway(buses, walks, 400);
    ASSERT_EQ(map->overlays().front()->pieceCount(), 1200u);
    EXPECT_TRUE(pixels(*map) == plan);
}

// Legs laid over one place by the tens of thousands, each a little apart
// from the others: a frame strokes a bounded length of them, not every one.
TEST_F(PlanMapTest, LegsLaidOverOnePlaceByTheThousandStrokeABoundedLength) {
    Legs buses;
    for (int i = 0; i < 20000; ++i) buses.push_back({{-400 + i % 100, -300 + i / 100}, {0, 300}, {400, -300 + i % 50}});
    auto map = openAway(buses, {});
    ASSERT_EQ(map->overlays().size(), 1u);
    const std::size_t drawn = segmentsDrawn(*map);
    const auto line = map->overlays().front();
    map->removeOverlay(line);
    const std::size_t ground = segmentsDrawn(*map);
    ASSERT_GE(drawn, ground);
    EXPECT_GE(drawn - ground, 100u);
    EXPECT_LE(drawn - ground, 2000u);
}

}  // namespace
