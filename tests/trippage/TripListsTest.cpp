/*
 * Checks the page's three lower lists, its favourite plans and its life cycle. Tests tap tab
 * titles or call the table delegate methods, then compare the shown rows with what PublicMethod
 * keeps in the store. Some checks come after reopening the store, so only persisted data counts.
 * Timer, location-service and memory checks rely on env.advance to run scheduled work and on
 * back() to pop the page.
 */
#include <gtest/gtest.h>

#include "../plans/PlanFixture.h"
#include "TripFixture.h"
#include "foundation/Clock.h"
#include "info/AdvertiseTableController.h"
#include "trip/BusroutesPage.h"
#include "trip/BusroutesPageDetail.h"
#include "trip/TripPoint.h"

using namespace triptest;

namespace {

// Finds the underline as tag 1 inside the parent of the 收藏信息 button, or returns null when that
// button is missing.
class TripListsTest : public TripTest {
protected:
    std::shared_ptr<ui::View> underline(RoadWayPage& page) {
        auto tab = testsupport::findButton(*page.view(), "收藏信息");
        return tab ? tab->superview()->viewWithTag(1) : nullptr;
    }
};

TEST_F(TripListsTest, TabsSwitchTheListsAndSlideTheUnderline) {
    auto page = open();
    // The locator lies beneath every control.
    ASSERT_TRUE(page->locator());
    EXPECT_EQ(page->view()->subviews().front(), page->locator()->view());
    EXPECT_FALSE(page->tableViewFavourite()->isHidden());
    EXPECT_TRUE(page->tableViewHistory()->isHidden());
    EXPECT_TRUE(page->tableViewAdvertise()->isHidden());
    EXPECT_EQ(page->advertiseTableController()->queryType(), "City");
    // Favourites are the list shown first, and it begins at y 204.
    EXPECT_EQ(page->tableViewFavourite()->frame().y(), 204);
    struct Case {
        std::string tab;
        double x;
        int shown;  // 0 favourites, 1 history, 2 adverts
    };
    // The underline's x is 100 per tab index: 0, 100, 200. Its model frame jumps at once, while
    // its presentation frame is still moving at 0.15 s and has reached x by 0.35 s.
    for (const Case& c : std::vector<Case>{{"历史信息", 100, 1}, {"本地生活", 200, 2}, {"收藏信息", 0, 0}}) {
        ASSERT_TRUE(harness.tapTitle(c.tab));
        EXPECT_EQ(!page->tableViewFavourite()->isHidden(), c.shown == 0) << c.tab;
        EXPECT_EQ(!page->tableViewHistory()->isHidden(), c.shown == 1) << c.tab;
        EXPECT_EQ(!page->tableViewAdvertise()->isHidden(), c.shown == 2) << c.tab;
        ASSERT_TRUE(underline(*page));
        EXPECT_EQ(underline(*page)->frame(), (ui::Rect{c.x, 28, 100, 2})) << c.tab;
        env.advance(0.15);
        EXPECT_NE(underline(*page)->presentationFrame().x(), c.x) << "slides over 0.3 s";
        env.advance(0.2);
        EXPECT_EQ(underline(*page)->presentationFrame(), (ui::Rect{c.x, 28, 100, 2})) << c.tab;
    }
}

// Answers every plan request with three plans from the plan test fixture.
class TripPlanTest : public TripListsTest {
protected:
    void SetUp() override {
        TripListsTest::SetUp();
        harness.server().reply(kPlanPath, plantest::xml(plantest::reply(plantest::threePlans())));
    }
};

// A plan saved from the detail page goes to the top of the favourites, ahead of the older entry
// saved here.
TEST_F(TripPlanTest, APlanSavedOnTheDetailShowsFirstAndOpensWithoutARequest) {
    PublicMethod::saveFavouriteRoadWayPlan("旧 -> 计划", Value::dictionary({{"detail", "旧的"}}));
    auto page = open();
    EXPECT_EQ(rows(*page->tableViewFavourite()), std::vector<std::string>{"旧 -> 计划"});
    page->setPoiToField(station("20504", "市民广场", Value("中和路西侧"), "120.579636", "31.300343"), 1);
    page->setPoiToField(station("20862", "科技园", Value(), "120.597731", "31.318418"), 2);
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(RoadWayPage::kQuery)));
    env.advance(1);
    auto list = harness.topAs<BusroutesPage>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->itemDict().size(), 3u);
    // Selecting plan 0 opens its detail, and menu item 2 saves it.
    list->didSelectRow(*list->tableview(), {0, 0});
    env.advance(1);
    auto detail = harness.topAs<BusroutesPageDetail>();
    ASSERT_TRUE(detail);
    detail->menuDidSelectItem(*detail->menu(), 2);  // 收藏
    ASSERT_TRUE(detail->isFav());
    back();
    back();
    ASSERT_EQ(harness.top(), page);
    const auto shown = rows(*page->tableViewFavourite());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "市民广场 -> 科技园");

    // Opening it asks nobody: the stored plan alone, one page.
    harness.server().clearRequests();
    page->didSelectRow(*page->tableViewFavourite(), {0, 0});
    env.advance(1);
    auto again = harness.topAs<BusroutesPageDetail>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(harness.server().requests().empty());
    // The stored favourite holds one plan, so each per-plan array has one entry. The begin point
    // text comes from the stored coordinates 120.579636,31.300343.
    EXPECT_EQ(again->itemDict().size(), 1u);
    EXPECT_EQ(again->walkArray().size(), 1u);
    EXPECT_EQ(again->lineArray().size(), 1u);
    EXPECT_EQ(again->linePointArray().size(), 1u);
    EXPECT_EQ(again->currentIndex(), 0u);
    EXPECT_EQ(again->beginPoint(), "120.579636,31.300343");
    EXPECT_EQ(again->overPointName(), "科技园");
    EXPECT_EQ(again->walkArray()[0], PublicMethod::getFavouriteRoadWayPlan()[0]["walkArray"]);
    EXPECT_TRUE(again->isFav());
}

