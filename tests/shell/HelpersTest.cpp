/*
 * Covers the PublicMethod helpers: coordinate formatting, the tip tables, share text and the share
 * flow through the sharing menu, plus the nearby panel that reports each control to its owning
 * page. formatLonLat and getTipsList run as plain tests. The share test launches the app to its
 * home page first. The panel tests set the owner page as a key window's root before each test
 * body.
 */
#include <gtest/gtest.h>

#include "services/SharingMenu.h"
#include "shell/NearbyPanel.h"
#include "shell/PublicMethodHelpers.h"
#include "support/app/AppHarness.h"
#include "ui/Screen.h"

using foundation::Value;

TEST(FormatLonLat, ExactDecimalDegrees) {
    struct Case {
        Value in;
        const char* out;
    };
    // Integer input counts in units of 0.00001 degree: 12058342 becomes 120.58342, and trailing
    // zeros are dropped (3130100 gives 31.301). Input that already has a decimal point passes
    // through unchanged, whether string or number. Non-numeric or empty input gives NaN, and -0
    // prints 0. The 23-digit input keeps every digit, so the scaling is exact decimal rather than
    // through double.
    const Case cases[] = {
        {"12000000", "120"},      {"2600000", "26"},  {"-5", "-0.00005"}, {"12058342", "120.58342"},
        {"3130100", "31.301"},    {"0", "0"},         {"-0", "0"},        {"120.58342", "120.58342"},
        {Value(12058342), "120.58342"}, {Value(31.3), "31.3"}, {"abc", "NaN"}, {Value(), "NaN"},
        {"99999999999999999999999", "999999999999999999.99999"},
    };
    for (const auto& c : cases) EXPECT_EQ(PublicMethod::formatLonLat(c.in), c.out) << c.in.description();
}

TEST(TipsList, TheTablesOfEachKey) {
    struct Case {
        const char* key;
        std::size_t count;
    };
    // Expected size of each key's table; unknown and empty keys give an empty list.
    for (const auto& c : {Case{"tipsroudplandetail", 2}, Case{"tipsroudplan", 3}, Case{"tipsMore", 12},
                          Case{"tipsstationlist", 4}, Case{"tipsstationinfo", 1}, Case{"tipsfavorites", 1},
                          Case{"nothing", 0}, Case{"", 0}}) {
        EXPECT_EQ(PublicMethod::getTipsList(c.key).count(), c.count) << c.key;
    }
    const Value more = PublicMethod::getTipsList("tipsMore");
    const Value stations = PublicMethod::getTipsList("tipsstationlist");
    // tipsMore holds station tips too: its entries 3 and 11 equal station entries 0 and 3.
    EXPECT_EQ(more[3], stations[0]);
    EXPECT_EQ(more[11], stations[3]);
    EXPECT_EQ(stations[0].stringValue().substr(0, 1), "|");
}

class ShareTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
};

TEST_F(ShareTest, TextAndScreenshotPublications) {
    harness.launchToHome();
    // The link appended to every share text.
    const std::string web = "http://127.0.0.1:8765/app";
    EXPECT_EQ(PublicMethod::shareText(std::nullopt),
              "我正在使用“岑桥鸣途公交”查询平台。随时查看公交信息，乘车出行尽在掌握。欢迎大家分享使用“岑桥鸣途公交”。" + web);
    // An empty string is treated the same as no line.
    EXPECT_EQ(PublicMethod::shareText(""), PublicMethod::shareText(std::nullopt));
    // A line name goes after the first sentence, with a space on each side.
    EXPECT_EQ(PublicMethod::shareText("1路"),
              "我正在使用“岑桥鸣途公交”查询平台。 1路 随时查看公交信息，乘车出行尽在掌握。欢迎大家分享使用“岑桥鸣途公交”。" +
                  web);

    PublicMethod::share("1路", true);
    PublicMethod::share("ignored", false);  // its sheet takes the place of the first, which is cancelled
    env.settle();
    const auto shared = services::SharingMenu::shared().publications();
    ASSERT_EQ(shared.size(), 2u);
    // The first request is published as plain text, with fixed title and default content and the
    // app link as its url.
    EXPECT_EQ(shared[0].content, PublicMethod::shareText("1路"));
    EXPECT_EQ(shared[0].mediaType, services::ShareMediaType::Text);
    EXPECT_FALSE(shared[0].image);
    EXPECT_EQ(shared[0].title, "我的分享");
    EXPECT_EQ(shared[0].defaultContent, "分享内容");
    EXPECT_EQ(shared[0].url, web);
    // The screenshot publication carries an image and no text content.
    EXPECT_FALSE(shared[1].content);
    EXPECT_TRUE(shared[1].image);
    EXPECT_EQ(shared[1].mediaType, services::ShareMediaType::Image);
    // A cancel is not logged; no platform can be reached, so a choice fails.
    EXPECT_FALSE(env.logged("分享失败"));
    ASSERT_TRUE(harness.tapTitle("微信"));
    env.settle();
    // The failure log carries error code -2 and the platform's description, and no success line
    // follows.
    EXPECT_TRUE(env.logged("分享失败,错误码:-2,错误描述:无法连接到微信"));
    EXPECT_FALSE(env.logged("分享成功"));
}

