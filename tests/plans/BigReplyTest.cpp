// The plan pages with a reply of over 64 KB, as a rider goes through them,
// with the main-thread check failing the test should a page parse, take or
// walk the reply on the main thread: the list shows every plan as it shows a
// small reply's, and its rows open the detail and the map of their plans.

#include <gtest/gtest.h>

#include "PlanFixture.h"
#include "net/HttpRequest.h"
#include "support/Screen.h"
#include "trip/lineMap.h"
#include "ui/ViewSearch.h"

using namespace plantest;

namespace {

constexpr int kPlans = 300;

class PlanBigReplyTest : public PlanTest {
protected:
    net::HttpRequest::MainThreadCheck was = net::HttpRequest::mainThreadCheck();
    void SetUp() override {
        PlanTest::SetUp();
        net::HttpRequest::setMainThreadCheck(net::HttpRequest::MainThreadCheck::Fail);
    }
    void TearDown() override {
        net::HttpRequest::setMainThreadCheck(was);
        PlanTest::TearDown();
    }

    // Plans of the three kinds, over and over, each with a detail of its own.
    static std::string manyPlans() {
        std::vector<PlanXml> plans;
        const auto three = threePlans();
        for (int i = 0; i < kPlans; ++i) {
            PlanXml p = three[std::size_t(i % 3)];
            p.detail += std::to_string(i);
            plans.push_back(p);
        }
        std::string body = reply(plans);
        EXPECT_GT(body.size(), net::HttpRequest::kReadAtOnce);
        return body;
    }
};

TEST_F(PlanBigReplyTest, EveryPlanIsListedAndOpensItsDetailAndMap) {
    auto small = openList();
    const auto smallRows = rows(*small);
    ASSERT_EQ(smallRows.size(), 3u);
    pop();

    serve(manyPlans());
    auto page = openList();
    ASSERT_EQ(page->tableview()->numberOfRows(0), kPlans);
    // The rows in sight, then those at the end, as the rider scrolls there.
    const auto expected = [&](std::size_t k) {
        auto row = smallRows[k % 3];
        row[1] = "方案" + std::to_string(k + 1);
        return row;
    };
    auto shown = rows(*page);
    ASSERT_GT(shown.size(), 3u);
    for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], expected(k)) << k;
    page->tableview()->scrollToRow({0, kPlans - 1}, ui::ScrollPosition::Bottom, false);
    shown = rows(*page);
    ASSERT_GT(shown.size(), 3u);
    for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k], expected(kPlans - shown.size() + k)) << k;
    // Another order asks again and shows the plans of its reply.
    ASSERT_TRUE(tapTab(*page, 3));
    EXPECT_EQ(planRequests().size(), 3u);
    EXPECT_EQ(page->tableview()->numberOfRows(0), kPlans);

    // The second row opens the detail of every plan, on the second plan.
    page->tableview()->scrollToRow({0, 0}, ui::ScrollPosition::Top, false);
    auto cell = page->tableview()->cellForRow({0, 1});
    ASSERT_TRUE(cell && ui::tapWhereShown(harness.window(), *cell));
    env.advance(ui::ViewController::kTransitionSeconds);
    auto detail = harness.topAs<BusroutesPageDetail>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->myPV()->pageCount(), kPlans);
    EXPECT_EQ(detail->currentPlan(), 1u);
    EXPECT_EQ(detail->shareText(), "从柯岚火车站->科技园的线路方案:乘游1路至市民广场1");
    EXPECT_TRUE(ui::findShownButton(*detail->view(), "方案300"));

    // Its map shows that plan's stations.
    ASSERT_TRUE(detail->menu());
    ASSERT_TRUE(testsupport::tap(detail->menu()->startButton()));
    env.advance(1);
    ASSERT_TRUE(testsupport::tap(detail->menu()->item(0)));
    env.advance(1);
    auto map = harness.topAs<lineMap>();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->stationCount(), 3u);
    EXPECT_EQ(map->stationMarkers().size(), 3u);
    EXPECT_EQ(map->mapView()->overlays().size(), 2u);
}

}  // namespace
