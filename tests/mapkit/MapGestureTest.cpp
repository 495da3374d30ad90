/*
 * Drives MBMapView through a key window with drags, taps and wheel turns, and checks how it pans,
 * zooms, turns and lays out marker labels. Each gesture first asks the view's delegate whether it
 * may begin, and the test page answers as its allow flag says while counting the asks, taps and
 * marker clicks it hears. The fixture puts a 320 by 500 point map 40 points below the window's
 * top, centred on one world point at the starting zoom of 10, where 400 world units span 100
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mapkit/MBMapView.h"
#include "support/AppEnvironment.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"
#include "ui/Window.h"

using namespace mapkit;

namespace {

constexpr MapPoint kSquare{12057990, 3129920};  // 市民广场

// A page that answers the map's gesture question as told and records what it hears.
struct GesturePage : MBMapViewDelegate {
    // This is what shouldBeginGesture answers, and every ask is counted whatever the answer.
    bool allow = true;
    int asked = 0;
    int taps = 0;
    std::vector<int> clicks;  // areas
    bool shouldBeginGesture(MBMapView&) override {
        ++asked;
        return allow;
    }
    void onTapped(MBMapView&, int, MapPoint) override { ++taps; }
    // A click opens the marker's callout, and the area records which part of the marker was hit.
    void onAnnotationClicked(MBMapView&, MBAnnotation& a, int area) override {
        a.showCallout(true);
        clicks.push_back(area);
    }
};

class MapGestureTest : public testsupport::AppTest {
protected:
    // The window covers the whole main screen.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<MBMapView> map = std::make_shared<MBMapView>(ui::Rect{0, 40, 320, 500});
    std::shared_ptr<GesturePage> page = std::make_shared<GesturePage>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(map);
        map->setWorldCenter(kSquare);
        map->setDelegate(page);
    }
    // Converts a world point to a map view point and then to a window point, for comparing where a
    // marker is drawn before and after a gesture.
    ui::Point inWindow(MapPoint p) const { return map->convertPointToWindow(map->viewPointFromWorld(p)); }
};

}  // namespace

TEST_F(MapGestureTest, ADragMovesTheMapWithTheFingerAndIsNoTap) {
    // Places the marker 300 units east and 200 south of the centre.
    auto marker = std::make_shared<MBAnnotation>(2, MapPoint{kSquare.x + 300, kSquare.y - 200}, MBIcon::kStation,
                                                 ui::Point{0.5, 0.8});
    map->addAnnotation(marker);
    const ui::Point before = inWindow(marker->position());
    // The world point under the finger where the drag starts.
    const MapPoint underFinger = map->worldPointFromView(map->convertPointFromWindow({100, 200}));

    window->beginDrag({100, 200});
    // Panning begins with the first move.
    window->moveDrag({130, 240});
    EXPECT_TRUE(map->isPanning());
    window->moveDrag({160, 320});
    // The point the finger took stays under it, at every move.
    const MapPoint now = map->worldPointFromView(map->convertPointFromWindow({160, 320}));
    EXPECT_NEAR(now.x, underFinger.x, 1);
    EXPECT_NEAR(now.y, underFinger.y, 1);
    window->endDrag();
    EXPECT_FALSE(map->isPanning());

    EXPECT_NE(map->worldCenter(), kSquare);
    // The finger moved (60, 120) points in all, from (100, 200) to (160, 320), and the marker must
    // move the same.
    const ui::Point after = inWindow(marker->position());
    EXPECT_NEAR(after.x - before.x, 60, 0.5) << "the marker moved with the finger";
    EXPECT_NEAR(after.y - before.y, 120, 0.5);
    // One drag asks the page once, not once per move.
    EXPECT_EQ(page->asked, 1);
    EXPECT_EQ(page->taps, 0) << "a drag is never a tap";
    EXPECT_TRUE(page->clicks.empty());

    // Where the marker is drawn now, a tap still finds it.
    env.advance(1);
    // A tap on the icon's drawn centre both clicks the marker and counts as a tap: the click area
    // is kIcon, the callout opens and taps reaches 1.
    EXPECT_TRUE(window->tap(map->convertPointToWindow(map->iconFrame(*marker).center())));
    EXPECT_EQ(page->clicks, std::vector<int>{MBClickArea::kIcon});
    EXPECT_TRUE(marker->isCalloutShown());
    EXPECT_EQ(page->taps, 1);
}

TEST_F(MapGestureTest, AGestureThePageRefusesLeavesTheMapWhereItIs) {
    // The refused drag and the refused wheel leave the centre and zoom 10 untouched, but each
    // still asks, which makes two asks.
    page->allow = false;
    window->drag({100, 200}, {250, 400});
    EXPECT_EQ(map->worldCenter(), kSquare);
    window->wheel({160, 300}, {0, 1});
    EXPECT_EQ(map->zoomLevel(), 10.0);
    EXPECT_EQ(page->asked, 2);

    page->allow = true;
    window->drag({100, 200}, {250, 400});
    EXPECT_NE(map->worldCenter(), kSquare);

    // Without a page to ask, the map moves.
    map->setDelegate({});
    const MapPoint before = map->worldCenter();
    window->drag({100, 200}, {50, 100});
    EXPECT_NE(map->worldCenter(), before);
}

TEST_F(MapGestureTest, TheWheelZoomsAWholeStepANotchAsTheZoomButtonsDo) {
    // Whole notches step the zoom by one each. Fractions add up until a whole notch, so the third
    // 0.4 steps up once and the second −0.5 steps back; 100 notches stop at zoom 20.
    const struct {
        double notches;
        double zoom;
    } turns[] = {
        {1, 11}, {1, 12}, {-3, 9}, {0.4, 9}, {0.4, 9}, {0.4, 10},  // a fine-stepped wheel adds up
        {-0.5, 10}, {-0.5, 9}, {100, 20},                          // held within its range
    };
    for (const auto& t : turns) {
        window->wheel({160, 300}, {0, t.notches});
        EXPECT_EQ(map->zoomLevel(), t.zoom) << t.notches;
    }
    // Wheel steps are animated.
    EXPECT_TRUE(map->lastZoomAnimated());
    EXPECT_EQ(map->worldCenter(), kSquare) << "the wheel zooms about the centre, as the buttons do";
    EXPECT_EQ(page->taps, 0);
}

TEST_F(MapGestureTest, TheHeadingTurnsTheMapAboutItsCentre) {
    // A point 400 units north of the centre sits 100 points above the view centre (160, 250) at
    // zoom 10.
    const MapPoint north{kSquare.x, kSquare.y + 400};
    EXPECT_EQ(map->heading(), 0);
    EXPECT_NEAR(map->viewPointFromWorld(north).x, 160, 1e-6);
    EXPECT_NEAR(map->viewPointFromWorld(north).y, 250 - 100, 1e-6);

    map->setHeading(90);  // east up: north points left
    EXPECT_NEAR(map->viewPointFromWorld(north).x, 160 - 100, 1e-6);
    EXPECT_NEAR(map->viewPointFromWorld(north).y, 250, 1e-6);
    // Going from view back to world undoes the rotation to within a unit.
    const MapPoint back = map->worldPointFromView(map->viewPointFromWorld(north));
    EXPECT_NEAR(back.x, north.x, 1);
    EXPECT_NEAR(back.y, north.y, 1);

    // Headings wrap into 0..360: −90 gives 270, 720 gives 0 and 365 gives 5. NaN is ignored, and 5
    // stays.
    for (const auto& [set, held] : std::vector<std::pair<double, double>>{{-90, 270}, {720, 0}, {365, 5}, {NAN, 5}}) {
        map->setHeading(set);
        EXPECT_DOUBLE_EQ(map->heading(), held) << set;
    }
}

// Labels are never shortened: one that would run into another label, a
// callout or another marker's icon is left out whole.
TEST_F(MapGestureTest, LabelsThatWouldOverlapAreLeftOutNeverShortened) {
    const auto station = [&](int dx, const char* name) {
        auto a = std::make_shared<MBAnnotation>(2, MapPoint{kSquare.x + dx, kSquare.y}, MBIcon::kStation,
                                                ui::Point{0.5, 0.8});
        a->setIconText(name, 0xfff74710u, {0, 0});
        map->addAnnotation(a);
        return a;
    };
    // Some 20 points apart at zoom 10: the labels run into the next icons.
    auto west = station(-200, "中和路锦杉路口");
    auto middle = station(-100, "栖鹭街锦杉路口");
    auto east = station(0, "滨江商城");
    // Checks that every laid-out label is as wide as its whole text measured with clipping, and
    // meets no other label and no other marker's icon. Returns how many labels were laid out.
    const auto checkLayout = [&] {
        const auto layout = map->iconTextLayout();
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const auto& [marker, box] = layout[i];
            const ui::Size whole = ui::TextMetrics::measure(marker->iconText(), ui::Font::system(marker->iconTextPointSize()),
                                                            {0, 0}, ui::LineBreak::Clip);
            EXPECT_DOUBLE_EQ(box.width(), whole.width) << marker->iconText();
            for (std::size_t j = i + 1; j < layout.size(); ++j) EXPECT_FALSE(box.intersects(layout[j].second));
            for (const auto& other : map->annotations()) {
                if (other != marker) {
                    EXPECT_FALSE(box.intersects(map->iconFrame(*other))) << marker->iconText();
                }
            }
        }
        return layout.size();
    };
    // At zoom 10 only one of the three fits: east's label is kept and west's is left out.
    EXPECT_EQ(checkLayout(), 1u);
    EXPECT_TRUE(map->iconTextFrame(*east));
    EXPECT_FALSE(map->iconTextFrame(*west));

    // Zoomed in, there is room for all three.
    window->wheel({160, 300}, {0, 4});
    EXPECT_EQ(checkLayout(), 3u);

    // A shown callout takes the place of a label under it: a bus some 40
    // points below the middle station's label, its callout over it.
    auto bus = std::make_shared<MBAnnotation>(2, MapPoint{kSquare.x - 87, kSquare.y - 10}, MBIcon::kBus,
                                              ui::Point{0.5, 0.5});
    bus->setTitle("开往:滨江商城");
    map->addAnnotation(bus);
    bus->showCallout(true);
    // The callout's laid-out box, which must exist while the callout is shown.
    const auto callout = map->calloutLayout(*bus);
    ASSERT_TRUE(callout);
    // The middle station's label is the one dropped, and every kept label stays clear of the
    // callout.
    EXPECT_EQ(checkLayout(), 2u);
    EXPECT_FALSE(map->iconTextFrame(*middle));
    for (const auto& [marker, box] : map->iconTextLayout()) EXPECT_FALSE(box.intersects(callout->box));
    // Hiding the callout brings the dropped label back.
    bus->showCallout(false);
    EXPECT_EQ(checkLayout(), 3u);
}
