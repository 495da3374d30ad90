/*
 * Checks that a line map page with hundreds of stations lays out only the markers near the visible
 * frame, and gives callout boxes only where they do not overlap. Both rules must still hold after
 * a drag and after a tap on a station. The fixture serves an empty shape and no buses, then opens
 * a page with a generated line running east. expectStationsInSightLaidOut compares the map's
 * markersInSight with every station's icon frame. Finally the view tree dump is read to check that
 * only the polylines near the frame are drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/ViewTreeDump.h"
#include "lines/EachBusMapPage.h"
#include "lines/LineRecords.h"
#include "support/app/AppHarness.h"
#include "support/app/MapGestures.h"
#include "ui/NavigationController.h"

using foundation::Value;

namespace {

// A line of n stations due east, 0.003 degrees (some 65 points at zoom 10)
// apart: each station's callout runs into its neighbours'.
std::string longLineStations(int n) {
    // Stations get ids from 1000 and names 长安路i站, with longitude stepping 0.003 from 120.3 at a
    // fixed latitude. The first entry gets no leading comma.
    std::string list;
    for (int i = 0; i < n; ++i) {
        if (i) list += ",";
        list += R"({"StationID":")" + std::to_string(1000 + i) + R"(","StationName":"长安路)" + std::to_string(i) +
                R"(站","StationPostion":{"Longitude":")" + std::to_string(120.3 + 0.003 * i) +
                R"(","Latitude":"31.2"}})";
    }
    return R"({"SegmentID":11,"StationList":[)" + list + "]}";
}

class LineMapSightTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};

    void SetUp() override {
        // One empty StaLl list and no buses, so the map holds only the stations and straight
        // stretches between them.
        harness.server().reply("/BusService/Require_RouteLine/", 200, R"([{"StaLl":[]}])");
        harness.server().reply("/BusService/QueryDetail_ByRouteID/", 200, R"({"BusPosList":[],"StalineCon":[]})");
        harness.launchToHome();
    }

    std::shared_ptr<EachBusMapPage> open(int stations) {
        auto page = std::make_shared<EachBusMapPage>();
        page->setTitle("9路");
        page->setRouteID("9");
        page->setUpInfoDict(lines::parseReply(longLineStations(stations)));
        // An empty down dictionary, so only the up direction exists.
        page->setDowmInfoDict(Value::dictionary());
        page->setDownUp("上行");
        harness.stack()->pushViewController(page, true);
        // Waiting out the transition and then one more second lets the loading requests be
        // answered before the test reads the map.
        env.advance(ui::ViewController::kTransitionSeconds);
        env.advance(1);
        return page;
    }

    // The stations whose icon lies in the map's frame, and whether each of
    // them is laid out (drawn) now.
    static void expectStationsInSightLaidOut(const mapkit::MBMapView& map,
                                             const std::vector<std::shared_ptr<mapkit::MBAnnotation>>& all) {
        // In sight, a callout box may not intersect any box laid out before it. calloutsInSight
        // counts only callouts whose icon overlaps the bounds.
        std::vector<const mapkit::MBAnnotation*> laidOut;
        std::vector<ui::Rect> callouts;
        std::size_t calloutsInSight = 0;
        for (const auto& m : map.markersInSight()) {
            laidOut.push_back(m.marker.get());
            if (!m.callout) continue;
            for (const auto& r : callouts) EXPECT_FALSE(r.intersects(m.callout->box)) << m.marker->title();
            callouts.push_back(m.callout->box);
            calloutsInSight += m.icon.intersects(map.bounds());
        }
        std::size_t inSight = 0;
        // Every station whose icon frame overlaps the bounds must be among the laid-out markers.
        for (const auto& a : all) {
            if (!map.iconFrame(*a).intersects(map.bounds())) continue;
            ++inSight;
            EXPECT_NE(std::find(laidOut.begin(), laidOut.end(), a.get()), laidOut.end()) << a->title();
        }
        EXPECT_GT(inSight, 2u);
        // Callouts only where they fit: some show, not every one.
        EXPECT_GT(calloutsInSight, 0u);
        EXPECT_LT(calloutsInSight, inSight);
        // Fewer than 150 of the 600 stations laid out shows that layout is limited to the stations
        // near the frame.
        EXPECT_LT(laidOut.size(), 150u) << "the stations near sight, not the whole line";
    }
};

}  // namespace

TEST_F(LineMapSightTest, ALongLineShowsCalloutsWhereTheyFitAndFollowsADrag) {
    auto page = open(600);
    auto map = page->mapView();
    ASSERT_TRUE(map);
    std::vector<std::shared_ptr<mapkit::MBAnnotation>> stations;
    // Only station icons are kept; the start and end markers use other icon ids.
    for (const auto& a : map->annotations()) {
        if (a->iconId() == mapkit::MBIcon::kStation) stations.push_back(a);
    }
    ASSERT_EQ(stations.size(), 600u);
    // Every station's callout is flagged as shown, even though layout gives a box to only some of
    // them.
    for (const auto& s : stations) ASSERT_TRUE(s->isCalloutShown());
    expectStationsInSightLaidOut(*map, stations);

    // Drag the line leftwards through the window, some twenty stations on.
    auto& window = harness.window();
    // The drag runs from 0.9 to 0.1 of the map's width at 0.45 of its height. Five drags right to
    // left move the view east, so the centre's x must grow.
    const ui::Point from = testsupport::openMapPoint(window, *map, 0.9, 0.45);
    const ui::Point to = testsupport::openMapPoint(window, *map, 0.1, 0.45);
    const mapkit::MapPoint before = map->worldCenter();
    for (int i = 0; i < 5; ++i) window.drag(from, to);
    ASSERT_GT(map->worldCenter().x, before.x);
    expectStationsInSightLaidOut(*map, stations);

    // A tap on a station's icon in sight brings its callout to the top.
    std::shared_ptr<mapkit::MBAnnotation> tapped;
    // Picks the first station whose icon lies between x 100 and the right edge and that has no
    // callout layout yet, so the tap has to make one.
    for (const auto& s : stations) {
        const ui::Rect icon = map->iconFrame(*s);
        if (icon.x() > 100 && icon.maxX() < map->bounds().width() && !map->calloutLayout(*s)) {
            tapped = s;
            break;
        }
    }
    ASSERT_TRUE(tapped);
    // One second passes before the tap, which must then give the station a callout layout without
    // breaking the overlap rule.
    env.advance(1);
    ASSERT_TRUE(testsupport::tapMarker(window, *map, *tapped));
    EXPECT_TRUE(map->calloutLayout(*tapped));
    expectStationsInSightLaidOut(*map, stations);

    // The stretches out of sight are not drawn: the dump marks them.
    const Value tree = display::viewTree(window);
    Value lines;
    // The polylines come from the last view in the dump that has them. 600 stations joined in
    // sequence give 599 lines.
    for (const auto& v : tree["views"].arrayItems()) {
        if (v.contains("polylines")) lines = v["polylines"];
    }
    ASSERT_EQ(lines.count(), 599u);
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const auto& line = lines[i];
        const mapkit::MapPoint a{int(line["from"][0].intValue()), int(line["from"][1].intValue())};
        const mapkit::MapPoint b{int(line["to"][0].intValue()), int(line["to"][1].intValue())};
        // The line runs due east, so only view x is tested. A line counts as near when its end
        // lies right of -kNearSight and its start lies left of width plus kNearSight. Near lines
        // must carry no "drawn" key, and all others must carry it.
        const bool near = map->viewPointFromWorld(b).x > -mapkit::MBMapView::kNearSight &&
                          map->viewPointFromWorld(a).x < map->bounds().width() + mapkit::MBMapView::kNearSight;
        EXPECT_EQ(!line.contains("drawn"), near) << i;
        drawn += near;
    }
    // Between 4 and 29 stretches near the frame: more than the screen's few, far fewer than the
    // whole line.
    EXPECT_GT(drawn, 3u);
    EXPECT_LT(drawn, 30u);
}
