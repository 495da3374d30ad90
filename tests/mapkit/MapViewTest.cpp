/*
 * Exercises MBMapView through its public calls: zoom and centre setters, the annotation and
 * overlay lists, the world-to-view projection, and how taps on icons, callouts and empty map reach
 * a delegate. Most tests use the fixture's 320 by 500 map, and the tap tests first put it in a
 * visible key window so that window taps and point conversions work. RecordingPage is a delegate
 * that logs each click and tap in order. apply turns a short text of adds and removes into calls
 * on either list. Tests that tap more than once advance the environment clock between taps so the
 * map does not count them as one multi-tap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mapkit/MBMapView.h"
#include "support/AppEnvironment.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace mapkit;

namespace {

// Coordinates are in hundred-thousandths of a degree, the scale MapPoint::fromDegrees is tested
// against in MarkerTest.
constexpr MapPoint kCity{11920000, 3160000};  // 119.2 E, 31.6 N

class MapViewTest : public testsupport::AppTest {
protected:
    // The frame is 320 by 500 points, so its local centre is (160, 250). The projection and tap
    // tests measure every expected point from there.
    std::shared_ptr<MBMapView> map = std::make_shared<MBMapView>(ui::Rect{0, 40, 320, 500});
};

// A page that answers the map: it records what it hears.
struct RecordingPage : MBMapViewDelegate {
    struct Event {
        std::string kind;  // "click" or "tap"
        int number = 0;    // the area or the tap count
        std::int32_t tag = 0;
        MapPoint pos;
    };
    // Held by shared_ptr so a test can keep the log after dropping the page and check that nothing
    // more arrived.
    std::shared_ptr<std::vector<Event>> events = std::make_shared<std::vector<Event>>();
    void onAnnotationClicked(MBMapView&, MBAnnotation& a, int area) override {
        // A click logs the marker's tag and position, so a test can tell which of several markers
        // took it.
        events->push_back({"click", area, a.tag(), a.position()});
    }
    void onTapped(MBMapView&, int tapCount, MapPoint pos) override { events->push_back({"tap", tapCount, 0, pos}); }
};

// "+a -b": add or remove the objects named by one letter; returns the list's names in order.
template <class T, class Add, class Remove, class List>
std::string apply(const std::string& ops, Add add, Remove remove, List list) {
    // One fresh object per letter a, b and c, made anew on every call so no case sees another's
    // state.
    std::map<char, std::shared_ptr<T>> objects;
    // Reverse lookup from object address to letter, used to spell the list back out.
    std::map<const T*, char> names;
    for (char c : std::string("abc")) {
        if constexpr (std::is_same_v<T, MBAnnotation>) {
            objects[c] = std::make_shared<MBAnnotation>(1, MapPoint{}, 1003, ui::Point{});
        } else {
            objects[c] = std::make_shared<MBPolylineOverlay>(nullptr, 0, false);
        }
        names[objects[c].get()] = c;
    }
    std::istringstream in(ops);
    std::string op;
    while (in >> op) {
        // The letter 0 stands for a null pointer, which tests that adding or removing nothing is
        // ignored.
        const auto& object = op[1] == '0' ? std::shared_ptr<T>() : objects[op[1]];
        if (op[0] == '+') add(object);
        else remove(object);
    }
    std::string result;
    for (const auto& o : list()) result += names[o.get()];
    return result;
}

}  // namespace

// The default zoom is 10. The cases expect values to be clamped to the range 0 to 20, and NaN to
// land on 20.
TEST_F(MapViewTest, ZoomLevelIsHeldWithinItsRange) {
    EXPECT_EQ(map->zoomLevel(), 10.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double set;
        double expected;
    } cases[] = {{11, 11}, {9.5, 9.5}, {-3, 0}, {25, 20}, {nan, 20}, {0, 0}, {20, 20}};
    for (const auto& c : cases) {
        map->setZoomLevel(c.set);
        EXPECT_EQ(map->zoomLevel(), c.expected) << c.set;
    }
    // The last case leaves the zoom at 20, so stepping down one gives 19. The second argument asks
    // for animation, and lastZoomAnimated records it.
    map->setZoomLevel(map->zoomLevel() - 1.0, true);
    EXPECT_EQ(map->zoomLevel(), 19.0);
    EXPECT_TRUE(map->lastZoomAnimated());
}

// The centre starts at the zero point and is stored exactly, even at the int32 minimum.
TEST_F(MapViewTest, WorldCenterRoundTrips) {
    EXPECT_EQ(map->worldCenter(), MapPoint{});
    map->setWorldCenter(kCity);
    EXPECT_EQ(map->worldCenter(), kCity);
    EXPECT_FALSE(map->lastCenterAnimated());
    map->setWorldCenter({-1, std::numeric_limits<std::int32_t>::min()}, true);
    EXPECT_EQ(map->worldCenter(), (MapPoint{-1, std::numeric_limits<std::int32_t>::min()}));
    EXPECT_TRUE(map->lastCenterAnimated());
}

TEST_F(MapViewTest, ListsReflectExactlyTheAddsAndRemoves) {
    const struct {
        const char* ops;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"+a +b +c", "abc"},
        {"+a +b +a", "ab"},          // the same object twice is kept once, where it was
        {"+a +b -a", "b"},
        {"+a -a +a", "a"},
        {"+c +a +b -a +a", "cba"},   // removed and added again: it goes to the end
        {"-a +b -c", "b"},           // removing what was never added changes nothing
        {"+0 +a -0", "a"},           // nothing added or removed
        {"+a +b +c -b -c -a", ""},
    };
    // A new view for each case, so the lists start empty.
    for (const auto& c : cases) {
        auto view = std::make_shared<MBMapView>(ui::Rect{0, 0, 10, 10});
        // The same ops run against annotations and then overlays: both lists must follow the same
        // ordering and de-duplication rules.
        EXPECT_EQ(apply<MBAnnotation>(
                      c.ops, [&](auto o) { view->addAnnotation(o); }, [&](auto o) { view->removeAnnotation(o); },
                      [&] { return view->annotations(); }),
                  c.expected)
            << "annotations: " << c.ops;
        EXPECT_EQ(apply<MBPolylineOverlay>(
                      c.ops, [&](auto o) { view->addOverlay(o); }, [&](auto o) { view->removeOverlay(o); },
                      [&] { return view->overlays(); }),
                  c.expected)
            << "overlays: " << c.ops;
    }
}

// After the local reset, only the map holds the marker. Its expiry after removal shows the map
// keeps no other reference.
TEST_F(MapViewTest, TheMapHoldsMarkersOnlyWhileTheyAreAdded) {
    auto marker = std::make_shared<MBAnnotation>(1, kCity, MBIcon::kBus, ui::Point{0.5, 0.5});
    std::weak_ptr<MBAnnotation> watch = marker;
    map->addAnnotation(marker);
    marker.reset();
    ASSERT_FALSE(watch.expired());
    for (const auto& a : map->annotations()) map->removeAnnotation(a);  // as pages clear the map
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(map->annotations().empty());
}

// At zoom 10 the map shows 4 units per point, and each zoom step halves that. So zoom 3 gives 512,
// and zoom 17 gives 1/32.
TEST_F(MapViewTest, ProjectionIsCentredAndScaledByZoom) {
    map->setWorldCenter(kCity);
    EXPECT_EQ(map->viewPointFromWorld(kCity), (ui::Point{160, 250}));
    EXPECT_EQ(map->worldPointFromView({160, 250}), kCity);
    EXPECT_EQ(map->unitsPerPoint(), 4.0);
    map->setZoomLevel(11);
    EXPECT_EQ(map->unitsPerPoint(), 2.0);

    // East-west offsets are scaled by the cosine of the centre's latitude, about 0.852 here. At
    // zoom 10, 5000 units east maps to 160 + 5000 * 0.852 / 4, about 1225 points. The view's y
    // grows southward, so 3000 units south gives 250 + 750 = 1000.
    const double cosLat = std::cos(31.6 * M_PI / 180);
    const struct {
        double zoom;
        MapPoint world;
    } cases[] = {
        {10, {kCity.x + 5000, kCity.y - 3000}},
        {3, {kCity.x - 700000, kCity.y + 900000}},
        {17, {kCity.x + 7, kCity.y + 3}},
    };
    for (const auto& c : cases) {
        map->setZoomLevel(c.zoom);
        const ui::Point v = map->viewPointFromWorld(c.world);
        const double s = map->unitsPerPoint();
        EXPECT_NEAR(v.x, 160 + (c.world.x - kCity.x) * cosLat / s, 1e-6) << c.zoom;
        EXPECT_NEAR(v.y, 250 - (c.world.y - kCity.y) / s, 1e-6) << "north is up, zoom " << c.zoom;
        const MapPoint back = map->worldPointFromView(v);
        // MapPoint holds integers, so the round trip is only expected within one unit.
        EXPECT_NEAR(back.x, c.world.x, 1) << c.zoom;
        EXPECT_NEAR(back.y, c.world.y, 1) << c.zoom;
    }
}

TEST_F(MapViewTest, TapsReachThePageWithAreaAndWorldPoint) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    window->addSubview(map);
    map->setWorldCenter(kCity);
    auto page = std::make_shared<RecordingPage>();
    map->setDelegate(page);

    auto station = std::make_shared<MBAnnotation>(2, kCity, MBIcon::kStation, ui::Point{0.5, 0.8});
    station->setTag(123);
    station->setTitle("火车站");
    map->addAnnotation(station);
    const auto inWindow = [&](ui::Point p) { return map->convertPointToWindow(p); };
    const ui::Point onIcon = inWindow(map->iconFrame(*station).center());
    // Local (260, 100) lies well away from the station at the view's centre, so it is expected to
    // hit no marker.
    const ui::Point empty = inWindow({260, 100});

    station->showCallout(true);
    MBCalloutStyle style = station->calloutStyle();
    // The anchor and button icons are set before laying out the callout. The test expects the
    // resulting box to lie wholly above the icon.
    style.anchor = {0.5, 0};
    style.leftButtonIconId = 101;
    style.rightButtonIconId = 102;
    station->setCalloutStyle(style);
    const auto callout = map->calloutLayout(*station);
    ASSERT_TRUE(callout);
    EXPECT_LE(callout->box.maxY(), map->iconFrame(*station).y()) << "the callout stands above the icon";

    const double cosLat = std::cos(31.6 * M_PI / 180);
    const struct {
        const char* where;
        ui::Point at;
        int area;  // 0: no marker under the finger
    } cases[] = {
        {"icon", onIcon, MBClickArea::kIcon},
        {"callout text", inWindow(callout->titleRect.center()), MBClickArea::kCallout},
        {"callout right button", inWindow(callout->rightButton.center()), MBClickArea::kCallout},
        {"callout left button", inWindow(callout->leftButton.center()), MBClickArea::kCalloutLeftButton},
        {"empty map", empty, 0},
    };
    for (const auto& c : cases) {
        // Spacing taps a second apart keeps each one a single tap. QuickTapsAtOnePlaceCountUp
        // shows a half-second gap already resets the count.
        env.advance(1);
        page->events->clear();
        EXPECT_TRUE(window->tap(c.at)) << c.where;
        // A tap on a marker is reported twice, as a click and then a tap. A tap on empty map is
        // reported only as a tap.
        const std::size_t expectedEvents = c.area ? 2 : 1;
        ASSERT_EQ(page->events->size(), expectedEvents) << c.where;
        if (c.area) {
            EXPECT_EQ(page->events->front().kind, "click") << c.where;
            EXPECT_EQ(page->events->front().number, c.area) << c.where;
            EXPECT_EQ(page->events->front().tag, 123) << c.where;
        }
        const auto& tap = page->events->back();
        EXPECT_EQ(tap.kind, "tap") << c.where;
        EXPECT_EQ(tap.number, 1) << c.where;
        const ui::Point local = map->convertPointFromWindow(c.at);
        // Inverse of the projection at zoom 10. For example, local (260, 100) is 100 points east
        // and 150 north of centre. That gives x + 100 * 4 / 0.852, about 470 units, and y + 600.
        EXPECT_NEAR(tap.pos.x, kCity.x + (local.x - 160) * 4 / cosLat, 1) << c.where;
        EXPECT_NEAR(tap.pos.y, kCity.y - (local.y - 250) * 4, 1) << c.where;
    }

    // Hidden, the callout takes no taps: the icon is all there is.
    station->showCallout(false);
    page->events->clear();
    env.advance(1);
    // Once hidden, the callout's title point hits neither callout nor icon, so only a tap is
    // logged.
    window->tap(inWindow(callout->titleRect.center()));
    ASSERT_EQ(page->events->size(), 1u);
    EXPECT_EQ(page->events->front().kind, "tap");
}

TEST_F(MapViewTest, TheTopMarkerTakesTheTap) {
    auto page = std::make_shared<RecordingPage>();
    map->setDelegate(page);
    const struct {
        int firstZ, secondZ;
        std::int32_t winner;
    } cases[] = {{1, 1, 2}, {2, 1, 1}, {1, 2, 2}};
    for (const auto& c : cases) {
        // Clears the markers of the previous case so that only this pair lies under the tap.
        for (const auto& a : map->annotations()) map->removeAnnotation(a);
        auto first = std::make_shared<MBAnnotation>(c.firstZ, MapPoint{}, MBIcon::kBus, ui::Point{0.5, 0.5});
        auto second = std::make_shared<MBAnnotation>(c.secondZ, MapPoint{}, MBIcon::kBus, ui::Point{0.5, 0.5});
        first->setTag(1);
        second->setTag(2);
        map->addAnnotation(first);
        map->addAnnotation(second);
        page->events->clear();
        env.advance(1);
        map->simulateTap({});
        // Both markers sit at the same place, so the expected two events are the winner's click
        // and the tap.
        ASSERT_EQ(page->events->size(), 2u);
        EXPECT_EQ(page->events->front().tag, c.winner) << c.firstZ << "/" << c.secondZ;
    }
}

TEST_F(MapViewTest, QuickTapsAtOnePlaceCountUp) {
    auto page = std::make_shared<RecordingPage>();
    map->setDelegate(page);
    const struct {
        double wait;
        ui::Point at;
        int count;
    } taps[] = {
        {0, {100, 100}, 1}, {0.2, {105, 100}, 2}, {0.3, {100, 110}, 3},
        {0.5, {100, 100}, 1}, {0.1, {200, 100}, 1},
    };
    for (const auto& t : taps) {
        env.advance(t.wait);
        // Calls the map's tap handler directly, without a window. The log is not cleared, so only
        // its last entry is checked.
        map->tapEnded(t.at);
        ASSERT_FALSE(page->events->empty());
        EXPECT_EQ(page->events->back().number, t.count) << t.at.x << "," << t.at.y << " after " << t.wait;
    }
}

TEST_F(MapViewTest, AGonePageHearsNothingAndNothingBreaks) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    window->addSubview(map);
    auto marker = std::make_shared<MBAnnotation>(1, MapPoint{}, MBIcon::kBus, ui::Point{0.5, 0.5});
    marker->showCallout(true);
    map->addAnnotation(marker);

    auto page = std::make_shared<RecordingPage>();
    const auto events = page->events;
    map->setDelegate(page);
    page.reset();
    // The map holds its delegate weakly: once the page is gone, delegate() reports null.
    EXPECT_EQ(map->delegate(), nullptr) << "the map does not hold the page";

    // The window still reports the taps as handled, but no click or tap reaches the dropped page's
    // log.
    EXPECT_TRUE(window->tap(map->convertPointToWindow(map->iconFrame(*marker).center())));
    EXPECT_TRUE(window->tap({10, 500}));
    map->simulateTap({});
    map->simulateAnnotationClick(*marker, MBClickArea::kCallout);
    EXPECT_TRUE(events->empty());
}

TEST_F(MapViewTest, SimulatedClickReportsOnlyTheClick) {
    auto page = std::make_shared<RecordingPage>();
    map->setDelegate(page);
    MBAnnotation marker(2, kCity, MBIcon::kStation, {0.5, 0.8});
    marker.setTag(7);
    // The marker was never added to the map, and the click is still reported with it.
    map->simulateAnnotationClick(marker, MBClickArea::kCallout);
    ASSERT_EQ(page->events->size(), 1u);
    EXPECT_EQ(page->events->front().kind, "click");
    // The number is the kCallout area value. No tap event follows a simulated click.
    EXPECT_EQ(page->events->front().number, 4);
    EXPECT_EQ(page->events->front().tag, 7);
}
