/*
 * Drives the plan detail page from the fixture's replies. It checks the plan tabs and pager
 * layout, paging by tab and by swipe, and the favourite toggle as it persists through the store.
 * It also covers the map, share and feedback menu items and the step-list buttons that open
 * station and line pages. Malformed plans and out-of-range tags are shown to open nothing. Each
 * test builds a list page first, because the detail is fed from that list's arrays.
 */
#include <gtest/gtest.h>

#include "PlanFixture.h"
#include "info/TravellingRouteTableView.h"
#include "lines/EachBusListPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "services/SharingMenu.h"
#include "shell/PublicMethodStore.h"
#include "support/app/ShareSheet.h"
#include "trip/lineMap.h"
#include "ui/AlertView.h"

using namespace plantest;
using foundation::Value;

namespace {

// The title colour the selected plan tab carries, while every other tab stays black.
const ui::Color kRed = ui::Color::rgb(111.0 / 255, 168.0 / 255, 115.0 / 255);

class PlanDetailTest : public PlanTest {
protected:
    std::shared_ptr<ui::Button> tab(BusroutesPageDetail& page, int i) {
        // The plan tabs are tagged 200 plus the plan index inside the detail page's view.
        return page.view()->viewWithTag<ui::Button>(200 + i);
    }
    // The step list's button of the page shown.
    std::shared_ptr<ui::Button> stepButton(BusroutesPageDetail& page, int tag) {
        // The step list is looked up for the current page only, so a page the pager has not built
        // yields nullptr.
        auto steps = page.stepList(page.myPV()->currentPage());
        return steps ? steps->scrollView()->viewWithTag<ui::Button>(tag) : nullptr;
    }
    // Taps a step-list button and returns the page it opened (nullptr: none).
    std::shared_ptr<ui::ViewController> tapStep(BusroutesPageDetail& page, int tag) {
        auto button = stepButton(page, tag);
        if (!button) return nullptr;
        // Comparing the top controller before and after the tap tells whether anything was pushed;
        // the one-second advance lets the push complete.
        auto before = harness.top();
        button->sendActions(ui::ControlEvent::TouchUpInside);
        env.advance(1);
        auto now = harness.top();
        if (now == before) return nullptr;
        // Popping right away leaves the detail on top, so several step taps can run in a row.
        pop();
        return now;
    }
    void swipeTo(BusroutesPageDetail& page, int index) {
        auto pv = page.myPV();
        // The drag distance is the page difference times the pager width: going from page 0 to 2
        // on a 320-wide pager drags by -640.
        const double dx = (index - pv->currentPage()) * pv->frame().width();
        pv->beginDragging();
        pv->dragBy({-dx, 0});
        pv->endDragging();
        env.advance(1);
    }
    // Menu item 2 is the favourite toggle, and its image name is the visible sign of the favourite
    // state.
    std::string favouriteImage(BusroutesPageDetail& page) { return page.menu()->itemContentImageName(2); }
};

TEST_F(PlanDetailTest, TabsForSeveralPlansAndNoneForOne) {
    for (int n : {3, 5}) {
        std::vector<PlanXml> plans(std::size_t(n), PlanXml{});
        serve(reply(plans));
        auto list = openList();
        auto page = openDetail(*list, 0);
        // Tab widths split the width evenly: 3 tabs are 106 wide (318 in all) and 5 tabs are 64
        // wide (320). All tabs sit at y 10 and are 25 high.
        const double w = n == 3 ? 106 : 64;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(tab(*page, i)) << n;
            EXPECT_EQ(tab(*page, i)->frame(), (ui::Rect{i * w, 10, w, 25})) << n;
            EXPECT_EQ(tab(*page, i)->currentTitle(), "方案" + std::to_string(i + 1));
        }
        // With tabs, the pager starts below them at y 40 and the step list shows its tab header.
        EXPECT_EQ(page->myPV()->frame().origin.y, 40);
        EXPECT_TRUE(page->stepList(0)->isShowTabHeader());
        // Two pops remove the detail and then its list, so the next round starts from home.
        pop();
        pop();
    }
    serve(reply({PlanXml{}}));
    auto list = openList();
    auto page = openDetail(*list, 0);
    // A single plan gets no tab at all, and the pager moves up to 0.
    EXPECT_FALSE(page->view()->viewWithTag(200));
    EXPECT_EQ(page->myPV()->frame().origin.y, 0);
    EXPECT_FALSE(page->stepList(0)->isShowTabHeader());
}