namespace {

// Counts range taps and records the title of each surrounding-search button in tap order.
class OwnerPage : public BasePage, public NearbyPanelOwner {
public:
    int rangeTaps = 0;
    std::vector<std::string> pressed;
    void myPlaceFanweiPressed() override { ++rangeTaps; }
    void zhouBianBtnPressed(ui::Button& sender) override { pressed.push_back(sender.currentTitle()); }
};

}  // namespace

class NearbyPanelTest : public testsupport::AppTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<OwnerPage> page = std::make_shared<OwnerPage>();
    void SetUp() override {
        window->setRootViewController(page);
        window->makeKeyAndVisible();
    }
};

TEST_F(NearbyPanelTest, EveryControlReportsToTheOwningPage) {
    // Removing with no panel present must leave the subviews as they were; before is counted
    // afterwards.
    PublicMethod::removeMyPlace(*page);  // nothing there: nothing changes
    const auto before = page->view()->subviews().size();
    PublicMethod::initMyPlace(*page);
    auto& view = *page->view();
    // Two subviews are added: a veil tagged 3000 as tall as the page view, then a 320 by 270 panel
    // at the top.
    ASSERT_EQ(view.subviews().size(), before + 2);
    EXPECT_EQ(view.subviews()[before]->tag(), 3000);
    EXPECT_EQ(view.subviews()[before]->frame().height(), view.frame().height());
    EXPECT_EQ(view.subviews()[before + 1]->frame(), (ui::Rect{0, 0, 320, 270}));
    auto range = view.viewWithTag<ui::Button>(13);
    auto field = view.viewWithTag<ui::TextField>(12);
    ASSERT_TRUE(range && field);
    EXPECT_EQ(field->placeholder(), "请输入关键字");

    ASSERT_TRUE(testsupport::tap(range));
    EXPECT_EQ(page->rangeTaps, 1);
    for (const char* title : {"银行", "搜索", "公交站点", "休闲娱乐"}) {
        ASSERT_TRUE(testsupport::tap(testsupport::findButton(view, title))) << title;
    }
    EXPECT_EQ(page->pressed, (std::vector<std::string>{"银行", "搜索", "公交站点", "休闲娱乐"}));
    auto bank = testsupport::findButton(view, "银行");
    // Buttons are laid out 95 apart with a 22.5 inset; this one sits at x 212.5, y 135 (75 + 60),
    // 75 by 65.
    EXPECT_EQ(bank->frame(), (ui::Rect{2 * 95 + 22.5, 75 + 60, 75, 65}));

    PublicMethod::removeMyPlace(*page);
    // Both added subviews are taken away again.
    EXPECT_EQ(view.subviews().size(), before);
}

TEST_F(NearbyPanelTest, TheVeilCoversATallerPage) {
    // A 736-tall screen: the veil follows the page height, while the panel tagged 2 stays 270
    // tall.
    ui::Screen::main().configure(320, 736, 3);
    auto tall = std::make_shared<OwnerPage>();
    auto tallWindow = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    tallWindow->setRootViewController(tall);
    PublicMethod::initMyPlace(*tall);
    EXPECT_EQ(tall->view()->viewWithTag(3000)->frame().height(), 736);
    EXPECT_EQ(tall->view()->viewWithTag(2)->frame().height(), 270);
}
