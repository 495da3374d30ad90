// The line map as the rider opens it: the line detail's menu, then 地图.
// Lines whose stations or shape replies do not line up with each other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines/EachBusListPage.h"
#include "lines/EachBusMapPage.h"
#include "support/app/AppHarness.h"
#include "support/app/Toasts.h"
#include "ui/FanOutMenu.h"
#include "ui/NavigationController.h"

using mapkit::MapPoint;

namespace mapfromdetail {

constexpr const char* kLine = "/BusService/Require_RouteStatData/";
constexpr const char* kShape = "/BusService/Require_RouteLine/";

// A station of the up direction, at a point of its own; id is the JSON text
// of its "StationID" field, or nullptr for none.
std::string station(int i, const char* id) {
    const std::string pos = R"("StationPostion":{"Longitude":"120.5)" + std::to_string(i) + R"(","Latitude":"31.2)" +
                            std::to_string(i) + R"("})";
    const std::string field = id ? std::string(R"("StationID":)") + id + "," : std::string();
    return "{" + field + R"("StationName":"站)" + std::to_string(i) + R"(",)" + pos + "}";
}

// Line 7: four stations up (101 to 104), the one at `without` carrying the
// identifier `form` in its place; three down.
std::string lineReply(std::size_t without, const char* form) {
    std::string up;
    for (int i = 0; i < 4; ++i) {
        const std::string id = "\"10" + std::to_string(i + 1) + "\"";
        up += (i ? "," : "") + station(i, std::size_t(i) == without ? form : id.c_str());
    }
    return R"([{"RouteName":"7路","SegmentList":[{"SegmentID":"11","SegmentName":"站3","StationList":[)" + up +
           R"(]},{"SegmentID":"12","SegmentName":"站0","StationList":[)" + station(3, "\"104\"") + "," +
           station(1, "\"102\"") + "," + station(0, "\"101\"") + "]}]}]";
}

// The up direction's shape, one point a stretch, for the stations named.
std::string shapeReply(const std::vector<int>& stations) {
    std::string list;
    for (int id : stations) {
        if (!list.empty()) list += ",";
        list += R"({"StationID":")" + std::to_string(id) + R"(","LineStr":"120.5,31.5"})";
    }
    return R"([{"StaLl":[)" + list + R"(]},{"StaLl":[]}])";
}

class MapFromLineDetailTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};

    void SetUp() override {
        harness.server().reply("/BusService/Query_ByRouteID/", 200, "{}");
        harness.launchToHome();
    }

    // The line detail of line 7 as the bus query page opens it, then its
    // menu's first item.
    std::shared_ptr<EachBusMapPage> openMap() {
        auto detail = std::make_shared<EachBusListPage>();
        detail->setTitle("7路");
        detail->setRouteID("7");
        harness.stack()->pushViewController(detail, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        auto menu = detail->menu();
        EXPECT_TRUE(menu);
        if (!menu) return {};
        EXPECT_TRUE(testsupport::tap(menu->startButton()));
        env.advance(menu->animationDuration() + 0.05);
        EXPECT_TRUE(testsupport::tap(menu->item(0)));
        env.advance(menu->animationDuration() + ui::ViewController::kTransitionSeconds);
        env.settle();
        return harness.topAs<EachBusMapPage>();
    }
};

// Each stretch of the up direction is drawn from its station to the next one,
// through the shape's point when its entry matched (3 points) or straight (2).
TEST_F(MapFromLineDetailTest, AStationWithoutAnIdentifierTakesNoStretchEntryPastTheEnd) {
    struct Geometry {
        const char* name;
        std::string reply;
        // Points of the three stretches with the station without an
        // identifier first, in the middle (second) and last.
        std::vector<std::size_t> first, middle, last;
    };
    const std::vector<std::size_t> straight{2, 2, 2};
    const std::vector<Geometry> geometries = {
        {"no entries", "[]", straight, straight, straight},
        {"an entry without StaLl", "[{}]", straight, straight, straight},
        {"not a list", R"({"x":1})", straight, straight, straight},
        {"shorter than the stations", shapeReply({101}), straight, {3, 2, 2}, {3, 2, 2}},
        // The last station begins no stretch, so its entry is never asked for.
        {"longer than the stations", shapeReply({101, 102, 103, 104, 105}), straight, {3, 2, 2}, {3, 3, 3}},
    };
    const std::vector<const char*> forms = {nullptr, "null", R"("")"};
    for (const auto& g : geometries) {
        harness.server().reply(kShape, 200, g.reply);
        for (const std::size_t without : {0u, 1u, 3u}) {
            for (const char* form : forms) {
                const std::string what = std::string(g.name) + ", StationID " + (form ? form : "absent") +
                                         " at station " + std::to_string(without);
                harness.server().reply(kLine, 200, lineReply(without, form));
                auto map = openMap();
                ASSERT_TRUE(map) << what;
                const auto& stations = map->stationMarkers();
                ASSERT_EQ(stations.size(), 4u) << what;
                const auto lines = map->mapView()->overlays();
                ASSERT_EQ(lines.size(), 3u) << what;
                const auto& expected = without == 0 ? g.first : without == 1 ? g.middle : g.last;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const auto& points = lines[i]->points();
                    ASSERT_EQ(points.size(), expected[i]) << what << ", stretch " << i;
                    EXPECT_EQ(points.front(), stations[i]->position()) << what << ", stretch " << i;
                    EXPECT_EQ(points.back(), stations[i + 1]->position()) << what << ", stretch " << i;
                    if (points.size() == 3) {
                        EXPECT_EQ(points[1], (MapPoint{12050000, 3150000})) << what;
                    }
                }
                EXPECT_TRUE(testsupport::toastTexts(harness.window()).empty()) << what;
                harness.stack()->popToRootViewController(false);
                env.settle();
            }
        }
    }
}

}  // namespace mapfromdetail
