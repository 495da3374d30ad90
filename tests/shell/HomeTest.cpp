#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "foundation/RunLoop.h"
#include "foundation/TypeName.h"
#include "info/AbuoutUs.h"
#include "info/BancheViewController.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/BusPage.h"
#include "lines/MyShouCangList.h"
#include "shell/AppSideMenu.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "shell/RightMenuViewController.h"
#include "shell/settings.h"
#include "support/app/AppHarness.h"
#include "trip/NearByBuildingPage.h"
#include "trip/RoadWayPage.h"
#include "ui/Screen.h"

class HomeTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    void SetUp() override { harness.launchToHome(); }

    // The rider pans in from the right edge of the screen.
    void edgePan() { harness.window().drag({316, 300}, {200, 300}); }
    ui::DropDownMenu& menu() {
        auto right = std::dynamic_pointer_cast<RightMenuViewController>(harness.app()->sideMenu->rightMenuViewController());
        return right->menu();
    }
};

TEST_F(HomeTest, TheHomePageShowsItsTitlePagerAndElevenButtons) {
    auto home = harness.topAs<FirstPageViewController>();
    ASSERT_TRUE(home);
    EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "智慧城市.柯岚公交");
    EXPECT_FALSE(home->navigationItem().leftBarButtonItem);
    EXPECT_FALSE(home->navigationItem().rightBarButtonItem);
    EXPECT_EQ(home->bottomView->frame(), (ui::Rect{0, 360, 320, 568 - 360 - 64}));
    EXPECT_EQ(home->adArr.count(), 0u);
    auto pager = testsupport::findAll<ADView>(*home->headerView);
    ASSERT_EQ(pager.size(), 1u);
    EXPECT_EQ(pager[0]->num(), 4);
    EXPECT_TRUE(pager[0]->isAnimating());
    for (int tag = 100; tag <= 110; ++tag) EXPECT_TRUE(testsupport::findTag<ui::Button>(*home->view(), tag)) << tag;
}

// A covered home page costs nothing: its pager rests, and on the settings
// page nothing on screen changes and no timer of the main loop is due. Back
// on screen the pager shows the picture it showed and turns every 2 seconds.
TEST_F(HomeTest, ThePagerRestsWhileCoveredAndGoesOnFromTheSamePicture) {
    auto home = harness.topAs<FirstPageViewController>();
    ASSERT_TRUE(home && home->pager());
    auto pager = home->pager();
    env.advance(2.5);  // a turn or two since the home page came
    const int shown = pager->pageControl()->currentPage();
    const ui::Point offset = pager->aDScrollView()->contentOffset();

    ASSERT_TRUE(harness.tapTag(110));  // 系统设置
    env.advance(ui::ViewController::kTransitionSeconds);
    ASSERT_TRUE(harness.topAs<settings>());
    EXPECT_FALSE(pager->isAnimating());
    const auto changes = ui::View::changeCount();
    env.advance(20);
    EXPECT_EQ(ui::View::changeCount(), changes) << "the window would draw";
    EXPECT_EQ(foundation::RunLoop::main()->nextFireDate(), foundation::distantFuture());
    EXPECT_EQ(pager->pageControl()->currentPage(), shown);

    ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->leftView()));  // back
    env.advance(ui::ViewController::kTransitionSeconds);
    ASSERT_EQ(harness.top(), home);
    EXPECT_TRUE(pager->isAnimating());
    EXPECT_EQ(pager->pageControl()->currentPage(), shown);
    EXPECT_EQ(pager->aDScrollView()->contentOffset(), offset);
    env.advance(1.9 - ui::ViewController::kTransitionSeconds);
    EXPECT_EQ(pager->pageControl()->currentPage(), shown);
    env.advance(0.5);
    EXPECT_EQ(pager->pageControl()->currentPage(), (shown + 1) % 4);
    env.advance(2.0);
    EXPECT_EQ(pager->pageControl()->currentPage(), (shown + 2) % 4);
}

