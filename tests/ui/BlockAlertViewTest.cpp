/*
 * Checks the blocking alert, which is built from a title, a message and two button titles, each
 * paired with a block; it is shown on the key window and listed by the static visibleBlockAlerts.
 * A tap on either button runs only that button's block and takes the alert away. A repeated show
 * adds the alert once, and a show after it has closed adds nothing. A block may show the next
 * alert, and an alert that is blank, dismissed without a tap, or shown with no key window still
 * behaves.
 */
#include "ui/BlockAlertView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

class BlockAlertViewTest : public testsupport::AppTest {
protected:
    // show needs a key window; OddAlertsStillClose drops this one to check that show then does
    // nothing.
    void SetUp() override { window->makeKeyAndVisible(); }

    // The left button 取消 records "left" and the right button 确定 records "right", so ran tells
    // which block a tap ran.
    std::shared_ptr<ui::BlockAlertView> makeAlert() {
        return std::make_shared<ui::BlockAlertView>(
            "到站提醒", "是否设置到站提醒？", "取消", [this] { ran.push_back("left"); }, "确定",
            [this] { ran.push_back("right"); });
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::vector<std::string> ran;
};

TEST_F(BlockAlertViewTest, AButtonRunsItsOwnBlockAndTakesTheAlertAway) {
    for (const std::string button : {"确定", "取消"}) {
        SCOPED_TRACE(button);
        ran.clear();
        auto alert = makeAlert();
        alert->show();
        alert->show();  // once is enough
        ASSERT_EQ(ui::BlockAlertView::visibleBlockAlerts().size(), 1u);
        EXPECT_TRUE(testsupport::shows(*window, "到站提醒"));
        EXPECT_TRUE(testsupport::shows(*window, "是否设置到站提醒？"));
        EXPECT_EQ(alert->box()->frame().center(), window->bounds().center());
        ASSERT_TRUE(testsupport::tap(testsupport::findButton(*window, button)));
        EXPECT_EQ(ran, (std::vector<std::string>{button == "确定" ? "right" : "left"}));
        EXPECT_TRUE(ui::BlockAlertView::visibleBlockAlerts().empty());
        EXPECT_FALSE(testsupport::shows(*window, "到站提醒"));
        alert->show();  // shown once only
        EXPECT_TRUE(ui::BlockAlertView::visibleBlockAlerts().empty());
    }
}

TEST_F(BlockAlertViewTest, ABlockMayShowTheNextAlert) {
    std::shared_ptr<ui::BlockAlertView> second;
    // The first alert's only block creates and shows the second from inside the button's handling,
    // and the second must be the one left visible afterwards.
    auto first = std::make_shared<ui::BlockAlertView>("第一", "", "", nullptr, "继续", [&] {
        second = std::make_shared<ui::BlockAlertView>("第二", "", "好", [&] { ran.push_back("second"); }, "", nullptr);
        second->show();
    });
    first->show();
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*window, "继续")));
    auto visible = ui::BlockAlertView::visibleBlockAlerts();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front(), second);
    EXPECT_EQ(second->rightButton(), nullptr);  // the only button spans the box
    EXPECT_EQ(second->leftButton()->frame().width(), second->box()->frame().width());
    ASSERT_TRUE(testsupport::tap(second->leftButton()));
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(ui::BlockAlertView::visibleBlockAlerts().empty());
}

TEST_F(BlockAlertViewTest, OddAlertsStillClose) {
    auto bare = std::make_shared<ui::BlockAlertView>("", "", "", nullptr, "", nullptr);
    bare->show();
    EXPECT_TRUE(window->tap({5, 5}));  // off the box: swallowed, alert stays
    ASSERT_EQ(ui::BlockAlertView::visibleBlockAlerts().size(), 1u);
    // An alert with every title empty still shows a button titled 确定, and a tap on it closes the
    // alert.
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*window, "确定")));
    EXPECT_TRUE(ui::BlockAlertView::visibleBlockAlerts().empty());

    auto dismissed = makeAlert();
    dismissed->show();
    // dismiss closes without running either block, and a second dismiss changes nothing.
    dismissed->dismiss();
    dismissed->dismiss();
    EXPECT_TRUE(ran.empty());

    window.reset();  // no key window: show does nothing
    auto orphan = makeAlert();
    orphan->show();
    EXPECT_FALSE(orphan->isVisible());
    EXPECT_TRUE(ui::BlockAlertView::visibleBlockAlerts().empty());
}

}  // namespace
