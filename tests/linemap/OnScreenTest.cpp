// The line map, the vehicle page and the timetable against the demo operator
// server, drawn as the rider sees them. The pictures go to the folder named
// by KELAN_SHOTS (for a look by eye) or else to the test's temporary folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "demo/DemoServer.h"
#include "display/Renderer.h"
#include "support/app/Shots.h"
#include "lines/EachBusInfo.h"
#include "lines/EachBusListPage.h"
#include "lines/EachBusMapPage.h"
#include "lines/RouteSchedulePage.h"
#include "shell/AppConfig.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"

using std::chrono::system_clock;

namespace {

// Gives the instant of hour:minute:second on a fixed day in a zone eight hours ahead of UTC by
// taking eight off the hour: cityTime(8, 9, 20) is 00:09:20 UTC that day, and an hour below 8
// lands on the UTC day before.
system_clock::time_point cityTime(int hour, int minute, int second = 0) {
    using namespace std::chrono;
    return sys_days{year{2025} / June / 3} + hours{hour - 8} + minutes{minute} + seconds{second};
}

class OnScreenTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    // The test's shared clock, declared before demoServer so it exists before the server's lambda
    // can read it, and atomic so that lambda and wait() can read and move it without a lock.
    std::atomic<system_clock::time_point> now{cityTime(8, 9, 20)};
    demo::DemoServer demoServer{demo::CityData::load(KELAN_DEMO_DATA_DIR), [this] { return now.load(); }};

    void SetUp() override {
        harness.launchToHome();
        demoServer.start();
        // Points the app's main base at the demo server once it has started, so the requests of
        // every page below go to it.
        AppConfig::load(env.root(), {"--main-base=" + demoServer.base()});
    }
    void shot(const std::string& name) { testsupport::Shots(env.root()).take(harness.window(), name); }
    // Moves the app's clock and the operator's together.
    void wait(double seconds) {
        // Seconds become whole milliseconds, truncated: wait(0.5) moves the operator's clock by
        // 500 ms.
        now = now.load() + std::chrono::milliseconds(long(seconds * 1000));
        env.advance(seconds);
    }
};

TEST_F(OnScreenTest, FromTheLineDetailToItsMapTheVehicleAndTheTimetable) {
    auto detail = std::make_shared<EachBusListPage>();
    detail->setTitle("1路");
    detail->setRouteID("101");
    harness.stack()->pushViewController(detail, true);
    wait(1);
    ASSERT_TRUE(detail->menu());

    // Menu item 0 of the line detail opens the line map; item 2, further down, opens the
    // timetable.
    detail->menuDidSelectItem(*detail->menu(), 0);
    wait(1);
    auto map = harness.topAs<EachBusMapPage>();
    ASSERT_TRUE(map);
    // The line's 13 stations draw as 13 markers joined by 12 line overlays, one fewer than the
    // stations.
    EXPECT_EQ(map->stationMarkers().size(), 13u);
    EXPECT_EQ(map->mapView()->overlays().size(), 12u);
    // Two refresh periods of the rider's default of 30 s.
    wait(60);
    ASSERT_FALSE(map->busMarkers().empty());
    // Distinct overlay colours: with the operator's clock at rush hour, at least two road
    // conditions have to show.
    std::set<std::uint32_t> colours;
    for (const auto& line : map->mapView()->overlays()) colours.insert(line->color());
    EXPECT_GE(colours.size(), 2u) << "the rush hour shows more than one condition";
    shot("line-map-up");
    // The first live vehicle's name, kept to open that vehicle's own page at the end.
    const std::string vehicle = map->realTimeArray().at(0)["BusName"].stringValue();

    ASSERT_TRUE(testsupport::tap(map->directionButton()));
    wait(1);
    ASSERT_FALSE(map->busMarkers().empty());
    shot("line-map-down");
    ASSERT_TRUE(testsupport::tap(map->zoomInButton()));
    ASSERT_TRUE(testsupport::tap(map->zoomInButton()));
    wait(0.5);
    shot("line-map-zoomed");

    // Back to the line detail without animation; settle lets the pop finish before the next menu
    // choice.
    harness.stack()->popViewController(false);
    env.settle();
    detail->menuDidSelectItem(*detail->menu(), 2);
    wait(1);
    auto timetable = harness.topAs<RouteSchedulePage>();
    ASSERT_TRUE(timetable);
    EXPECT_GT(timetable->tableView()->numberOfRows(0), 10);
    shot("timetable");

    harness.stack()->popToRootViewController(false);
    env.settle();
    auto info = std::make_shared<EachBusInfo>();
    info->setTitle("车辆查询");
    info->setIdString(vehicle);
    harness.stack()->pushViewController(info, true);
    wait(1);
    ASSERT_EQ(info->panelTexts().size(), 6u);
    EXPECT_EQ(info->panelTexts()[3], "线路:1路");
    EXPECT_EQ(info->marker()->iconId(), 1004);
    shot("vehicle");
}

}  // namespace
