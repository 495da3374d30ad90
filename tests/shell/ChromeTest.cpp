/*
 * Checks the shared chrome helpers against a key window: where a toast sits, its size and fade
 * timeline, the logo title frame and its cap, the bars of detail and main pages, the fan-out popup
 * menu's geometry and item images, and the screen-class codes. Time moves only through env.advance
 * from the AppTest base, so every fade and removal is checked at exact instants. SetUp makes the
 * window key and visible before each test body, so toasts and pages have a window to land on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "info/ShiWuZhaoLingListPage.h"
#include "info/ZiXunXinXi.h"
#include "shell/PublicMethodChrome.h"
#include "shell/Toast.h"
#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"
#include "ui/Window.h"

namespace {

// Test page that is both a BasePage and a fan-out menu delegate, so initPopupMenu can be handed a
// page with no list-page behaviour; chosen stays -1 until the menu reports a selection.
class PlainPage : public BasePage, public ui::FanOutMenuDelegate {
public:
    int chosen = -1;
    void menuDidSelectItem(ui::FanOutMenu&, int index) override { chosen = index; }
};

// Every Toast under the window, used to count how many are on screen at once.
std::vector<std::shared_ptr<Toast>> toastsOn(ui::Window& w) { return testsupport::findAll<Toast>(w); }

}  // namespace

class ChromeTest : public testsupport::AppTest {
protected:
    // Sized from the main screen's bounds as they stand when the fixture is built.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    void SetUp() override { window->makeKeyAndVisible(); }
};

TEST_F(ChromeTest, AToastFadesInStaysFadesOutAndGoes) {
    ui::View reference(ui::Rect{0, 64, 320, 480});
    // The ASSERT stops the test if show returned nothing, so the dereferences below never run on
    // an empty pointer.
    auto toast = Toast::show("网络连接不畅", reference);
    ASSERT_TRUE(toast);
    // Centred at the reference's centre x and half its height, whatever its own position.
    EXPECT_DOUBLE_EQ(toast->center().x, 160);
    // The reference starts at y 64 and is 480 tall, yet the expected y is 240 (480 / 2), not 64 +
    // 240.
    EXPECT_DOUBLE_EQ(toast->center().y, 240);
    // Text is measured in the 12-point system font inside a 200 by 100 box, and the toast is 1.2
    // times that width, so changing either the font or the box breaks this check.
    const ui::Size text = ui::TextMetrics::measure("网络连接不畅", ui::Font::system(12), {200, 100});
    EXPECT_DOUBLE_EQ(toast->frame().width(), text.width * 1.2);
    EXPECT_TRUE(testsupport::shows(*window, "网络连接不畅"));

    struct Moment {
        double at;
        double alpha;
    };
    // Timeline: alpha 0 at show, fully in by 0.3 s, held through 1.0 s, back to 0 by 1.5 s, and
    // still attached at 2.49 s.
    const Moment moments[] = {{0, 0}, {0.3, 1}, {1.0, 1}, {1.5, 0}, {2.49, 0}};
    double now = 0;
    for (const auto& m : moments) {
        // Advances only the gap since the previous row, so the clock stays cumulative: going from
        // 0.3 to 1.0 advances 0.7.
        env.advance(m.at - now);
        now = m.at;
        EXPECT_NEAR(toast->presentationAlpha(), m.alpha, 1e-6) << m.at;
        EXPECT_TRUE(toast->superview()) << m.at;
    }
    // Removal falls between 2.49 s and 2.5 s after show.
    env.advance(2.5 - now);
    EXPECT_FALSE(toast->superview());
}

// The second toast starts 0.5 s after the first. At 2.5 s the first has run its 2.5 s and is gone,
// while the second is 2.0 s into its life and stays. 0.5 s later both are gone. They share one
// centre, so they overlap.
TEST_F(ChromeTest, TwoToastsOverlapEachOnItsOwnSchedule) {
    ui::View reference(ui::Rect{0, 0, 320, 504});
    auto first = Toast::show("第一条", reference);
    env.advance(0.5);
    auto second = Toast::show("第二条", reference);
    EXPECT_EQ(toastsOn(*window).size(), 2u);
    EXPECT_EQ(first->center(), second->center());
    env.advance(2.0);
    EXPECT_FALSE(first->superview());
    EXPECT_TRUE(second->superview());
    env.advance(0.5);
    EXPECT_TRUE(toastsOn(*window).empty());
}

TEST_F(ChromeTest, TheLogoTitleSitsBetweenTheBarItemsAndNeverGrowsPast328) {
    const ui::Rect nib{0, 0, 200, 44};
    const std::string shortTitle = "公交";
    // Measured in the 17-point system font, char-wrapped in a 280-wide box of unbounded height.
    const double w = ui::TextMetrics::measure(shortTitle, ui::Font::system(17), {280, 1e6}, ui::LineBreak::CharWrap).width;
    const ui::Rect f = PublicMethod::logoTitleFrame(shortTitle, 0, 0, nib);
    EXPECT_DOUBLE_EQ(f.width(), w + 48);
    // The width is the text width plus 48. x centres that frame within 320 less 30 of margin,
    // starts 15 in and then shifts 10 right: for w 34, 15 + (320 - 30 - 48 - 34) / 2 + 10 = 129.
    EXPECT_DOUBLE_EQ(f.x(), 15 + (320 - 30 - 48 - w) / 2 + 10);
    // Custom bar items push it inwards by their width.
    const ui::Rect withButtons = PublicMethod::logoTitleFrame(shortTitle, 60, 30, nib);
    // With bar items 60 and 30 wide, the start moves to 75 and the width left to centre in shrinks
    // to 320 - 150.
    EXPECT_DOUBLE_EQ(withButtons.x(), 75 + (320 - 150 - 48 - w) / 2 + 10);

    // Two oversized titles, 180 ASCII characters and 40 CJK characters, must both clamp to a width
    // above 300 and at most 328.
    const std::string longTitle(60 * 3, 'x');
    std::string chinese;
    for (int i = 0; i < 40; ++i) chinese += "柯";
    for (const auto& title : {longTitle, chinese}) {
        const ui::Rect big = PublicMethod::logoTitleFrame(title, 0, 0, nib);
        EXPECT_LE(big.width(), 328);
        EXPECT_GT(big.width(), 300);
    }
    // The label inside shrinks to fit.
    auto logo = PublicMethod::makeLogoView(chinese);
    auto label = logo->viewWithTag<ui::Label>(1);
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    EXPECT_EQ(label->text(), chinese);
}

TEST_F(ChromeTest, BarsOfDetailAndMainPages) {
    auto root = std::make_shared<PlainPage>();
    auto nav = ui::NavigationController::make(root);
    window->setRootViewController(nav);
    auto page = std::make_shared<PlainPage>();
    page->setTitle("原来的标题");
    nav->pushViewController(page, false);
    // An empty title leaves the page's earlier title alone, while the bar still gets the
    // icontitlebg background.
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*page, "");
    EXPECT_EQ(page->title(), "原来的标题");
    EXPECT_EQ(nav->navigationBar()->backgroundImageName(), "icontitlebg");

    // The back button pops the page; the image bar comes and goes by its tag.
    PublicMethod::setNavBar(*page, "标题", false);
    // setNavBar adds the image bar under tag 1111, and the remove call finds it by that same tag.
    EXPECT_TRUE(nav->navigationBar()->viewWithTag(1111));
    PublicMethod::removeNavigationBarWithBackgroundImage(*nav->navigationBar());
    EXPECT_FALSE(nav->navigationBar()->viewWithTag(1111));
    auto back = std::dynamic_pointer_cast<ui::Button>(nav->navigationBar()->leftView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentImageName(), "iconbackbutton");
    ASSERT_TRUE(testsupport::tap(back));
    EXPECT_EQ(nav->topViewController(), root);

    // Main-page bar: the title goes on the bar, the page gets an iconrightmenu right item, and the
    // navigation controller's view gets a corner radius of 10.
    PublicMethod::setNavTitleBar(*root, "公交");
    EXPECT_EQ(nav->navigationBar()->titleText(), "公交");
    EXPECT_EQ(root->navigationItem().rightBarButtonItem->imageName(), "iconrightmenu");
    EXPECT_DOUBLE_EQ(nav->view()->layer().cornerRadius, 10);
}

TEST_F(ChromeTest, ThePopupMenuHasOneItemPerImageAndStandsHigherOnTheTwoListPages) {
    auto plain = std::make_shared<PlainPage>();
    // Two titles but three images: the count follows the image list, so an image without a title
    // still gets an item.
    auto menu = PublicMethod::initPopupMenu(*plain, {"分享", "只有一个文字"},
                                            {"share_btn.png", "advice_btn.png", "favorites_btn.png"});
    EXPECT_EQ(menu->itemCount(), 3);
    // Added as the page view's last subview, on top of everything already there.
    EXPECT_EQ(plain->view()->subviews().back(), menu);
    EXPECT_DOUBLE_EQ(menu->startPoint().x, 50);
    // Starts 50 in from the left and 50 above the bottom of a 568 screen less its 64 bar: y 454.
    EXPECT_DOUBLE_EQ(menu->startPoint().y, 568 - 64 - 50);
    // The items fan over a quarter turn, out to radius 150.
    EXPECT_NEAR(menu->menuWholeAngle(), M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(menu->endRadius(), 150);

    // Selected swaps in the _red variant of the item's image, and unselected restores the plain
    // name.
    PublicMethod::setPopupMenuItemImage(*menu, 2, true);
    EXPECT_EQ(menu->itemContentImageName(2), "favorites_btn_red.png");
    PublicMethod::setPopupMenuItemImage(*menu, 2, false);
    EXPECT_EQ(menu->itemContentImageName(2), "favorites_btn.png");

    for (auto page : std::vector<std::shared_ptr<BasePage>>{std::make_shared<ZiXunXinXi>(),
                                                           std::make_shared<ShiWuZhaoLingListPage>()}) {
        auto raised = PublicMethod::initPopupMenu(*page, {}, {"share_btn.png"});
        // These two list pages lift the start by a further 30: y 424.
        EXPECT_DOUBLE_EQ(raised->startPoint().y, 568 - 64 - 50 - 30);
    }
}

TEST_F(ChromeTest, ScreenClasses) {
    struct Case {
        double height, scale;
        ui::DeviceIdiom idiom;
        unsigned resolution;
    };
    // Codes: a 568 phone at scale 2 gives 3, 480 at 2 gives 2, and 480 at 1 or 0 gives 1; a Pad
    // gives 5 at scale 2 and 4 at 0; an unspecified idiom at 568 and scale 2 is treated as a
    // phone.
    const Case cases[] = {
        {568, 2, ui::DeviceIdiom::Phone, 3},       {480, 2, ui::DeviceIdiom::Phone, 2},
        {480, 1, ui::DeviceIdiom::Phone, 1},       {480, 0, ui::DeviceIdiom::Phone, 1},
        {568, 2, ui::DeviceIdiom::Unspecified, 3}, {1024, 2, ui::DeviceIdiom::Pad, 5},
        {1024, 0, ui::DeviceIdiom::Pad, 4},
    };
    for (const auto& c : cases) {
        ui::Screen::main().configure(320, c.height, c.scale, c.idiom);
        EXPECT_EQ(PublicMethod::currentResolution(), c.resolution) << c.height << " " << c.scale;
        // The tall-phone check holds exactly for the code-3 rows.
        EXPECT_EQ(PublicMethod::isRunningOniPhone5(), c.resolution == 3);
    }
}
