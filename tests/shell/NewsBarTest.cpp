/*
 * Tests the news bar that a NewsBarPage shows along its bottom edge: titles rotate from the app's
 * aryLastNews by currentNewsIndex, the list is refilled when the app becomes active again, the
 * page's timer waits while covered and ends with the page, and the tap and close buttons work. The
 * list and the index live on the app object and are shared by every page, so each test sets them
 * before opening a page. open pushes a fresh page with animation and settles, so the page's
 * appearing step has already run when it returns.
 */
#include <gtest/gtest.h>

#include "info/AdvertisingDetail.h"
#include "shell/PublicMethodNewsBar.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"
#include "ui/Label.h"

using foundation::Value;

namespace {

// A page that shows the news bar, as the main pages do.
class BarPage : public NewsBarPage {};

// n items with ID i and Title 消息i, counting from 0.
Value news(int n) {
    Value list = Value::array();
    for (int i = 0; i < n; ++i) list.append(Value::dictionary({{"ID", std::to_string(i)}, {"Title", "消息" + std::to_string(i)}}));
    return list;
}

}  // namespace

class NewsBarTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    void SetUp() override { harness.launchToHome(); }

    std::shared_ptr<BarPage> open() {
        auto page = std::make_shared<BarPage>();
        harness.stack()->pushViewController(page, true);
        env.settle();
        return page;
    }
    std::string shownTitle(BarPage& page) {
        auto label = page.view()->viewWithTag<ui::Label>(3004);
        return label ? label->text() : "(no bar)";
    }
};

TEST_F(NewsBarTest, TitlesRotateOnAppearingAndEveryTenSeconds) {
    harness.app()->aryLastNews = news(3);
    harness.app()->currentNewsIndex = 0;
    auto page = open();
    // The bar shows title 1; the resumed timer fires at once and shows title 2.
    EXPECT_EQ(shownTitle(*page), "消息2");
    auto strip = page->view()->viewWithTag(3003);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frame(), (ui::Rect{0, page->view()->frame().height() - 40, 320, 40}));
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        env.advance(10);
        seen.push_back(shownTitle(*page));
    }
    // Each 10 s tick moves one title on and wraps from the last back to 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"消息0", "消息1", "消息2", "消息0"}));

    // One item stays, at index 0.
    harness.app()->aryLastNews = news(1);
    harness.app()->currentNewsIndex = 0;
    env.advance(10);
    // With one item the index stays at 0 after a tick instead of running past the end.
    EXPECT_EQ(shownTitle(*page), "消息0");
    EXPECT_EQ(harness.app()->currentNewsIndex, 0);
}

TEST_F(NewsBarTest, ARefillWithFewerItemsStartsAgainAtTheFirst) {
    harness.app()->aryLastNews = news(5);
    harness.app()->currentNewsIndex = 0;
    auto page = open();
    env.advance(20);  // index now 4
    // After 20 s the index sits on the last of the five items.
    EXPECT_EQ(harness.app()->currentNewsIndex, 4);
    // Two items now; becoming active again reloads the list, and since index 4 is past the new end
    // it goes back to 0.
    harness.server().reply("/BusService/Query_ByNewInfoPartNP/", 200, R"([{"ID":"a","Title":"甲"},{"ID":"b","Title":"乙"}])");
    ui::Application::shared().resignActive();  // another window, and back
    ui::Application::shared().becomeActive();
    env.settle();
    EXPECT_EQ(harness.app()->currentNewsIndex, 0);
    env.advance(10);
    // The next tick moves to index 1, the second item.
    EXPECT_EQ(shownTitle(*page), "乙");
}

TEST_F(NewsBarTest, TheTimerWaitsOffScreenAndGoesWithThePage) {
    harness.app()->aryLastNews = news(3);
    auto page = open();
    auto timer = page->newsTimer();
    ASSERT_TRUE(timer && timer->isValid());
    // Another page on top: no tick of the first page changes the index.
    auto cover = std::make_shared<BasePage>();
    harness.stack()->pushViewController(cover, true);
    env.advance(1);
    // Covered, the timer is kept valid but its fire date is set to the distant future.
    EXPECT_EQ(timer->fireDate(), foundation::distantFuture());
    const auto index = harness.app()->currentNewsIndex;
    env.advance(60);
    EXPECT_EQ(harness.app()->currentNewsIndex, index);

    std::weak_ptr<BarPage> weak = page;
    // Dropping the test's own reference leaves the stack as the page's last owner, so the pop
    // should free it.
    page.reset();
    harness.stack()->popToRootViewController(true);
    env.advance(1);
    // After the pop the timer is invalid and the page freed, so the timer does not keep the page
    // alive.
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(weak.expired());
}

TEST_F(NewsBarTest, TappingOpensTheShownItemAndClosingHidesTheBarForTheRun) {
    harness.app()->aryLastNews = news(3);
    harness.app()->currentNewsIndex = 0;
    PublicMethod::setHideNewsBar(false);
    auto page = open();
    // The rider taps the title: the strip's clear button over it takes the tap.
    auto title = page->view()->viewWithTag(3004);
    ASSERT_TRUE(title);
    ASSERT_TRUE(harness.window().tap(title->convertRectToWindow(title->bounds()).center()));
    env.advance(1);
    auto detail = harness.topAs<AdvertisingDetail>();
    ASSERT_TRUE(detail);
    // The detail opens with a one-item list holding the title then shown, and that item's ID 2 is
    // marked read.
    EXPECT_EQ(detail->infoArray().count(), 1u);
    EXPECT_EQ(detail->contentDict()["Title"].stringValue(), "消息2");
    EXPECT_EQ(detail->currentIndex(), 0u);
    EXPECT_TRUE(PublicMethod::getNewsRead("2"));
    harness.stack()->popViewController(false);
    env.settle();

    // The close button: gone here and on every page opened later, the setting unchanged.
    auto close = testsupport::findAll<ui::Button>(*page->view()->viewWithTag(3003)).back();
    ASSERT_TRUE(testsupport::tap(close));
    EXPECT_FALSE(page->view()->viewWithTag(3003));
    // Closing sets only the app-wide flag; the setting stored by setHideNewsBar stays false.
    EXPECT_TRUE(harness.app()->isHideNewsBar);
    EXPECT_FALSE(PublicMethod::getHideNewsBar());
    auto other = open();
    EXPECT_FALSE(other->view()->viewWithTag(3003));
    env.advance(30);
    // Thirty seconds of ticks later the new page still has no bar.
    EXPECT_EQ(shownTitle(*other), "(no bar)");
}
