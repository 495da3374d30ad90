// The feedback and About pages against the demo operator server, drawn as
// the rider sees them. The pictures go to the folder named by KELAN_SHOTS
// (for a look by eye) or else to the test's temporary folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "FeedbackFixture.h"
#include "demo/DemoServer.h"
#include "display/Renderer.h"
#include "support/app/Shots.h"
#include "info/AbuoutUs.h"
#include "info/FanKuiXiangQing.h"
#include "info/GroupBooking.h"
#include "shell/AppConfig.h"
#include "ui/FanOutMenu.h"

using namespace infotest;
using std::chrono::system_clock;

namespace {

system_clock::time_point cityTime(int hour, int minute) {
    using namespace std::chrono;
    return sys_days{year{2025} / June / 3} + hours{hour - 8} + minutes{minute};
}

class PagesOnScreenTest : public FeedbackTest {
protected:
    std::atomic<system_clock::time_point> now{cityTime(8, 0)};
    demo::DemoServer demoServer{demo::CityData::load(KELAN_DEMO_DATA_DIR), [this] { return now.load(); }};

    void SetUp() override {
        FeedbackTest::SetUp();
        demoServer.start();
        AppConfig::load(env.root(), {"--main-base=" + demoServer.base()});
    }
    void shot(const std::string& name) { testsupport::Shots(env.root()).take(window(), name); }
    void back() {
        harness.stack()->popViewController(true);
        env.advance(kSlide);
    }
};

}  // namespace

TEST_F(PagesOnScreenTest, TheFeedbackRoundTripAndTheAboutPage) {
    auto page = openFromHome();
    ASSERT_TRUE(page);
    shot("feedback-home");
    ASSERT_TRUE(testsupport::tap(page->typeButton));
    env.advance(0.3);
    shot("feedback-type-sheet");
    ASSERT_TRUE(harness.tapTitle("投诉"));
    env.advance(0.3);

    ASSERT_TRUE(testsupport::tap(page->textBox));
    window().typeText("早高峰3路车太挤，\n建议增加班次。");
    shot("feedback-typing");
    ASSERT_TRUE(testsupport::tap(page->submitButton));
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"提交成功"});
    env.advance(0.3);  // the toast has faded in
    shot("feedback-sent");
    clearToasts();

    // A minute later on the operator's clock the message has its answer.
    now = cityTime(8, 2);
    pullDown(*page);
    env.advance(1);
    ASSERT_GE(page->tableView()->numberOfRows(0), 10);
    EXPECT_EQ(page->SearchArray[0]["Content"].stringValue(), "早高峰3路车太挤，\n建议增加班次。");
    EXPECT_NE(page->SearchArray[0]["AnsContent"].stringValue(), "");
    shot("feedback-list");

    // The example with a message of several lines and a long answer.
    auto cell = page->tableView()->cellForRow({0, 2});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(testsupport::tap(cell));
    env.advance(kSlide);
    auto detail = harness.topAs<FanKuiXiangQing>();
    ASSERT_TRUE(detail);
    shot("feedback-detail");
    back();
    back();

    harness.app()->sideMenu->presentRightMenuViewController();
    env.advance(0.3);
    ASSERT_TRUE(harness.tapTitle("关于"));
    env.advance(0.3 + kSlide);
    auto about = harness.topAs<AbuoutUs>();
    ASSERT_TRUE(about);
    shot("about");
    ASSERT_TRUE(testsupport::tap(about->menu->startButton()));
    env.advance(0.5);
    shot("about-menu");
    ASSERT_TRUE(testsupport::tap(about->menu->item(1)));
    env.advance(0.5 + kSlide);
    ASSERT_TRUE(harness.topAs<TravellingRouteTableView>());
    shot("feedback-with-subject");
}

TEST_F(PagesOnScreenTest, TheSecondFeedbackPage) {
    auto page = std::make_shared<GroupBooking>();
    harness.stack()->pushViewController(page, true);
    shot("groupbooking-loading");
    env.advance(kSlide);
    ASSERT_GT(page->tableView()->numberOfRows(0), 0);
    // The older list's own names for the message and the answer fill the rows.
    auto row = page->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->viewWithTag<ui::Label>(2)->text(), page->SearchArray[0]["Content"].stringValue());
    EXPECT_NE(row->viewWithTag<ui::Label>(3)->text(), "");
    shot("groupbooking");
    ASSERT_TRUE(testsupport::tap(page->textBox));
    window().typeText("站台遮雨棚漏水，下雨天候车很不方便，希望尽快维修，并在站台增加座椅和线路图。");
    window().typeText("谢谢");
    env.advance(0.3);
    shot("groupbooking-typed");
}