TEST_F(HomeTest, EachButtonPushesItsPageOnce) {
    struct Case {
        int tag;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> is;
    };
    auto bus = [](int mode) {
        return [mode](const std::shared_ptr<ui::ViewController>& p) {
            auto b = std::dynamic_pointer_cast<BusPage>(p);
            return b && b->xianLuOrZhanDian() == mode;
        };
    };
    auto of = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        return [](const std::shared_ptr<ui::ViewController>& p) { return std::dynamic_pointer_cast<T>(p) != nullptr; };
    };
    const std::vector<Case> cases = {
        {100, bus(0)},
        {101, bus(1)},
        {102, bus(2)},
        {103, of((RoadWayPage*)nullptr)},
        {104, of((NearByBuildingPage*)nullptr)},
        {105, of((ZiXunXinXi*)nullptr)},
        {106, of((MyShouCangList*)nullptr)},
        {107, of((ShiWuZhaoLingListPage*)nullptr)},
        {108, of((TravellingRouteTableView*)nullptr)},
        {109, of((BancheViewController*)nullptr)},
        {110, of((settings*)nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(harness.tapTag(c.tag));
        env.advance(ui::ViewController::kTransitionSeconds);
        ASSERT_EQ(harness.stack()->viewControllers().size(), 2u);
        EXPECT_TRUE(c.is(harness.top()));
        // The page's back button brings the rider home again.
        auto back = std::dynamic_pointer_cast<ui::Button>(harness.stack()->navigationBar()->leftView());
        ASSERT_TRUE(back);
        ASSERT_TRUE(testsupport::tap(back));
        env.advance(ui::ViewController::kTransitionSeconds);
        EXPECT_EQ(harness.stack()->viewControllers().size(), 1u);
    }
}

TEST_F(HomeTest, TheDropDownPushesTheChosenPageOnTheStackWhereItWasOpened) {
    // Opened on an inner page, so that the page pushed goes on that stack.
    ASSERT_TRUE(harness.tapTag(105));
    env.advance(ui::ViewController::kTransitionSeconds);
    edgePan();
    ASSERT_TRUE(menu().isOpen());
    env.advance(0.3);
    ASSERT_TRUE(harness.tapTitle("设置"));
    EXPECT_EQ(PublicMethod::getObjectForKey("lastselectedrightmenu").stringValue(), "settings");
    env.advance(0.3 + ui::ViewController::kTransitionSeconds);
    EXPECT_FALSE(menu().isOpen());
    ASSERT_EQ(harness.stack()->viewControllers().size(), 3u);
    EXPECT_TRUE(harness.topAs<settings>());
    EXPECT_EQ(PublicMethod::getObjectForKey("lastselectedrightmenu").stringValue(), "none");

    edgePan();
    env.advance(0.3);
    ASSERT_TRUE(harness.tapTitle("关于"));
    env.advance(0.3 + ui::ViewController::kTransitionSeconds);
    EXPECT_EQ(harness.stack()->viewControllers().size(), 4u);
    EXPECT_TRUE(harness.topAs<AbuoutUs>());
}

// Opened by the edge pan on the start page, the drop-down goes with the
// start page at the hand-over: afterwards one tap on a page's menu button
// opens it, and one more closes it.
class StartPageMenuTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    ui::DropDownMenu& menu() {
        auto right = std::dynamic_pointer_cast<RightMenuViewController>(harness.app()->sideMenu->rightMenuViewController());
        return right->menu();
    }
};

TEST_F(StartPageMenuTest, TheHandOverClosesTheDropDownSoOneTapOpensItAgain) {
    harness.launch();
    harness.window().drag({316, 300}, {200, 300});
    env.advance(0.3);
    ASSERT_TRUE(menu().isOpen());
    // The start page hands over to the home page.
    env.advance(2.0 + ui::ViewController::kTransitionSeconds);
    ASSERT_TRUE(harness.topAs<FirstPageViewController>());
    EXPECT_FALSE(menu().isOpen());
    EXPECT_FALSE(testsupport::findButton(harness.window(), "设置"));
    EXPECT_EQ(harness.stack()->viewControllers().size(), 1u);

    ASSERT_TRUE(harness.tapTag(105));
    env.advance(ui::ViewController::kTransitionSeconds);
    ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->rightView()));
    env.advance(0.3);
    EXPECT_TRUE(menu().isOpen());
    EXPECT_TRUE(testsupport::findButton(harness.window(), "设置"));
    ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->rightView()));
    env.advance(0.3 + ui::ViewController::kTransitionSeconds);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_FALSE(testsupport::findButton(harness.window(), "设置"));
    EXPECT_EQ(harness.stack()->viewControllers().size(), 2u);
}

TEST_F(HomeTest, ClosingTheDropDownWithoutAChoicePushesNothing) {
    edgePan();
    EXPECT_TRUE(menu().isOpen());
    // A second request while it still slides down closes it at once.
    harness.app()->sideMenu->presentRightMenuViewController();
    env.advance(0.3);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(harness.stack()->viewControllers().size(), 1u);
    EXPECT_EQ(PublicMethod::getObjectForKey("lastselectedrightmenu").stringValue(), "none");

    // Open, then a tap outside the list.
    edgePan();
    env.advance(0.3);
    harness.window().tap({160, 560});
    env.advance(0.3 + ui::ViewController::kTransitionSeconds);
    EXPECT_FALSE(menu().isOpen());
    EXPECT_EQ(harness.stack()->viewControllers().size(), 1u);
}