// Saving puts the newest entry first, so the rows are 丙 -> 丁, 甲 -> 乙 (二), 甲 -> 乙 (一). Deleting row
// 1 removes the 二 entry and leaves 一 at store index 1. The history h3, h2, h1 loses h2 the same
// way.
TEST_F(TripListsTest, SwipeDeleteKeepsStoreAndRowsEqual) {
    PublicMethod::saveFavouriteRoadWayPlan("甲 -> 乙", Value::dictionary({{"detail", "一"}}));
    PublicMethod::saveFavouriteRoadWayPlan("甲 -> 乙", Value::dictionary({{"detail", "二"}}));
    PublicMethod::saveFavouriteRoadWayPlan("丙 -> 丁", Value::dictionary({{"detail", "三"}}));
    const Value a = TripPoint::make("1", "1", "甲", "", "120.1", "31.1");
    const Value b = TripPoint::make("1", "2", "乙", "", "120.2", "31.2");
    for (const char* name : {"h1", "h2", "h3"}) PublicMethod::saveRoadWayHistory(a, b, name);
    auto page = open();

    auto names = [](const Value& list) {
        std::vector<std::string> out;
        for (const auto& e : list.arrayItems()) out.push_back(e["name"].stringValue());
        return out;
    };
    swipeDelete(*page->tableViewFavourite(), 1);
    EXPECT_EQ(rows(*page->tableViewFavourite()), (std::vector<std::string>{"丙 -> 丁", "甲 -> 乙"}));
    EXPECT_EQ(PublicMethod::getFavouriteRoadWayPlan()[1]["detail"].stringValue(), "一");

    ASSERT_TRUE(harness.tapTitle("历史信息"));
    swipeDelete(*page->tableViewHistory(), 1);
    EXPECT_EQ(rows(*page->tableViewHistory()), (std::vector<std::string>{"h3", "h1"}));

    // Reopening the store shows the deletions were written to the store, not just removed from the
    // rows.
    env.reopenStore();
    EXPECT_EQ(names(PublicMethod::getFavouriteRoadWayPlan()), (std::vector<std::string>{"丙 -> 丁", "甲 -> 乙"}));
    EXPECT_EQ(names(PublicMethod::getRoadWayHistory()), (std::vector<std::string>{"h3", "h1"}));
}

// ---- Life cycle

TEST_F(TripListsTest, TheNewsTimerRunsOnlyWhileThePageShows) {
    // One news item in the app makes the page start its news timer and show view 3003. Pushing the
    // map picker parks the timer at distantFuture, and popping back schedules it again.
    harness.app()->aryLastNews = Value::array({Value::dictionary({{"ID", "a"}, {"Title", "甲"}})});
    auto page = open();
    auto timer = page->newsTimer();
    ASSERT_TRUE(timer);
    EXPECT_LT(timer->fireDate(), foundation::distantFuture());
    EXPECT_TRUE(page->view()->viewWithTag(3003));
    chooseSource(*page, false, "地图选点");
    EXPECT_EQ(timer->fireDate(), foundation::distantFuture());
    back();
    EXPECT_LT(timer->fireDate(), foundation::distantFuture());
}

// A place left under set_myplace by another page moves into the empty start field when the page
// shows again. The key is then reset to an empty text rather than removed.
TEST_F(TripListsTest, TheNearbyHandOffMovesIntoTheStartField) {
    auto page = open();
    page->startField()->setText("");
    PublicMethod::setSetData("set_myplace", Value("我的位置"));
    chooseSource(*page, false, "地图选点");
    back();
    EXPECT_EQ(page->startField()->text(), "我的位置");
    EXPECT_EQ(PublicMethod::getObjectForKey("set_myplace").stringValue(), "");
    EXPECT_TRUE(PublicMethod::getObjectForKey("set_myplace").isText());
}

TEST_F(TripListsTest, AfterCloseNothingRunsAndThePageIsFreed) {
    std::weak_ptr<RoadWayPage> weakPage;
    std::weak_ptr<MapLocationViewController> weakLocator;
    std::shared_ptr<foundation::Timer> timer;
    {
        auto page = open();
        weakPage = page;
        weakLocator = page->locator();
        timer = page->newsTimer();
        type(*page, false, "市");
        ASSERT_TRUE(page->autoList());
    }
    harness.server().clearRequests();
    back();
    // Thirty seconds lets any pending lookup, timer or animation run.
    env.advance(30);
    EXPECT_TRUE(weakPage.expired());
    EXPECT_TRUE(weakLocator.expired());
    ASSERT_TRUE(timer);
    EXPECT_FALSE(timer->isValid());
    // The home page's text changes reach nobody.
    EXPECT_TRUE(harness.server().requests().empty());
    // No location service may still be running once the page is gone.
    EXPECT_EQ(mapkit::MBLocationService::runningCount(), 0);
}

}  // namespace
