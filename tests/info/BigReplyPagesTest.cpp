// Every page of the information and service pages that takes a list shows a
// reply of more than 64 KB whole, through the rider's own steps, while the
// main thread never parses, copies or walks that reply (the main-thread
// check fails the test that does): the page's rows are made where the reply
// is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

#include "info/BancheCommitViewController.h"
#include "info/BancheViewController.h"
#include "info/CustomTableView.h"
#include "info/GroupBooking.h"
#include "info/TravellingRouteTableView.h"
#include "info/WebViewController.h"
#include "lines/BusPage.h"
#include "lines/DemoPoiObject.h"
#include "lines/StationAdvertiseViewController.h"
#include "net/HttpRequest.h"
#include "net/ReplyReader.h"
#include "shell/ADView.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/ViewSearch.h"

namespace bigreplies {

// Records enough for a reply of over 64 KB.
constexpr int kRecords = 800;

// n records numbered from 1, with the fields every list of these pages reads.
std::string numberedRecords(int n) {
    // The comma goes only before the second and later records, so for n = 2 the result is
    // [{…1…},{…2…}] with no trailing comma.
    std::string out = "[";
    for (int i = 1; i <= n; ++i) {
        const std::string k = std::to_string(i);
        if (i > 1) out += ",";
        // Every field is a quoted string, the numeric-looking ID and Bustypeid included, and the
        // picture and image address fields are empty.
        out += R"({"ID":")" + k + R"(","Name":"名)" + k + R"(","Content":"留言)" + k + R"(","AnsContent":"回复)" + k +
               R"(","Quescontent":"问)" + k + R"(","Answcontent":"答)" + k + R"(","Bustypeid":")" + k +
               R"(","Busvoltype":"车型)" + k + R"(","Bustypepic":"","adid":"a)" + k + R"(","title":"广告)" + k +
               R"(","imgurl":""})";
    }
    return out + "]";
}
// Three shapes of the same records: a bare array, the array under "data" beside a success flag,
// and the array under "ArticleList" beside a PageInfo whose PageCount is 1.
std::string listReply() { return numberedRecords(kRecords); }
std::string advertsReply() { return R"({"success":true,"data":)" + numberedRecords(kRecords) + "}"; }
std::string articlesReply() { return R"({"ArticleList":)" + numberedRecords(kRecords) + R"(,"PageInfo":{"PageCount":1}})"; }

// The main-thread check fails the test while one lives.
class MainThreadCheckFails {
public:
    // Switches the check to Fail for as long as this object lives.
    MainThreadCheckFails() { net::HttpRequest::setMainThreadCheck(net::HttpRequest::MainThreadCheck::Fail); }
    ~MainThreadCheckFails() { net::HttpRequest::setMainThreadCheck(was_); }
    MainThreadCheckFails(const MainThreadCheckFails&) = delete;
    MainThreadCheckFails& operator=(const MainThreadCheckFails&) = delete;

private:
    // Member initializers run before the constructor body, so this captures the setting in force
    // before the switch to Fail, and the destructor restores it.
    net::HttpRequest::MainThreadCheck was_ = net::HttpRequest::mainThreadCheck();
};

