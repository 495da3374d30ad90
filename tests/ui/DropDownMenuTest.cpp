/*
 * Checks the drop-down menu: a list of titled rows, each with an action, that opens under a rect
 * in a given view with a slide on the app clock and closes on a row tap, a tap outside the rows or
 * close(). SetUp wires a menu button that toggles the menu, and logs each action, the close
 * preparation block and the close completion handler into events. That log fixes the order: the
 * action, then prepare at once, then closed only after the slide. The tests cover kept settings,
 * row layout, requests made during a slide with and without waiting, and menus dropped mid-slide
 * or by their own action.
 */
#include "ui/DropDownMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

// A page as the app has it: a 64-point bar area at the top holding the menu
// button, the content below it, and the list hanging from the bar's bottom.
class DropDownMenuTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(page);
        // Each item holds a title, an empty string, an image name, another empty string, a tag
        // (items()[1].tag is 1) and an action that logs "action " plus the title.
        menu = std::make_shared<ui::DropDownMenu>(std::vector<ui::DropDownMenuItem>{
            {"设置", "", "iconsettings", "", 0, [this](const ui::DropDownMenuItem& i) { events.push_back("action " + i.title); }},
            {"关于", "", "iconaboutus", "", 1, [this](const ui::DropDownMenuItem& i) { events.push_back("action " + i.title); }},
        });
        menu->setLiveBlur(true);
        menu->setBlurStyle(ui::DropDownMenu::BlurStyle::Dark);
        // Shows up as each row's image insets: left 5, top -1.
        menu->setImageOffset({5, -1});
        // Off here, so a second tap during a slide is acted on;
        // SecondRequestDuringTheSlideIsHonouredOnlyWhenNotWaiting also turns it on.
        menu->setWaitUntilAnimationIsComplete(false);
        menu->setClosePreparationBlock([this] { events.push_back("prepare"); });
        menu->setCloseCompletionHandler([this] { events.push_back("closed"); });
        menuButton->setTitle("菜单");
        // The button holds the menu weakly, so a test that resets menu really drops it, and later
        // taps of the button then do nothing.
        std::weak_ptr<ui::DropDownMenu> weak = menu;
        menuButton->addAction(ui::ControlEvent::TouchUpInside, [this, weak](ui::Control&) {
            auto m = weak.lock();
            if (!m) return;
            if (m->isOpen()) {
                m->close();
            } else {
                m->openFromRect(kRect, page);
            }
        });
        page->addSubview(menuButton);
    }

    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }

    // The area under a 64-point bar down to the screen's bottom: 64 + 504 = 568.
    static inline const ui::Rect kRect{0, 64, 320, 504};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::View> page = std::make_shared<ui::View>(ui::Screen::main().bounds());
    std::shared_ptr<ui::Button> menuButton = std::make_shared<ui::Button>(ui::Rect{280, 20, 30, 30});
    std::shared_ptr<ui::DropDownMenu> menu;
    std::vector<std::string> events;
};

TEST_F(DropDownMenuTest, KeepsItsSettings) {
    EXPECT_TRUE(menu->liveBlur());
    EXPECT_EQ(menu->blurStyle(), ui::DropDownMenu::BlurStyle::Dark);
    EXPECT_EQ(menu->imageOffset(), (ui::Size{5, -1}));
    EXPECT_FALSE(menu->waitUntilAnimationIsComplete());
    ui::DropDownMenu::BadgeStyle badge;
    badge.cornerRadius = 9;
    menu->setBadgeStyle(badge);
    EXPECT_EQ(menu->badgeStyle(), badge);
    EXPECT_EQ(menu->items().size(), 2u);
    EXPECT_EQ(menu->items()[1].tag, 1);
}

