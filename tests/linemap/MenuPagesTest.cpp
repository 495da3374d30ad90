/*
 * Tests the app's menu pages and its calendar-unit date helper. The fixture launches the harness
 * to the home screen, and push() stacks a fresh page for each test. The date helper is tested on
 * its own: first how each supported unit moves a fixed date, then that other unit values return
 * the date unchanged and log a message. The page tests tap rows, buttons and alerts, then check
 * which page or alert appears, which URL opens and what exit status is recorded.
 */
#include <gtest/gtest.h>

#include "foundation/Date.h"
#include "info/AbuoutUs.h"
#include "info/CustomDetailPage.h"
#include "info/Tips.h"
#include "lines/BusPage.h"
#include "shell/CustomTabBar.h"
#include "shell/DateCalendarUnits.h"
#include "shell/LeftMenuViewController.h"
#include "shell/MorePage.h"
#include "shell/PublicMethodStore.h"
#include "shell/ServerBase.h"
#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "trip/RoadWayPage.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace {

class MenuPagesTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    void SetUp() override { harness.launchToHome(); }
    // Clears the exit handler after every test, because the quit test installs a lambda that
    // captures a local vector by reference, and a later exit call would then write into a
    // destroyed vector.
    void TearDown() override { ui::Application::shared().setExitHandler(nullptr); }

    // Pushes a new page with animation and advances the clock one second before returning it, so
    // each test inspects the page only after that second has passed.
    template <class Page>
    std::shared_ptr<Page> push() {
        auto page = std::make_shared<Page>();
        harness.stack()->pushViewController(page, true);
        env.advance(1);
        return page;
    }
};

TEST(CalendarUnitsTest, EachUnitMovesTheDateAndOthersLeaveIt) {
    // Fixes the offset so the formatted strings below stay the same on any machine; it is reset to
    // 0 at the end so other tests keep the default.
    foundation::setTimeZoneOffset(8 * 3600);
    // 2024-01-31 10:20:30 in UTC+8.
    const double d = 1706667630;
    struct Case {
        unsigned unit;
        std::int64_t amount;
        const char* expected;
    };
    // Worked cases from 2024-01-31: unit 8 with 1 gives 2024-02-29, the leap-year month end, and
    // with 13 gives 2025-02-28. Unit 32 with 14 crosses midnight to 00:20:30 the next day, and 256
    // with 1 moves the date seven days.
    const std::vector<Case> cases = {
        {4, 1, "2025-01-31 10:20:30"},   {4, -1, "2023-01-31 10:20:30"},  {8, 1, "2024-02-29 10:20:30"},
        {8, 13, "2025-02-28 10:20:30"},  {8, -2, "2023-11-30 10:20:30"},  {16, -1, "2024-01-30 10:20:30"},
        {16, 1, "2024-02-01 10:20:30"},  {32, 14, "2024-02-01 00:20:30"}, {64, -21, "2024-01-31 09:59:30"},
        {128, 30, "2024-01-31 10:21:00"}, {256, 1, "2024-02-07 10:20:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foundation::formatDate(TC_dateByAddingCalendarUnits(d, c.unit, c.amount), "yyyy-MM-dd HH:mm:ss"),
                  c.expected)
            << c.unit << " " << c.amount;
    }
    foundation::setTimeZoneOffset(0);
}

TEST_F(MenuPagesTest, AnUnsupportedUnitIsLoggedAndChangesNothing) {
    // Besides 0 and the unlisted bits 2 and 512, the combination 4|8 (12) also returns the input
    // date, so two supported bits given together are rejected.
    for (unsigned unit : {0u, 2u, 512u, 4u | 8u}) {
        EXPECT_EQ(TC_dateByAddingCalendarUnits(1000.5, unit, 3), 1000.5);
    }
    EXPECT_TRUE(env.logged("addCalendar does not support that calendarUnit!"));
}

TEST_F(MenuPagesTest, TheLeftMenuOpensItsPagesAsNewContent) {
    auto menu = push<LeftMenuViewController>();
    ASSERT_TRUE(menu->tableView());
    EXPECT_EQ(menu->tableView()->numberOfRows(0), 8);
    EXPECT_TRUE(testsupport::shows(*menu->view(), "线路查询"));
    EXPECT_TRUE(testsupport::shows(*menu->view(), "意见反馈"));
    ASSERT_TRUE(menu->lmbt());
    EXPECT_EQ(menu->lmbt()->btnVersion()->currentTitle(), "V 1.0.0");
    const auto t = menu->tableView()->frame();
    // The bottom bar sits directly under the table, 100 points narrower and 40 high, and the next
    // check keeps it inside the menu's bounds.
    EXPECT_EQ(menu->lmbt()->view()->frame(), (ui::Rect{t.x(), t.maxY(), t.width() - 100, 40}));
    EXPECT_LE(t.maxY() + 40, menu->view()->bounds().height());

    auto station = std::dynamic_pointer_cast<BusPage>(LeftMenuViewController::pageForRow(1));
    ASSERT_TRUE(station);
    EXPECT_EQ(station->xianLuOrZhanDian(), 1);

    // Choosing row 2 replaces the side menu's content with a navigation stack whose only page is a
    // RoadWayPage.
    menu->didSelectRow(*menu->tableView(), {0, 2});
    env.advance(1);
    auto content = std::dynamic_pointer_cast<ui::NavigationController>(harness.app()->sideMenu->contentViewController());
    ASSERT_TRUE(content);
    ASSERT_EQ(content->viewControllers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<RoadWayPage>(content->viewControllers()[0]));
}

