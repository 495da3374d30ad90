// The About page: its fixed text, sharing it, and feedback on it.

#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "info/AbuoutUs.h"
#include "services/SharingMenu.h"
#include "shell/PublicMethodHelpers.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"

using namespace infotest;

namespace {

// Thirty-seven spaces that indent each closing line of the About text.
const std::string kIndent(37, ' ');
// The exact text the page must show: one paragraph, a blank line, then three indented lines, each
// ending in a newline.
const std::string kAboutText =
    "    柯岚鸣途公交是柯岚公交面向公众出行而推出的实时信息互动掌上平台， 其主要致力于为移动用户提供实时交通信息， "
    "它有鸣途公交电子站牌、 公交车到离站提醒、 线路信息、 乘车方案指导、 周边地图服务、 资讯推送及意见反馈等功能， "
    "公众可查询到公交车距离任意站台有多远； 并且可为您提供更快捷、 少换乘、 少步行等多种交通方案， "
    "让您随时随地能获知柯岚公交各种静动态营运信息， 实现柯岚公交与您零距离！\n\n" +
    kIndent + "权威数据：\n" + kIndent + "柯岚市公共交通(集团)\n" + kIndent + "服务电话:0000-12345678\n";

// Builds on FeedbackTest, which provides harness, env and kSlide.
class AboutPageTest : public FeedbackTest {
protected:
    // Slides the right side menu in, taps the "关于" row and waits for the push to finish; the
    // returned page is null if something other than an AbuoutUs ends up on top.
    std::shared_ptr<AbuoutUs> openFromRightMenu() {
        harness.app()->sideMenu->presentRightMenuViewController();
        env.advance(0.3);
        EXPECT_TRUE(harness.tapTitle("关于"));
        env.advance(0.3 + kSlide);
        return harness.topAs<AbuoutUs>();
    }
    // The rider unfolds the popup menu and picks an item.
    void choose(AbuoutUs& page, int item) {
        // A failed ASSERT here only ends the helper, so callers keep running with the menu
        // possibly unopened.
        ASSERT_TRUE(testsupport::tap(page.menu->startButton()));
        env.advance(0.5);
        ASSERT_TRUE(testsupport::tap(page.menu->item(item)));
        env.advance(0.5);
    }
    // The publications recorded by the shared sharing menu; the tests compare its size before and
    // after each choice.
    std::vector<services::Publication> shared() { return services::SharingMenu::shared().publications(); }
};

}  // namespace

// Opening, going back and opening again checks that the page is rebuilt each time with the same
// text, font, logo and layout.
TEST_F(AboutPageTest, TheTextIsTheSameOnEveryOpening) {
    for (int i = 0; i < 2; ++i) {
        auto page = openFromRightMenu();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->title(), "关于我们");
        EXPECT_EQ(page->textView->text(), kAboutText);
        EXPECT_FALSE(page->textView->isEditable());
        EXPECT_EQ(page->textView->font(), ui::Font::system(13));
        EXPECT_EQ(page->logo->imageName(), "57");
        // The text ends where the view ends, so its last line can be read.
        EXPECT_EQ(page->textView->frame().maxY(), page->view()->frame().height());
        page->goBack();
        env.advance(kSlide);
    }
}

// Menu item 0 asks how to share; cancelling records nothing, text sharing records the whole About
// text as passed through PublicMethod::shareText, and screenshot sharing records an image.
TEST_F(AboutPageTest, TextShareHandsTheWholeTextOverCancelSharesNothing) {
    auto page = openFromRightMenu();
    const auto before = shared().size();
    choose(*page, 0);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "选择分享方式");
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
    ASSERT_TRUE(harness.tapTitle("取消"));
    env.settle();
    EXPECT_EQ(shared().size(), before);

    choose(*page, 0);
    ASSERT_TRUE(harness.tapTitle("文字分享"));
    env.settle();
    ASSERT_EQ(shared().size(), before + 1);
    EXPECT_EQ(shared().back().content, PublicMethod::shareText(kAboutText));
    EXPECT_EQ(shared().back().mediaType, services::ShareMediaType::Text);
    // The share sheet covers the page until the rider answers it.
    auto sheet = services::SharingMenu::shared().sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"QQ", "人人网", "微信", "易信", "取消"}));
    EXPECT_FALSE(testsupport::tap(page->menu->startButton()));
    ASSERT_TRUE(harness.tapTitle("人人网"));
    env.settle();
    // Choosing a network that cannot be reached logs a failure with error code -2 instead of a
    // success.
    EXPECT_TRUE(env.logged("分享失败,错误码:-2,错误描述:无法连接到人人网"));

    choose(*page, 0);
    ASSERT_TRUE(harness.tapTitle("截图分享"));
    env.settle();
    ASSERT_EQ(shared().size(), before + 2);
    EXPECT_EQ(shared().back().mediaType, services::ShareMediaType::Image);
    // Cancelling the screenshot's share sheet removes it, and no success is ever logged.
    ASSERT_TRUE(harness.tapTitle("取消"));
    env.settle();
    EXPECT_FALSE(services::SharingMenu::shared().sheet());
    EXPECT_FALSE(env.logged("分享成功"));
}

// Menu item 1 opens the feedback page with its text box prefilled with the subject and focused;
// news set on the app beforehand must not appear, and no view tagged 3003 may be shown.
TEST_F(AboutPageTest, FeedbackOpensTheFeedbackPageWithTheSubjectAndNoNewsBar) {
    harness.app()->aryLastNews = foundation::Value::array({foundation::Value::dictionary({{"Title", "新闻一"}})});
    auto page = openFromRightMenu();
    choose(*page, 1);
    env.advance(kSlide);
    auto feedback = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->textBox->text(), "#对关于我们的意见#:");
    EXPECT_TRUE(feedback->textBox->isFirstResponder());
    EXPECT_FALSE(testsupport::findTag(*feedback->view(), 3003));
    EXPECT_FALSE(testsupport::shows(*feedback->view(), "新闻一"));
}
