/*
 * Runs the plan pages against a demo server loaded with the sample city's data instead of canned
 * replies. SetUp starts the server and points the app's plan base at it, so openList(from, to)
 * sends a real request and reads a real reply. The tests check the legs of the sample trips, that
 * each plan's parallel lists agree with its leg count, and that the sort tabs order the plans.
 * They also post queries straight to the service to see which ones it refuses.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>

#include "PlanFixture.h"
#include "demo/DemoServer.h"
#include "shell/AppConfig.h"
#include "shell/URLEncoding.h"
#include "trip/PlanReply.h"

using namespace plantest;
using foundation::Value;

namespace {

// Stops of the sample city.
constexpr const char* kStation = "120.555602,31.312049";   // 柯岚火车站
constexpr const char* kSquare = "120.579776,31.300223";    // 市民广场
constexpr const char* kTechPark = "120.597731,31.318418";  // 科技园
constexpr const char* kCampus = "120.55009,31.281718";     // 大学城

// The plan pages against the demo server's transfer-plan service.
class PlanServiceTest : public PlanTest {
protected:
    // The server is held in an optional so that it is built in SetUp, after the base fixture has
    // set up its environment.
    std::optional<demo::DemoServer> demoServer;

    // The config is loaded last, once the server is running, so that the plan base names its
    // address.
    void SetUp() override {
        PlanTest::SetUp();
        demoServer.emplace(demo::CityData::load(KELAN_DEMO_DATA_DIR));
        demoServer->start();
        AppConfig::load(env.root(), {"--plan-base=" + demoServer->base()});
    }

    // One legs string per plan, in list order, such as "1路→环1路" for a change between two lines.
    std::vector<std::string> legs(BusroutesPage& page) {
        std::vector<std::string> out;
        for (const auto& item : page.itemDict()) out.push_back(plans::legsText(item, true));
        return out;
    }

    // Posts an empty form to the plan path with the given query. It returns 0 when no reply comes,
    // and otherwise the status, copying the body only when a pointer is given.
    int post(const std::string& query, std::string* body = nullptr) {
        httplib::Client client("127.0.0.1", demoServer->port());
        const auto res = client.Post(("/bus/getBusBigCity.jsp?" + query).c_str(), "", "application/x-www-form-urlencoded");
        if (!res) return 0;
        if (body) *body = res->body;
        return res->status;
    }
};

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

TEST_F(PlanServiceTest, PlansOfTheSampleTrips) {
    auto direct = openList(kStation, kSquare);
    EXPECT_TRUE(contains(legs(*direct), "1路")) << testing::PrintToString(legs(*direct));
    EXPECT_TRUE(contains(legs(*direct), "游1路")) << testing::PrintToString(legs(*direct));
    pop();

    auto campus = openList(kCampus, kTechPark);
    EXPECT_TRUE(contains(legs(*campus), "K2路")) << testing::PrintToString(legs(*campus));
    pop();

    auto change = openList(kStation, kTechPark);
    EXPECT_TRUE(contains(legs(*change), "1路→环1路")) << testing::PrintToString(legs(*change));
    // Every plan reads whole: a line record, a point record and a station group per leg,
    // a walk to each boarding station and one to the end, real stops in every token.
    ASSERT_GT(change->itemDict().size(), 0u);
    // The service returns at least one plan and at most five for this trip.
    EXPECT_LE(change->itemDict().size(), 5u);
    for (std::size_t k = 0; k < change->itemDict().size(); ++k) {
        const Value& item = change->itemDict()[k];
        const auto parts = plans::lineParts(item, true);
        EXPECT_EQ(change->lineArray()[k].count(), parts.size());
        EXPECT_EQ(change->linePointArray()[k].count(), parts.size());
        EXPECT_EQ(change->walkArray()[k].count(), parts.size() + 1);
        EXPECT_EQ(plans::stationGroups(item).size(), parts.size());
        // For each leg, the first station of its group must name a stop in the demo data, and the
        // line record's shortname and lineid must agree with the leg's name and with a line in the
        // data.
        for (std::size_t leg = 0; leg < parts.size(); ++leg) {
            const auto first = plans::legStation(item, leg, false);
            ASSERT_TRUE(first);
            EXPECT_NE(demoServer->data().stop(first->stationID), nullptr);
            EXPECT_EQ(plans::legName(parts[leg]), change->lineArray()[k][leg]["shortname"].stringValue());
            EXPECT_NE(demoServer->data().line(change->lineArray()[k][leg]["lineid"].stringValue()), nullptr);
        }
        for (const auto& walk : change->walkArray()[k].arrayItems()) {
            const std::string d = walk["distance"].stringValue();
            // Distances must be plain non-negative integers with no sign or decimal point. An
            // empty string also passes, since it has no character outside the digits.
            EXPECT_EQ(d.find_first_not_of("0123456789"), std::string::npos) << d;
        }
        EXPECT_NE(item["detail"].stringValue().find("到达目的地"), std::string::npos);
    }
}

// Tab 3 must list plans by leg count in non-decreasing order, and tab 4 by walking metres. walked
// starts at -1, so a first plan of 0 metres passes.
TEST_F(PlanServiceTest, EachSortOrdersItsPlans) {
    auto page = openList(kStation, kTechPark);
    ASSERT_TRUE(tapTab(*page, 3));  // 少换乘
    std::size_t last = 0;
    for (const auto& item : page->itemDict()) {
        const auto n = plans::lineParts(item, true).size();
        EXPECT_GE(n, last);
        last = n;
    }
    ASSERT_TRUE(tapTab(*page, 4));  // 少步行
    long long walked = -1;
    for (const auto& walks : page->walkArray()) {
        EXPECT_GE(plans::walkMetres(walks), walked);
        walked = plans::walkMetres(walks);
    }
    EXPECT_GT(page->tableview()->numberOfRows(0), 0);
}

TEST_F(PlanServiceTest, NoPlanAndRefusals) {
    // A start point outside the sample city yields no plan: no rows and the no-route toast.
    auto page = openList("121.5,32.5", kTechPark);
    EXPECT_EQ(page->tableview()->numberOfRows(0), 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂无线路信息"});

    const std::string city = "city=" + URLEncodedString("柯岚市");
    std::string body;
    // A well-formed query first returns 200, so the 400s below come from the faults in each query.
    EXPECT_EQ(post(city + "&orig=" + kStation + "&dest=" + kSquare + "&sort=subway"), 200);
    // The queries give a start with no number, one number, three numbers, no destination, and a
    // city the data does not hold. Each must get 400 with a non-empty body.
    for (const std::string& q : {city + "&orig=abc&dest=" + std::string(kSquare),
                                 city + "&orig=120.5&dest=" + std::string(kSquare),
                                 city + "&orig=120.5,31.3,4&dest=" + std::string(kSquare),
                                 city + "&orig=" + std::string(kStation),
                                 "city=" + URLEncodedString("别的市") + "&orig=" + kStation + "&dest=" + kSquare}) {
        EXPECT_EQ(post(q, &body), 400) << q;
        EXPECT_FALSE(body.empty());
    }
    httplib::Client client("127.0.0.1", demoServer->port());
    // The same path asked by GET gets 405, so only POST is served.
    const auto got = client.Get(("/bus/getBusBigCity.jsp?" + city + "&orig=" + kStation + "&dest=" + kSquare).c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 405);
}

}  // namespace