TEST_F(PlanDetailTest, OpensAtItsIndexAndFollowsTabsAndSwipes) {
    auto list = openList();
    auto page = openDetail(*list, 2);
    EXPECT_EQ(page->myPV()->currentPage(), 2);
    // Only the page the detail opened on is built; the other pages wait until they are shown.
    EXPECT_EQ(page->myPV()->builtPages(), std::vector<int>{2});
    EXPECT_EQ(tab(*page, 2)->currentTitleColor(), kRed);
    EXPECT_EQ(tab(*page, 0)->currentTitleColor(), ui::Color::black());
    EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "线路");

    ASSERT_TRUE(testsupport::tap(tab(*page, 0)));
    EXPECT_EQ(page->myPV()->currentPage(), 0);
    EXPECT_EQ(tab(*page, 0)->currentTitleColor(), kRed);
    EXPECT_EQ(tab(*page, 2)->currentTitleColor(), ui::Color::black());

    swipeTo(*page, 1);
    EXPECT_EQ(page->myPV()->currentPage(), 1);
    EXPECT_EQ(tab(*page, 1)->currentTitleColor(), kRed);
    EXPECT_EQ(tab(*page, 0)->currentTitleColor(), ui::Color::black());
    pop();

    // An index past the plans starts at the first.
    auto stale = openDetail(*list, 7);
    EXPECT_EQ(stale->myPV()->currentPage(), 0);
    EXPECT_EQ(tab(*stale, 0)->currentTitleColor(), kRed);
}

TEST_F(PlanDetailTest, TheFavouriteToggleSurvivesLeavingAndARestart) {
    auto list = openList();
    auto page = openDetail(*list, 0);
    EXPECT_FALSE(page->isFav());
    EXPECT_EQ(favouriteImage(*page), "favorites_btn.png");
    // Selecting item 2 on a plan that is not saved stores it, turns the image red and shows one
    // success toast.
    page->menuDidSelectItem(*page->menu(), 2);
    EXPECT_TRUE(page->isFav());
    EXPECT_EQ(favouriteImage(*page), "favorites_btn_red.png");
    EXPECT_EQ(toasts(), std::vector<std::string>{"收藏成功"});

    const Value saved = PublicMethod::getFavouriteRoadWayPlan();
    // The record has 12 keys: the name, the four item fields, the three per-plan arrays, and the
    // two points and their two names.
    ASSERT_EQ(saved.count(), 1u);
    const Value& f = saved[0];
    EXPECT_EQ(f["name"].stringValue(), "柯岚火车站 -> 科技园");
    for (const char* key : {"line", "station", "distance", "detail"}) EXPECT_EQ(f[key], list->itemDict()[0][key]) << key;
    EXPECT_EQ(f["walkArray"], list->walkArray()[0]);
    EXPECT_EQ(f["lineArray"], list->lineArray()[0]);
    EXPECT_EQ(f["linePointArray"], list->linePointArray()[0]);
    EXPECT_EQ(f["beginPoint"].stringValue(), "120.555602,31.312049");
    EXPECT_EQ(f["overPoint"].stringValue(), "120.597731,31.318418");
    EXPECT_EQ(f["beginPointName"].stringValue(), "柯岚火车站");
    EXPECT_EQ(f["overPointName"].stringValue(), "科技园");
    EXPECT_EQ(f.count(), 12u);

    // Another plan of the same trip is not the saved one.
    swipeTo(*page, 1);
    EXPECT_FALSE(page->isFav());
    // The image only refreshes when the menu is about to open, so it is checked after that call.
    page->menuWillAnimateOpen(*page->menu());
    EXPECT_EQ(favouriteImage(*page), "favorites_btn.png");
    pop();

    // Reopened after a restart, from the list and as a saved plan: red before any page change.
    env.reopenStore();
    auto again = openDetail(*list, 0);
    EXPECT_TRUE(again->isFav());
    EXPECT_EQ(favouriteImage(*again), "favorites_btn_red.png");
    pop();
    // The saved record rebuilds the detail by itself, and its step button 1301 still shows the
    // second leg's line.
    auto fromSaved = openSaved(PublicMethod::getFavouriteRoadWayPlan()[0]);
    EXPECT_TRUE(fromSaved->isFav());
    fromSaved->menuWillAnimateOpen(*fromSaved->menu());
    EXPECT_EQ(favouriteImage(*fromSaved), "favorites_btn_red.png");
    EXPECT_EQ(stepButton(*fromSaved, 1301)->currentTitle(), "环1路(市民广场-科技园)  约35分钟");
    clearToasts();
    // Toggling on a saved plan removes it, leaving the store empty and showing the cancel toast.
    fromSaved->menuDidSelectItem(*fromSaved->menu(), 2);
    EXPECT_FALSE(fromSaved->isFav());
    EXPECT_EQ(favouriteImage(*fromSaved), "favorites_btn.png");
    EXPECT_EQ(toasts(), std::vector<std::string>{"取消收藏成功"});
    EXPECT_EQ(PublicMethod::getFavouriteRoadWayPlan().count(), 0u);
}