// Launches the app to its home page and offers the rider's moves; each move waits out the page
// transition and then settles the environment, so replies are handled before the next step.
class BigListTest : public testsupport::AppTest {
public:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        // The demo position is cleared before launch and after each test, so no test starts from a
        // position another left.
        DemoPoiObject::sharedDemoPoiObject().setPos({});
        harness.launchToHome();
        env.settle();
    }
    void TearDown() override { DemoPoiObject::sharedDemoPoiObject().setPos({}); }

    ui::Window& window() { return harness.window(); }
    void slide() {
        env.advance(kSlide);
        env.settle();
    }
    // home and tapTag act the same; home names the first tap made from the home page.
    void home(int tag) {
        ASSERT_TRUE(harness.tapTag(tag)) << tag;
        slide();
    }
    void tapTag(int tag) {
        ASSERT_TRUE(harness.tapTag(tag)) << tag;
        slide();
    }
    void push(std::shared_ptr<ui::ViewController> page) {
        harness.stack()->pushViewController(std::move(page), true);
        slide();
    }
    // The rider pulls the top page's list down past its header and lets go.
    void pullDown() {
        // Only the first shown table is dragged, and its offset is reset to zero so the drag
        // starts from the list's top.
        auto tables = ui::findShown<ui::TableView>(*harness.top()->view());
        ASSERT_FALSE(tables.empty());
        auto& table = *tables.front();
        table.setContentOffset({0, 0});
        const ui::Rect r = table.convertRectToWindow(table.bounds());
        // Drags from 20 to 120 points below the table's top, in window coordinates and in 4 steps,
        // then waits half a second for the release to take effect.
        window().drag({160, r.y() + 20}, {160, r.y() + 120}, 4);
        env.advance(0.5);
        env.settle();
    }
    // The most rows a shown list holds: a table's, or a slideshow's pictures.
    std::size_t listedRows() {
        std::size_t most = 0;
        for (const auto& table : ui::findShown<ui::TableView>(window())) {
            // Only section 0 is counted, and tables with no sections are skipped.
            if (table->numberOfSections() > 0) most = std::max(most, std::size_t(table->numberOfRows(0)));
        }
        for (const auto& slides : ui::findShown<ADView>(window())) {
            // num() is clamped at zero so a negative count cannot wrap when cast to size_t.
            most = std::max(most, std::size_t(std::max(0L, slides->num())));
        }
        return most;
    }
    // Whether a shown text holds text.
    bool showsText(const std::string& text) {
        for (const auto& shown : ui::shownTexts(window())) {
            if (shown.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

// One page under test: the path its big reply is registered at and the function producing that
// reply, beside the steps that reach it and the count of what it shows.
struct BigPage {
    const char* name;
    const char* path;
    std::string (*body)();
    // The rider's steps from the home page.
    std::function<void(BigListTest&)> open;
    // The rows shown of the reply's (kRecords when all are).
    std::function<std::size_t(BigListTest&)> shown;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const BigPage& p, std::ostream* os) { *os << p.name; }

class BigReplyPagesTest : public BigListTest, public ::testing::WithParamInterface<BigPage> {};

// The default count: the longest shown list.
std::size_t listed(BigListTest& t) { return t.listedRows(); }

// The body must exceed kReadAtOnce, so it cannot be taken in a single read; breaches and the
// reader's record are sampled before opening so only this page's work is compared, and the check
// is on only while the page opens and settles.
TEST_P(BigReplyPagesTest, ShowsABigReplyWholeWithoutReadingItOnTheMainThread) {
    const auto& page = GetParam();
    const std::string body = page.body();
    ASSERT_GT(body.size(), net::HttpRequest::kReadAtOnce);
    harness.server().reply(page.path, 200, body);
    const std::size_t breaches = net::HttpRequest::mainThreadBreaches();
    const auto before = net::ReplyReader::shared().record();
    {
        MainThreadCheckFails check;
        page.open(*this);
        env.settle();
    }
    EXPECT_GE(harness.server().requestCount(page.path), 1u);
    EXPECT_EQ(page.shown(*this), std::size_t(kRecords));
    EXPECT_EQ(net::HttpRequest::mainThreadBreaches(), breaches);
    // Read whole, on a reader's thread.
    const auto after = net::ReplyReader::shared().record();
    // A higher read count shows the reply passed through the shared reader, and its last thread is
    // not the test's own.
    EXPECT_GT(after.read, before.read);
    EXPECT_NE(after.lastThread, std::this_thread::get_id());
}

// Each case is named by its BigPage name, so a failure shows as, for example,
// Pages/BigReplyPagesTest.ShowsABigReplyWholeWithoutReadingItOnTheMainThread/ArticleList.
INSTANTIATE_TEST_SUITE_P(
    Pages, BigReplyPagesTest,
    ::testing::Values(
        BigPage{"ArticleList", "/articles/list", articlesReply,
                [](BigListTest& t) {
                    // The article list is built directly with a 320 by 400 table and its request
                    // address, then pushed, instead of being reached from the home page.
                    auto page = std::make_shared<CustomTableView>();
                    page->setTableviewWidth(320);
                    page->setTableviewHeight(400);
                    page->setRequestUrl(t.harness.server().base() + "articles/list");
                    page->setSuperNav(t.harness.stack());
                    t.push(page);
                },
                listed},
        BigPage{"LostAndFound", "/BusService/Query_LostGoods/", listReply, [](BigListTest& t) { t.home(107); },
                listed},
        BigPage{"Feedback", "/BusService/Query_FeedBackInfoNP/", listReply,
                [](BigListTest& t) {
                    // After home tag 108 opens the feedback list, the rider also pulls it down
                    // before the rows are counted.
                    t.home(108);
                    t.pullDown();
                },
                listed},
        BigPage{"SecondFeedback", "/BusService/Query_FeedBackInfo/", listReply,
                [](BigListTest& t) { t.push(std::make_shared<GroupBooking>()); }, listed},
        BigPage{"CityAdverts", "/o2o/adService/getCityData.xhtml", advertsReply,
                [](BigListTest& t) {
                    // The city adverts are reached by pushing the bus page and tapping the item
                    // titled "本地生活".
                    t.push(std::make_shared<BusPage>());
                    ASSERT_TRUE(t.harness.tapTitle("本地生活"));
                    t.slide();
                },
                listed},
        BigPage{"StationAdverts", "/o2o/adService/getStationData.xhtml", advertsReply,
                [](BigListTest& t) {
                    auto page = std::make_shared<StationAdvertiseViewController>();
                    page->setTitle("市民广场");
                    page->setStationID("1001");
                    t.push(page);
                },
                listed},
        BigPage{"CharterSlideshow", "/BusService/Query_GetDefaultPic/", listReply, [](BigListTest& t) { t.home(109); },
                listed},
        BigPage{"CharterVehicleTypes", "/BusService/Query_GetContractBusType/", listReply,
                [](BigListTest& t) {
                    // Vehicle types and the request form share one path; both are reached from
                    // home tag 109, through tags 10 and 11.
                    t.home(109);
                    t.tapTag(10);
                },
                listed},
        BigPage{"CharterRequestForm", "/BusService/Query_GetContractBusType/", listReply,
                [](BigListTest& t) {
                    t.home(109);
                    t.tapTag(11);
                },
                [](BigListTest& t) -> std::size_t {
                    // The form counts as showing nothing until the first vehicle type's name is on
                    // screen, and only then reports how many types it holds.
                    auto form = t.harness.topAs<BancheCommitViewController>();
                    if (!form || !t.showsText("车型1")) return 0;
                    return form->typeArr.size();
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The charter document's address comes as a JSON text over 64 KB: it is read
// where the reply is read, and the page asks that address.
TEST_F(BigListTest, DocumentAddressOfABigReplyIsReadOffTheMainThread) {
    // 70000 letters make the address longer than 64 KB; the reply body is that address as a quoted
    // JSON string.
    const std::string address = harness.server().base() + "doc/page.html?" + std::string(70000, 'a');
    harness.server().reply("/BusService/Query_GetBusContractDoc/", 200, "\"" + address + "\"");
    const std::size_t breaches = net::HttpRequest::mainThreadBreaches();
    std::shared_ptr<WebViewController> page;
    {
        MainThreadCheckFails check;
        home(109);
        tapTag(12);
        // The page is taken while the check is still on, so the steps that open it are covered
        // too.
        page = harness.topAs<WebViewController>();
    }
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->documentRequest);
    // The document request must go to exactly the address read from the reply.
    EXPECT_EQ(page->documentRequest->url(), address);
    EXPECT_EQ(net::HttpRequest::mainThreadBreaches(), breaches);
}

}  // namespace bigreplies
