/*
 * Checks the fan-out menu: a start button at a start point with its items hidden beneath it. A
 * start tap spreads the items over the whole angle out to the end radius, and an item tap or a tap
 * off the buttons folds them again. The delegate hears of opening, closing and selection, and
 * RecordingDelegate notes whether the menu was expanded at each call, which fixes the order of
 * state change and call. Folded, the menu lets taps through to the page below; unfolded, it takes
 * them. Reversed animations, out-of-range indices, an empty menu, a gone delegate and a delegate
 * that removes the menu are covered too.
 */
#include "ui/FanOutMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

// Because "will open" is expected right after a start tap, the delegate is told before isExpanded
// turns true. Likewise, "select 1" without " expanded" shows that the menu has folded before the
// selection is reported.
class RecordingDelegate : public ui::FanOutMenuDelegate {
public:
    void menuWillAnimateOpen(ui::FanOutMenu& m) override {
        events.push_back(m.isExpanded() ? "open while expanded" : "will open");
    }
    void menuWillAnimateClose(ui::FanOutMenu&) override { events.push_back("will close"); }
    void menuDidSelectItem(ui::FanOutMenu& m, int index) override {
        events.push_back("select " + std::to_string(index) + (m.isExpanded() ? " expanded" : ""));
    }
    std::vector<std::string> events;
};

// The centre of the view's bounds in window coordinates, so positions compare with kStart wherever
// the view sits.
ui::Point centreInWindow(const ui::View& v) {
    const ui::Rect r = v.convertRectToWindow(v.bounds());
    return r.center();
}

// The popup menu of a page, set up as the app does: three items, a quarter
// circle of radius 150 from a start button in the lower left corner, over a
// page that has a button of its own under the menu.
class FanOutMenuTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(page);
        below->setTitle("下面");
        below->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++belowTaps; });
        page->addSubview(below);
        std::vector<ui::FanOutMenuItemImages> items;
        // All three items share the same background images and differ only in their content image.
        for (const char* content : {"share.png", "favorites_btn.png", "feedback.png"}) {
            items.push_back({"bg-menuitem.png", "bg-menuitem-highlighted.png", content, ""});
        }
        menu = std::make_shared<ui::FanOutMenu>(
            page->bounds(), ui::FanOutMenuItemImages{"bg-addbutton.png", "bg-addbutton.png", "icon-plus.png", "icon-plus-highlighted.png"},
            items);
        menu->setDelegate(delegate);
        // A quarter circle, with items ending 150 points from the start; each move takes 0.3
        // seconds.
        menu->setMenuWholeAngle(std::numbers::pi / 2);
        menu->setNearRadius(100);
        menu->setFarRadius(150);
        menu->setEndRadius(150);
        menu->setAnimationDuration(0.3);
        menu->setStartPoint(kStart);
        page->addSubview(menu);
    }

    // 568 - 64 - 50 = 454, so the start lies at (50, 454) in window coordinates, as centreInWindow
    // checks.
    static constexpr ui::Point kStart{50, 568 - 64 - 50};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::View> page = std::make_shared<ui::View>(ui::Screen::main().bounds());
    std::shared_ptr<ui::Button> below = std::make_shared<ui::Button>(ui::Rect{140, 200, 100, 40});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ui::FanOutMenu> menu;
    int belowTaps = 0;
};

TEST_F(FanOutMenuTest, FoldedItHasItsItemsHiddenAtTheStartAndLetsTapsThrough) {
    EXPECT_EQ(menu->itemCount(), 3);
    EXPECT_EQ(menu->menuWholeAngle(), std::numbers::pi / 2);
    EXPECT_EQ(menu->nearRadius(), 100);
    EXPECT_EQ(menu->farRadius(), 150);
    EXPECT_EQ(menu->endRadius(), 150);
    EXPECT_EQ(menu->animationDuration(), 0.3);
    EXPECT_EQ(menu->rotateAngle(), 0);
    EXPECT_EQ(menu->startButton()->currentBackgroundImageName(), "bg-addbutton.png");
    EXPECT_EQ(menu->startButton()->currentImageName(), "icon-plus.png");
    EXPECT_EQ(centreInWindow(*menu->startButton()), kStart);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(menu->item(i)->isHidden());
        EXPECT_EQ(centreInWindow(*menu->item(i)), kStart);
        EXPECT_EQ(menu->item(i)->currentBackgroundImageName(), "bg-menuitem.png");
    }
    // Indices outside 0 to 2 give no item.
    EXPECT_EQ(menu->item(3), nullptr);
    EXPECT_EQ(menu->item(-1), nullptr);

    // Folded, the menu lets a tap through to the button under it.
    EXPECT_TRUE(testsupport::tap(below));
    EXPECT_EQ(belowTaps, 1);
    EXPECT_FALSE(window->tap({300, 20}));  // nothing there, and the menu does not take it
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(FanOutMenuTest, StartTapTellsTheDelegateThenSpreadsTheItemsOnTheQuarterCircle) {
    ASSERT_TRUE(testsupport::tap(menu->startButton()));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"will open"}));
    EXPECT_TRUE(menu->isExpanded());
    env.advance(0.3);
    // The quarter circle is split into two equal steps. Item 0 points straight up to (50, 304),
    // item 1 lies at 45 degrees at (50 + 106.07, 454 - 106.07), and item 2 points right to (200,
    // 454); 106.07 is 150 / √2.
    const double r = 150, diagonal = 150 / std::numbers::sqrt2;
    const ui::Point expected[] = {{kStart.x, kStart.y - r}, {kStart.x + diagonal, kStart.y - diagonal}, {kStart.x + r, kStart.y}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(menu->item(i)->isHidden());
        const ui::Point c = centreInWindow(*menu->item(i));
        EXPECT_NEAR(c.x, expected[i].x, 1e-9);
        EXPECT_NEAR(c.y, expected[i].y, 1e-9);
        EXPECT_NEAR(std::hypot(c.x - kStart.x, c.y - kStart.y), r, 1e-9);
    }
}