TEST_F(PlanDetailTest, APlanWithoutDetailIsFoundAgain) {
    PlanXml plan;
    // The detail element is removed from the reply entirely, not just left empty, so the list's
    // item has no detail key.
    plan.detail = "";
    std::string body = reply({plan});
    const auto at = body.find("<detail></detail>");
    body.erase(at, std::string("<detail></detail>").size());
    serve(body);
    auto list = openList();
    ASSERT_FALSE(list->itemDict()[0].contains("detail"));
    auto page = openDetail(*list, 0);
    page->menuDidSelectItem(*page->menu(), 2);
    EXPECT_TRUE(page->isFav());
    pop();
    auto again = openDetail(*list, 0);
    // The favourite match still works for an item that lacks detail, both for saving and for later
    // lookup and removal.
    EXPECT_TRUE(again->isFav());
    again->menuDidSelectItem(*again->menu(), 2);
    EXPECT_FALSE(again->isFav());
    EXPECT_EQ(PublicMethod::getFavouriteRoadWayPlan().count(), 0u);

    // The store compares the stored side by its "%@" text too: one entry however often saved.
    const Value record = Value::dictionary({{"line", "1路"}});
    // Saving the same name and record twice keeps a single entry.
    PublicMethod::saveFavouriteRoadWayPlan("甲 -> 乙", record);
    PublicMethod::saveFavouriteRoadWayPlan("甲 -> 乙", record);
    EXPECT_EQ(PublicMethod::getFavouriteRoadWayPlan().count(), 1u);
    EXPECT_TRUE(PublicMethod::isFavouriteRoadWayPlan("甲 -> 乙", "(null)"));
    PublicMethod::deleteFavouriteRoadWayPlan("甲 -> 乙", "(null)");
    EXPECT_EQ(PublicMethod::getFavouriteRoadWayPlan().count(), 0u);
}

TEST_F(PlanDetailTest, MapShareAndFeedback) {
    auto list = openList();
    auto page = openDetail(*list, 1);
    // Item 0 opens the line map, fed with plan 1's walk, line-point and item data. It also stores
    // both endpoints and their names under the beiginOverpoint key.
    page->menuDidSelectItem(*page->menu(), 0);
    env.advance(1);
    auto map = harness.topAs<lineMap>();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->walkArray(), list->walkArray()[1]);
    EXPECT_EQ(map->busArray(), list->linePointArray()[1]);
    EXPECT_EQ(map->huanChengArray(), list->itemDict()[1]);
    EXPECT_EQ(PublicMethod::getObjectForKey("beiginOverpoint"),
              Value::array({"120.555602,31.312049", "120.597731,31.318418", "柯岚火车站", "科技园"}));
    pop();

    // The share text joins the two endpoint names with the plan's detail; plan 1 is the fixture's
    // single-leg plan.
    EXPECT_EQ(page->shareText(), "从柯岚火车站->科技园的线路方案:乘游1路至市民广场");
    auto& sharing = services::SharingMenu::shared();
    const auto shared = sharing.publications().size();
    // Item 1 raises alert 800. Dismissing it with button 1 adds one publication whose content
    // holds the share text, then the share sheet is cancelled.
    page->menuDidSelectItem(*page->menu(), 1);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->tag(), 800);
    alerts[0]->dismiss(1);
    env.settle();
    ASSERT_EQ(sharing.publications().size(), shared + 1);
    EXPECT_NE(sharing.publications().back().content.value_or("").find(page->shareText()), std::string::npos);
    EXPECT_TRUE(testsupport::answerShareSheet(harness.window(), env, "取消"));

    // Item 3 opens the feedback page, pre-filled with both endpoint names.
    page->menuDidSelectItem(*page->menu(), 3);
    env.advance(1);
    auto advice = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->text(), "#对柯岚火车站到科技园的意见#:");
}

