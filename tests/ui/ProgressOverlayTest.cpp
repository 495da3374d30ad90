/*
 * Checks that ProgressOverlay::showIn covers a parent view with an overlay that carries tag 1987,
 * shows the given text and an animating spinner in a box centred on the parent, and takes every
 * tap until hideIn or hide removes it. The fixture's page, 64 points down the window, holds a
 * button and a tap recognizer that both count into pageTaps, so a count of zero after a tap means
 * nothing under the overlay got it. showSpinnerIn puts a small spinner with the same tag on a view
 * without blocking anything.
 */
#include "ui/ProgressOverlay.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/GestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

class ProgressOverlayTest : public testsupport::AppTest {
protected:
    // The button's action and the page's own recognizer bump the same counter, so a tap that
    // reaches the page shows up however it is handled.
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(page);
        pageButton->setTitle("查询");
        pageButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++pageTaps; });
        page->addSubview(pageButton);
        page->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::TapGestureRecognizer&) { ++pageTaps; }));
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    // With y at 64, window point (160, 84) is page point (160, 20), well above the button, which
    // spans y 230 to 274 in the page.
    std::shared_ptr<ui::View> page = std::make_shared<ui::View>(ui::Rect{0, 64, 320, 504});
    std::shared_ptr<ui::Button> pageButton = std::make_shared<ui::Button>(ui::Rect{110, 230, 100, 44});
    int pageTaps = 0;
};

TEST_F(ProgressOverlayTest, CoversItsParentWithTag1987AndItsTextUntilHideIn) {
    auto overlay = ui::ProgressOverlay::showIn(page, "请稍后...");
    ASSERT_TRUE(overlay);
    EXPECT_EQ(testsupport::findTag(*page, 1987), overlay);
    // The overlay's frame is in the parent's coordinates, so equal to the parent's bounds means it
    // fills the parent exactly.
    EXPECT_EQ(overlay->frame(), page->bounds());
    EXPECT_TRUE(testsupport::shows(*page, "请稍后..."));
    EXPECT_TRUE(overlay->spinner()->isAnimating());
    EXPECT_EQ(overlay->box()->frame().center(), page->bounds().center());

    // A second show reuses it with the new text.
    EXPECT_EQ(ui::ProgressOverlay::showIn(page, "加载中..."), overlay);
    EXPECT_TRUE(testsupport::shows(*page, "加载中..."));
    EXPECT_FALSE(testsupport::shows(*page, "请稍后..."));

    // Nothing below it takes a tap while it is up.
    EXPECT_TRUE(testsupport::tap(overlay));
    // That point lies inside the overlay; the page's recognizer would count it if the overlay let
    // the tap through.
    EXPECT_TRUE(window->tap({160, 64 + 20}));
    EXPECT_EQ(pageTaps, 0);

    // Once the overlay is gone the same button takes taps again, so the count rises to 1.
    ui::ProgressOverlay::hideIn(page);
    EXPECT_EQ(testsupport::findTag(*page, 1987), nullptr);
    EXPECT_TRUE(testsupport::tap(pageButton));
    EXPECT_EQ(pageTaps, 1);
    // Each of these calls has nothing to act on: no overlay left, a null parent, or an overlay
    // already removed; the test expects each to return quietly, and showIn on a null parent to
    // give no overlay.
    ui::ProgressOverlay::hideIn(page);  // none left: fine
    ui::ProgressOverlay::hideIn(nullptr);
    EXPECT_EQ(ui::ProgressOverlay::showIn(nullptr, "x"), nullptr);
    overlay->hide();  // already gone
    overlay->hide();
}

TEST_F(ProgressOverlayTest, SmallSpinnerOnTheWindowGoesWithTheSameTag) {
    // showSpinnerIn takes a pointer to View, so the window is passed through that type.
    auto windowView = std::static_pointer_cast<ui::View>(window);
    auto spinner = ui::ProgressOverlay::showSpinnerIn(windowView, {160, 284});
    ASSERT_TRUE(spinner);
    EXPECT_EQ(testsupport::findTag(*window, 1987), spinner);
    EXPECT_EQ(spinner->center(), (ui::Point{160, 284}));
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(testsupport::tap(pageButton));  // it covers nothing
    EXPECT_EQ(pageTaps, 1);

    // The page's overlay and the window's spinner share the tag, yet removing one leaves the other
    // to its own hideIn.
    auto overlay = ui::ProgressOverlay::showIn(page, "");
    overlay->hide();
    EXPECT_EQ(testsupport::findTag(*page, 1987), nullptr);
    ui::ProgressOverlay::hideIn(windowView);
    EXPECT_EQ(testsupport::findTag(*window, 1987), nullptr);
}

}  // namespace
