// The legal notice and the article list against the demo operator server:
// what a rider gets from the sample city.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "WebFixture.h"
#include "demo/DemoServer.h"
#include "support/app/WebPages.h"

using namespace webtest;
using std::chrono::system_clock;

namespace {

class DemoWebTest : public WebTest {
protected:
    std::atomic<system_clock::time_point> now{system_clock::now()};
    demo::DemoServer demoServer{demo::CityData::load(KELAN_DEMO_DATA_DIR), [this] { return now.load(); }};

    void SetUp() override {
        WebTest::SetUp();
        demoServer.start();
    }
};

}  // namespace

TEST_F(DemoWebTest, TheLegalNoticeComesFromTheMainApi) {
    auto page = openNotice(demoServer.base() + "BusService/user_legalnotices");
    EXPECT_FALSE(page->view()->viewWithTag(CustomDetailPage::kSpinnerTag));
    const std::string text = testsupport::shownText(*page->webView);
    EXPECT_EQ(text.rfind("法律声明", 0), 0u) << text;
}

TEST_F(DemoWebTest, TheArticlesOnRidingComeInThreePagesAndOpenTheirPage) {
    auto page = openList(demoServer.base() + "BusService/Query_ArticleList/");
    EXPECT_EQ(page->tableView()->numberOfRows(0), 8);
    EXPECT_EQ(page->pageCount, 3);
    pullUp(*page);
    pullUp(*page);
    EXPECT_EQ(page->tableView()->numberOfRows(0), 22);
    EXPECT_FALSE(page->canLoadMore());
    // The names are all different: no page came twice.
    auto names = rowNames(*page);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());

    // The page an article opens, on the demo server too.
    auto detail = std::make_shared<CustomDetailPage>();
    detail->setUrlStr(demoServer.base() + "docs/riding.html");
    harness.stack()->pushViewController(detail, false);
    env.settle();
    EXPECT_EQ(detail->webView->statusCode(), 200);
    EXPECT_NE(testsupport::shownText(*detail->webView).find("柯岚出行"), std::string::npos);
}