TEST_F(HomeTest, TheDropDownHangsBelowTheBarByScreenClass) {
    struct Case {
        double height, scale;
        ui::DeviceIdiom idiom;
        const char* version;
        double top;
    };
    const Case cases[] = {
        {568, 2, ui::DeviceIdiom::Phone, "7.0", 64}, {480, 2, ui::DeviceIdiom::Phone, "7.1", 64},
        {568, 2, ui::DeviceIdiom::Phone, "6.1", 45}, {480, 1, ui::DeviceIdiom::Phone, "7.0", 44},
        {1024, 2, ui::DeviceIdiom::Pad, "7.0", 44},
    };
    for (const auto& c : cases) {
        ui::Screen::main().configure(320, c.height, c.scale, c.idiom);
        ui::Screen::main().setSystemVersion(c.version);
        EXPECT_DOUBLE_EQ(AppSideMenu::dropDownTop(), c.top) << c.height << " " << c.version;
    }
}

TEST_F(HomeTest, PagesThatLeaveTheirStackCloseAndGoAway) {
    std::vector<std::weak_ptr<ui::ViewController>> gone;
    for (int tag : {100, 105, 110}) {
        ASSERT_TRUE(harness.tapTag(tag));
        env.advance(ui::ViewController::kTransitionSeconds);
        gone.push_back(harness.top());
        harness.stack()->popViewController(true);
        env.advance(ui::ViewController::kTransitionSeconds);
    }
    // Pop to root and a replaced stack close every page they take away.
    ASSERT_TRUE(harness.tapTag(106));
    env.advance(ui::ViewController::kTransitionSeconds);
    gone.push_back(harness.top());
    harness.stack()->popToRootViewController(true);
    env.advance(ui::ViewController::kTransitionSeconds);
    std::weak_ptr<ui::ViewController> oldHome = harness.top();
    harness.app()->toFirst();
    env.advance(ui::ViewController::kTransitionSeconds);
    gone.push_back(oldHome);
    for (const auto& w : gone) EXPECT_TRUE(w.expired());
    EXPECT_TRUE(harness.topAs<FirstPageViewController>());
}

// A drag that starts in the right edge's band opens the drop-down only when
// it pans mostly sideways towards the left; up, down or to the right it
// scrolls what lies under the finger, as a drag anywhere else does.
TEST_F(HomeTest, OnlyALeftwardPanFromTheEdgeOpensTheDropDownOtherDragsScrollWhatIsUnderThem) {
    // Pages whose content scrolls under the edge: 系统设置 and 资讯消息.
    for (const int opener : {110, 105}) {
        SCOPED_TRACE(opener);
        ASSERT_TRUE(harness.tapTag(opener));
        env.advance(ui::ViewController::kTransitionSeconds);
        env.settle();
        const ui::Point from{310, 480};
        std::shared_ptr<ui::ScrollView> scroll;
        for (auto v = harness.window().hitTest(from); v && !scroll; v = v->superview()) {
            scroll = std::dynamic_pointer_cast<ui::ScrollView>(v);
        }
        ASSERT_TRUE(scroll);
        // Make room to scroll down and back up.
        scroll->setContentSize({scroll->contentSize().width, std::max(scroll->contentSize().height, 2000.0)});
        const double top = scroll->contentOffset().y;

        harness.window().drag(from, {310, 200}, 10);  // straight up
        env.advance(1);
        EXPECT_FALSE(testsupport::findButton(harness.window(), "设置"));
        EXPECT_GT(scroll->contentOffset().y, top + 100) << "the content scrolls";
        const double scrolled = scroll->contentOffset().y;
        harness.window().drag({312, 200}, {318, 420}, 10);  // down, a little to the right
        env.advance(1);
        EXPECT_FALSE(testsupport::findButton(harness.window(), "设置"));
        EXPECT_LT(scroll->contentOffset().y, scrolled - 100);
        harness.window().drag({315, 300}, {290, 380}, 10);  // left, but mostly down
        env.advance(1);
        EXPECT_FALSE(testsupport::findButton(harness.window(), "设置"));

        harness.window().drag({315, 300}, {200, 330}, 10);  // left, mostly sideways
        EXPECT_TRUE(menu().isOpen());
        env.advance(0.3);
        harness.window().tap({160, 560});  // closes it
        env.advance(0.3 + ui::ViewController::kTransitionSeconds);
        ASSERT_FALSE(menu().isOpen());
        harness.stack()->popToRootViewController(false);
        env.settle();
    }
}
