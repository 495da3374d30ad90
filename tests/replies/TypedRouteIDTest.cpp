// A RouteID the rider types goes into every line-level request as one
// escaped value: its "&", "=", "#" and blank neither add keys, nor cut the
// query short, nor make the address unusable.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "RelayFixture.h"
#include "lines/EachBusMapPage.h"
#include "lines/ImageViewController.h"
#include "lines/RouteSchedulePage.h"
#include "lines/SubCateViewController.h"
#include "support/app/RequestQuery.h"

namespace {

constexpr const char* kTyped = "K 2&x=1#y";

// The city knows the typed line as its 1路: the relay asks for 101 instead.
class TypedRouteIDTest : public replies::RelayTest {
protected:
    TypedRouteIDTest() {
        harness.server().handleOthers([this](const testsupport::ReceivedRequest& r) {
            auto asked = r;
            const auto query = testsupport::queryOf(r.target);
            if (auto it = query.find("RouteID"); it != query.end() && it->second == kTyped) {
                const std::string sent = testsupport::queryValue(r.target, "RouteID");
                asked.target = replies::replaceAll(r.target, "RouteID=" + sent, "RouteID=101");
            }
            return relay(asked);
        });
    }
};

TEST_F(TypedRouteIDTest, EveryLineRequestCarriesItWhole) {
    harness.launchToHome();
    // The rider types the line's name and searches: the line detail asks the line and its counts.
    auto query = busQuery(100, kTyped);
    ASSERT_TRUE(query);
    search(*query);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    ASSERT_EQ(line->infoArray().size(), 13u);
    // A station's forecasts, a bus's picture.
    openStation(*line, 7);
    auto panel = line->subVc();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(tap(panel->view()->viewWithTag(1001)));
    slide();
    ASSERT_TRUE(harness.topAs<ImageViewController>());
    harness.stack()->popViewController(false);
    env.settle();
    // A reminder, polled.
    panel = line->subVc();
    ASSERT_TRUE(panel && tap(panel->view()->viewWithTag(34)));
    env.settle();
    ASSERT_TRUE(testsupport::tapText(window(), "打开"));
    env.advance(6);
    // The map with its live buses, the timetable, the notices.
    menuItem(line->menu(), 0);
    ASSERT_TRUE(harness.topAs<EachBusMapPage>());
    env.advance(3);
    harness.stack()->popViewController(false);
    env.settle();
    menuItem(line->menu(), 2);
    ASSERT_TRUE(harness.topAs<RouteSchedulePage>());
    harness.stack()->popViewController(false);
    env.settle();
    menuItem(line->menu(), 1);
    env.settle();

    struct Request {
        const char* path;
        std::set<std::string> keys;
    };
    const Request requests[] = {
        {"/BusService/Require_RouteStatData/", {"RouteID"}},
        {"/BusService/Query_ByRouteID/", {"RouteID", "Segmentid"}},
        {"/BusService/Query_ByStationID/", {"RouteID", "StationID"}},
        {"/BusService/Query_GetPic/", {"RouteID", "Segmentid", "StaionId", "Busid"}},
        {"/BusService/Require_BusPosition/", {"RouteID", "StationID", "PreStaNum", "Busselfid"}},
        {"/BusService/Require_RouteLine/", {"RouteID"}},
        {"/BusService/QueryDetail_ByRouteID/", {"RouteID", "Segmentid"}},
        {"/BusService/Query_LinemomentNP/", {"RouteID"}},
        {"/BusService/Query_NewInfoNP/", {"RouteID", "StationID"}},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.path);
        const auto targets = harness.server().targets(r.path);
        ASSERT_FALSE(targets.empty()) << testing::PrintToString(harness.server().targets());
        for (const auto& target : targets) {
            const auto query = testsupport::queryOf(target);
            std::set<std::string> keys;
            for (const auto& [key, value] : query) keys.insert(key);
            EXPECT_EQ(keys, r.keys) << target;
            EXPECT_EQ(query.at("RouteID"), kTyped) << target;
            EXPECT_EQ(testsupport::queryValue(target, "RouteID"), "K%202%26x%3D1%23y") << target;
        }
    }
}

}  // namespace