TEST_F(FanOutMenuTest, ItemTapReportsItsIndexAndFolds) {
    testsupport::tap(menu->startButton());
    env.advance(0.3);
    // A tap on item 1 reports index 1 and folds the menu at once, before the fold's move has run.
    ASSERT_TRUE(testsupport::tap(menu->item(1)));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"will open", "select 1"}));
    EXPECT_FALSE(menu->isExpanded());
    env.advance(0.3);
    // Once the fold's move ends, every item is hidden again.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(menu->item(i)->isHidden());
    EXPECT_TRUE(testsupport::tap(below));
    EXPECT_EQ(belowTaps, 1);
}

// Unfolded, the menu covers the page, so this tap folds it instead of reaching below; once the
// fold ends, below takes taps again.
TEST_F(FanOutMenuTest, UnfoldedATapOffTheButtonsFoldsItAndReachesNothingBelow) {
    testsupport::tap(menu->startButton());
    env.advance(0.3);
    EXPECT_TRUE(window->tap(centreInWindow(*below)));  // covered by the unfolded menu
    EXPECT_EQ(belowTaps, 0);
    EXPECT_FALSE(menu->isExpanded());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"will open", "will close"}));
    env.advance(0.3);
    testsupport::tap(below);
    EXPECT_EQ(belowTaps, 1);
}

// Open, fold 0.1 seconds in, then open again 0.1 seconds later: each start tap reverses the
// running move.
TEST_F(FanOutMenuTest, StartTapsDuringTheAnimationReverseIt) {
    testsupport::tap(menu->startButton());
    env.advance(0.1);
    testsupport::tap(menu->startButton());
    env.advance(0.1);
    testsupport::tap(menu->startButton());
    env.advance(1);  // the fold's end, overtaken, must not hide the items
    EXPECT_TRUE(menu->isExpanded());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(menu->item(i)->isHidden());
}

TEST_F(FanOutMenuTest, SetItemContentImageChangesOnlyThatItem) {
    menu->setItemContentImage(1, "favorites_btn_red.png");
    // Out-of-range indices are ignored, and the name getter gives an empty string for them.
    menu->setItemContentImage(3, "x.png");
    menu->setItemContentImage(-1, "x.png");
    const char* expected[] = {"share.png", "favorites_btn_red.png", "feedback.png"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu->itemContentImageName(i), expected[i]);
        EXPECT_EQ(menu->item(i)->currentImageName(), expected[i]);
    }
    EXPECT_EQ(menu->itemContentImageName(3), "");
}

TEST_F(FanOutMenuTest, GoneDelegateOrEmptyMenuDoNoHarm) {
    // With the test's delegate dropped, tapping start and then an item still opens and folds the
    // menu.
    delegate.reset();
    testsupport::tap(menu->startButton());
    testsupport::tap(menu->item(0));
    env.advance(1);
    EXPECT_FALSE(menu->isExpanded());

    auto empty = std::make_shared<ui::FanOutMenu>(page->bounds(), ui::FanOutMenuItemImages{}, std::vector<ui::FanOutMenuItemImages>{});
    empty->setStartPoint({300, 540});
    page->addSubview(empty);
    EXPECT_EQ(empty->itemCount(), 0);
    // With no items, itemEndPoint still answers and gives the start point for index 0.
    EXPECT_EQ(empty->itemEndPoint(0), (ui::Point{300, 540}));
    testsupport::tap(empty->startButton());
    EXPECT_TRUE(empty->isExpanded());
    env.advance(1);
}

TEST_F(FanOutMenuTest, DelegateMayRemoveTheMenuOnSelection) {
    class Dropping : public ui::FanOutMenuDelegate {
    public:
        // The delegate takes the menu out of the page from inside the selection callback.
        void menuDidSelectItem(ui::FanOutMenu& m, int) override { m.removeFromSuperview(); }
    };
    auto dropping = std::make_shared<Dropping>();
    menu->setDelegate(dropping);
    testsupport::tap(menu->startButton());
    auto item = menu->item(2);
    menu.reset();  // the page alone holds it now
    // The test keeps item alive. After the tap and the fold, page holds below alone, so the
    // removal during selection and the fold that follows both complete.
    ASSERT_TRUE(testsupport::tap(item));
    env.advance(1);
    EXPECT_TRUE(page->subviews().size() == 1u);
}

}  // namespace