TEST_F(MenuPagesTest, TheVersionButtonOffersTheDownload) {
    auto menu = push<LeftMenuViewController>();
    auto bar = menu->lmbt();
    // A newer version: the download is offered; with no address stored "确定" opens nothing.
    PublicMethod::setObject("NO", "版本");
    PublicMethod::setObject(foundation::Value::dictionary(), "版本信息");
    ASSERT_TRUE(testsupport::tap(bar->btnVersion()));
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "您确定要下载最新版本");
    // Confirming with button 1 opens no URL while the stored version info has no "UrlStr"; once
    // one is stored, the same tap opens exactly that address.
    alerts[0]->dismiss(1);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    EXPECT_TRUE(env.logged("version:1.0.0"));

    PublicMethod::setObject(foundation::Value::dictionary({{"UrlStr", "http://example.invalid/app"}}), "版本信息");
    ASSERT_TRUE(testsupport::tap(bar->btnVersion()));
    ui::AlertView::visibleAlerts().at(0)->dismiss(1);
    EXPECT_EQ(ui::Application::shared().openedURLs(), (std::vector<std::string>{"http://example.invalid/app"}));

    // "YES" under "版本" turns the offer into a single "关闭" alert that names the current version.
    PublicMethod::setObject("YES", "版本");
    ASSERT_TRUE(testsupport::tap(bar->btnVersion()));
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "当前版本为最新版，版本号为1.0.0");
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"关闭"}));
    alerts[0]->dismiss(0);
}

TEST_F(MenuPagesTest, TheMorePageOpensItsPagesAndQuitsThroughTheExit) {
    auto more = push<MorePage>();
    ASSERT_TRUE(more->tableview());
    EXPECT_EQ(more->tableview()->numberOfSections(), 3);
    EXPECT_EQ(more->infoArray()[2], (std::vector<std::string>{"关于我们", "法律声明", "退出系统"}));
    // Index paths are {section, row}: {2,0} opens AbuoutUs, {1,1} opens Tips, and {2,1} opens the
    // legal notice at mainAPI() plus its path. Each page is popped before the next tap.
    more->didSelectRow(*more->tableview(), {2, 0});
    env.advance(1);
    EXPECT_TRUE(harness.topAs<AbuoutUs>());
    harness.stack()->popViewController(false);
    env.settle();
    more->didSelectRow(*more->tableview(), {1, 1});
    env.advance(1);
    EXPECT_TRUE(harness.topAs<Tips>());
    harness.stack()->popViewController(false);
    env.settle();
    more->didSelectRow(*more->tableview(), {2, 1});
    env.advance(1);
    auto notice = harness.topAs<CustomDetailPage>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->urlStr(), ServerBase::mainAPI() + "BusService/user_legalnotices");
    harness.stack()->popViewController(false);
    env.settle();

    std::vector<int> exits;
    // Records exit statuses instead of quitting. Button 0 cancels and records nothing, and the
    // state stays Active until button 1 exits with status 0.
    ui::Application::shared().setExitHandler([&](int status) { exits.push_back(status); });
    more->didSelectRow(*more->tableview(), {2, 2});
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), "您确定退出此应用？");
    alerts[0]->dismiss(0);
    EXPECT_TRUE(exits.empty());
    more->didSelectRow(*more->tableview(), {2, 2});
    EXPECT_EQ(ui::Application::shared().state(), ui::Application::State::Active);
    ui::AlertView::visibleAlerts().at(0)->dismiss(1);
    EXPECT_EQ(exits, (std::vector<int>{0}));
    // Quitting tells the app it terminates, so that its delegate saves what is pending.
    EXPECT_EQ(ui::Application::shared().state(), ui::Application::State::NotRunning);

    // The version entry that no row carries: a toast when the version is the newest.
    PublicMethod::setObject("YES", "版本");
    // Selecting the title directly, with no row, sets isEXit to 1 and shows a toast rather than an
    // alert.
    more->selectTitle("版本更新");
    EXPECT_EQ(more->isEXit(), 1u);
    auto toasts = testsupport::findAll<Toast>(harness.window());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->text(), "当前版本为最新版，版本号为1.0.0");
}

TEST_F(MenuPagesTest, TheTabBarSelectsItsFirstTab) {
    // The first tab starts selected with its "_h" image. Tapping the fourth moves the highlight
    // there and shows a MorePage as the visible child.
    auto tabs = push<CustomTabBar>();
    ASSERT_EQ(tabs->buttons().size(), 4u);
    EXPECT_EQ(tabs->currentSelectedIndex(), 0);
    EXPECT_EQ(tabs->buttons()[0]->currentImageName(), "nav_1_h.png");
    EXPECT_EQ(tabs->buttons()[1]->currentImageName(), "nav_2.png");
    EXPECT_TRUE(testsupport::shows(*tabs->view(), "更多"));
    ASSERT_TRUE(testsupport::tap(tabs->buttons()[3]));
    EXPECT_EQ(tabs->currentSelectedIndex(), 3);
    EXPECT_EQ(tabs->buttons()[3]->currentImageName(), "nav_4_h.png");
    EXPECT_EQ(tabs->buttons()[0]->currentImageName(), "nav_1.png");
    EXPECT_TRUE(std::dynamic_pointer_cast<MorePage>(tabs->visibleChildren().at(0)));
}

}  // namespace
