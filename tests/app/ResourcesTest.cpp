#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DemoCityRun.h"
#include "PageCatalog.h"
#include "info/AbuoutUs.h"
#include "shell/AppSideMenu.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodChrome.h"
#include "shell/settings.h"
#include "support/app/AppHarness.h"
#include "support/app/Shots.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"

// A picture the resources lack shows as nothing at all, so a page can lose
// one without any other test noticing: these walk the pages a rider can open
// (and every page of the program's catalogue) and let the image loader tell
// which names it could not find.
class ResourcesTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};

    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void back() {
        auto button = std::dynamic_pointer_cast<ui::Button>(harness.stack()->navigationBar()->leftView());
        ASSERT_TRUE(button);
        ASSERT_TRUE(testsupport::tap(button));
        env.advance(kSlide);
        ASSERT_EQ(harness.stack()->viewControllers().size(), 1u);
    }

    // Opens an entry of the right-hand menu and returns to the home page.
    template <class Page>
    void openFromRightMenu(const std::string& title) {
        SCOPED_TRACE(title);
        harness.app()->sideMenu->presentRightMenuViewController();
        env.advance(0.3);
        ASSERT_TRUE(harness.tapTitle(title));
        env.advance(0.3 + kSlide);
        ASSERT_TRUE(harness.topAs<Page>());
        back();
    }
};

TEST_F(ResourcesTest, EveryImageThePagesNameIsDrawn) {
    // The start page, then the home page; its remote pager shows "noimg"
    // while its pictures load.
    harness.launchToHome();
    harness.server().reply("/o2o/adService/getLBData.xhtml", 200,
                           R"({"success":true,"data":[{"imgurl":")" + harness.server().base() + R"(ads/1.png"}]})");
    auto home = harness.topAs<FirstPageViewController>();
    ASSERT_TRUE(home);
    home->getInfoList();
    env.settle();
    ASSERT_EQ(home->adArr.count(), 1u);

    for (int tag = 100; tag <= 110; ++tag) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(harness.tapTag(tag));
        env.advance(kSlide);
        ASSERT_EQ(harness.stack()->viewControllers().size(), 2u);
        back();
    }
    openFromRightMenu<settings>("设置");
    openFromRightMenu<AbuoutUs>("关于");

    // The chrome the next pages put up: the image bar and the popup menu with
    // every item the line pages offer, the favourite in both its states.
    ASSERT_TRUE(harness.tapTag(100));
    env.advance(kSlide);
    auto page = std::dynamic_pointer_cast<BasePage>(harness.top());
    ASSERT_TRUE(page);
    PublicMethod::setNavBar(*page, "线路查询", false);
    auto menu = PublicMethod::initPopupMenu(
        *page, {"地图", "线路公告", "时刻表", "分享", "收藏", "意见反馈"},
        {"map_btn.png", "lineannouncement_btn.png", "lineschedule_btn.png", "share_btn.png", "favorites_btn.png",
         "advice_btn.png"});
    ASSERT_TRUE(menu);
    PublicMethod::setPopupMenuItemImage(*menu, 4, true);

    std::string missing;
    for (const auto& name : ui::Image::missingNames()) missing += " \"" + name + "\"";
    EXPECT_TRUE(missing.empty()) << "not in " << ui::Resources::folder() << ":" << missing;
}

TEST_F(ResourcesTest, EveryPictureIsDrawnAtDoubleResolution) {
    // The loader takes "name@2x.png" as twice the point size; a file without
    // that suffix would show twice as large as meant.
    namespace fs = std::filesystem;
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(ui::Resources::folder())) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(file);
        ++pictures;
        const std::string suffix = "@2x.png";
        ASSERT_GT(file.size(), suffix.size());
        ASSERT_EQ(file.substr(file.size() - suffix.size()), suffix);
        const auto image = ui::Image::named(file.substr(0, file.size() - suffix.size()) + ".png");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->path(), entry.path().string());
        EXPECT_EQ(image->scale(), 2);
    }
    EXPECT_GT(pictures, 0);
}

class CataloguePages : public DemoCityRun {};

TEST_F(CataloguePages, EveryPageFindsEveryPictureItNames) {
    // Each page opened by the script's open step on the demo city, left to
    // load and pictured (the pictures stay in the shots folder for a look).
    const testsupport::Shots shots(env.root());
    std::string script = "wait:3";
    const auto names = PageCatalog::names();
    for (const auto& name : names) script += ";open:" + name + ";wait:2;shot:" + shots.folder() + "/page-" + name + ".png";
    EXPECT_EQ(run(script, 3 + 2.6 * double(names.size()) + 5), 0);

    std::string missing;
    for (const auto& name : ui::Image::missingNames()) missing += " \"" + name + "\"";
    EXPECT_TRUE(missing.empty()) << "not in " << ui::Resources::folder() << ":" << missing;
}