TEST_F(PlanDetailTest, StepButtonsOpenBoardsAndLines) {
    auto list = openList();
    auto page = openDetail(*list, 0);
    // Step tags are 1000 plus k for walking to leg k, 1100 plus k for boarding and 1200 plus k for
    // alighting. The page opened carries the station ID from the third field of the matching
    // station token.
    auto walkTo = std::dynamic_pointer_cast<EveryBusInZhanDianPage>(tapStep(*page, 1000));
    auto boarding = std::dynamic_pointer_cast<EveryBusInZhanDianPage>(tapStep(*page, 1100));
    auto alighting = std::dynamic_pointer_cast<EveryBusInZhanDianPage>(tapStep(*page, 1200));
    ASSERT_TRUE(walkTo && boarding && alighting);
    EXPECT_EQ(walkTo->title(), "柯岚火车站");
    EXPECT_EQ(walkTo->stationID(), "20681");
    EXPECT_EQ(boarding->stationID(), "20681");
    EXPECT_EQ(alighting->title(), "市民广场");
    EXPECT_EQ(alighting->stationID(), "20504");
    // Boarding leg 1 uses the first token of the second station group, ID 20501.
    auto secondBoarding = std::dynamic_pointer_cast<EveryBusInZhanDianPage>(tapStep(*page, 1101));
    ASSERT_TRUE(secondBoarding);
    EXPECT_EQ(secondBoarding->stationID(), "20501");

    // Tag 1300 plus k opens leg k's line, with the RouteID from lines[k] and the title cut at the
    // line text's "(".
    auto line = std::dynamic_pointer_cast<EachBusListPage>(tapStep(*page, 1301));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->title(), "环1路");
    EXPECT_EQ(line->routeID(), "501");
}

TEST_F(PlanDetailTest, MalformedPlansOpenNothing) {
    PlanXml plan;
    plan.line = "1路(a-b)";
    // The plan's line and station text hold a single leg, so tags for legs 1 and 2 below have no
    // stations to open.
    plan.station = "(\"a;1,1;1\",\"b;1,1\")";  // the alighting token lacks its StationID
    plan.walks = {10, 20, 30};
    plan.lines = {{"101", "1路"}, {"", "2路"}, {"103", "3路"}};
    serve(reply({plan}));
    auto list = openList();
    auto page = openDetail(*list, 0);
    EXPECT_TRUE(tapStep(*page, 1100));
    EXPECT_FALSE(tapStep(*page, 1200));
    for (int tag : {1001, 1101, 1201, 1002, 1102, 1202}) EXPECT_FALSE(tapStep(*page, tag)) << tag;
    EXPECT_FALSE(tapStep(*page, 1301));  // a line record without its RouteID
    // lines still has a third record, ID 103, so its line button opens even though the line text
    // has only one leg.
    EXPECT_TRUE(tapStep(*page, 1302));

    // Buttons past the plan's lists, and tags below the ranges.
    ui::Button beyond;
    // These tags fall between or beyond the step ranges. btnStation_Pressed is fed only tags below
    // 1300, while btnRoute_Pressed gets all of them, and none may push a page.
    for (int tag : {999, 1099, 1150, 1250, 1299, 1310}) {
        beyond.setTag(tag);
        auto before = harness.top();
        if (tag < 1300) page->btnStation_Pressed(beyond);
        page->btnRoute_Pressed(beyond);
        env.advance(1);
        EXPECT_EQ(harness.top(), before) << tag;
    }
}

}  // namespace

namespace {

// A step button tapped while the pages still glide after a swipe belongs to
// the plan of the page it stands on, not to the page the swipe left.
TEST_F(PlanDetailTest, AStepTappedWhileThePagesStillMoveActsOnItsOwnPlan) {
    // Tapping the row text opens the detail on plan 0, the way a rider would.
    openList();
    ASSERT_TRUE(testsupport::tapText(harness.window(), "方案1"));
    env.advance(1);
    auto page = harness.topAs<BusroutesPageDetail>();
    ASSERT_TRUE(page);
    const ui::Rect pager = page->myPV()->convertRectToWindow(page->myPV()->bounds());
    // A 200-point leftward drag in 8 steps leaves the pager still decelerating towards page 1.
    harness.window().drag({pager.maxX() - 40, pager.midY()}, {pager.maxX() - 240, pager.midY()}, 8);
    ASSERT_TRUE(page->myPV()->isDecelerating());
    auto steps = page->stepList(1);
    ASSERT_TRUE(steps);
    // The line's button, where the rider sees its first letters.
    auto button = steps->scrollView()->viewWithTag(1300);
    ASSERT_TRUE(button);
    const ui::Rect shown = button->convertRectToWindow(button->bounds());
    // The tap point must lie inside the pager's visible area, or the window tap would miss the
    // button.
    ASSERT_LT(shown.x() + 20, pager.maxX());
    ASSERT_TRUE(harness.window().tap({shown.x() + 20, shown.midY()}));
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "301");
    EXPECT_EQ(line->title(), "游1路");
}

}  // namespace