TEST_F(DropDownMenuTest, OpensWithRowsHangingFromTheTopOfTheRect) {
    ASSERT_TRUE(testsupport::tap(menuButton));
    EXPECT_TRUE(menu->isOpen());
    EXPECT_TRUE(menu->isAnimating());
    ASSERT_EQ(menu->rowCount(), 2u);
    EXPECT_EQ(menu->backgroundView()->convertRectToWindow(menu->backgroundView()->bounds()), kRect);
    const char* titles[] = {"设置", "关于"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(titles[i]);
        auto row = testsupport::findButton(*page, titles[i]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row, menu->row(i));
        const ui::Rect r = row->convertRectToWindow(row->bounds());
        EXPECT_EQ(r.x(), 0);
        EXPECT_EQ(r.width(), 320);
        // Rows stack from the rect's top at one height; with height 44 the second row starts at 64
        // + 44 = 108.
        EXPECT_EQ(r.y(), 64 + r.height() * double(i));
        EXPECT_GE(r.height(), 44);
        EXPECT_LE(r.height(), 50);
        EXPECT_EQ(row->imageEdgeInsets().left, 5);
        EXPECT_EQ(row->imageEdgeInsets().top, -1);
    }
    EXPECT_EQ(menu->row(2), nullptr);
    // The list slides in on the app clock and then stays.
    EXPECT_LT(menu->listView()->subviews().front()->presentationAlpha(), 1);
    // 0.3 seconds ends the opening slide.
    env.advance(0.3);
    EXPECT_FALSE(menu->isAnimating());
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->listView()->subviews().front()->presentationAlpha(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(DropDownMenuTest, EntryTapRunsItsActionThenClosesAndCompletesOnceAfterTheSlide) {
    testsupport::tap(menuButton);
    env.advance(0.3);
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*page, "关于")));
    EXPECT_EQ(events, (std::vector<std::string>{"action 关于", "prepare"}));
    EXPECT_FALSE(menu->isOpen());
    // The close slide ends between 0.29 and 0.31 seconds after the tap, and the completion waits
    // for that end.
    env.advance(0.29);
    EXPECT_EQ(count("closed"), 0);
    env.advance(0.02);
    EXPECT_EQ(events, (std::vector<std::string>{"action 关于", "prepare", "closed"}));
    EXPECT_EQ(page->subviews().size(), 1u);  // only the menu button is left
    // After the slide the menu no longer has a background view.
    EXPECT_EQ(menu->backgroundView(), nullptr);
    env.advance(5);
    EXPECT_EQ(count("closed"), 1);
}

// A tap 0.1 seconds into the opening slide closes the menu when not waiting. When waiting, the tap
// is ignored and the page keeps the button plus two menu views until close.
TEST_F(DropDownMenuTest, SecondRequestDuringTheSlideIsHonouredOnlyWhenNotWaiting) {
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        events.clear();
        menu->setWaitUntilAnimationIsComplete(wait);
        testsupport::tap(menuButton);
        env.advance(0.1);
        testsupport::tap(menuButton);  // still sliding down
        env.advance(1);
        EXPECT_EQ(menu->isOpen(), wait);
        EXPECT_EQ(count("closed"), wait ? 0 : 1);
        EXPECT_EQ(page->subviews().size(), wait ? 3u : 1u);
        menu->close();
        env.advance(1);
        EXPECT_FALSE(menu->isOpen());
        EXPECT_EQ(count("closed"), 1);
    }
}

// Open, start closing, and reopen 0.1 seconds into the close slide: the close's pending end must
// neither complete nor remove the rows.
TEST_F(DropDownMenuTest, ReopeningDuringTheCloseSlideKeepsItOpenWithoutACompletion) {
    testsupport::tap(menuButton);
    env.advance(0.3);
    testsupport::tap(menuButton);
    env.advance(0.1);
    testsupport::tap(menuButton);
    env.advance(1);
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(count("closed"), 0);
    EXPECT_EQ(menu->rowCount(), 2u);
    EXPECT_EQ(page->subviews().size(), 3u);
}

TEST_F(DropDownMenuTest, TapOutsideTheRowsClosesWithoutAnyAction) {
    testsupport::tap(menuButton);
    env.advance(0.3);
    // (160, 400) lies inside the rect but below both rows, which end by y = 64 + 2 × 50 = 164 at
    // most.
    EXPECT_TRUE(window->tap({160, 400}));
    env.advance(0.3);
    EXPECT_EQ(events, (std::vector<std::string>{"prepare", "closed"}));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(page->subviews().size(), 1u);
}

TEST_F(DropDownMenuTest, BadRequestsChangeNothing) {
    menu->close();                        // closed already
    menu->openFromRect(kRect, nullptr);  // no view
    env.advance(1);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(events.empty());

    // A menu with no items still opens; two taps on the page and a close together give exactly one
    // completion.
    ui::DropDownMenu empty;
    int closed = 0;
    empty.setCloseCompletionHandler([&] { ++closed; });
    empty.openFromRect(kRect, page);
    env.advance(0.3);
    EXPECT_EQ(empty.rowCount(), 0u);
    window->tap({160, 300});
    window->tap({160, 300});
    empty.close();
    env.advance(1);
    EXPECT_EQ(closed, 1);

    // A menu dropped while it slides takes its views along; its pending slide does nothing.
    menu->openFromRect(kRect, page);
    menu->close();
    menu.reset();
    env.advance(1);
    EXPECT_EQ(page->subviews().size(), 1u);
    EXPECT_EQ(count("closed"), 0);
}

TEST_F(DropDownMenuTest, ActionMayDropTheMenu) {
    // The action drops the test's only pointer to the menu while its row tap is being handled; the
    // page must still end with the button alone.
    menu->setItems({{"设置", "", "", "", 0, [this](const ui::DropDownMenuItem&) { menu.reset(); }}});
    menu->openFromRect(kRect, page);
    env.advance(0.3);
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*page, "设置")));
    env.advance(1);
    EXPECT_EQ(page->subviews().size(), 1u);
}

}  // namespace
