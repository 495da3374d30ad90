/*
 * Checks the vehicle page of EachBusInfo against a handler that answers the vehicle-state path
 * with whatever reply_ holds, so a test can change the answer between refreshes with setReply().
 * The page opens on the rider's position, then an answer moves its marker to the vehicle, fills
 * the six panel texts and stamps the refresh time; null, absent or useless answers, failures and a
 * held request each leave parts as they were. SetUp sets the app's zone to UTC+8 and TearDown sets
 * it back to UTC, and the time-strip checks rely on that zone. Dragging, zooming, the escaping of
 * the request and the back button are checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "lines/DemoPoiObject.h"
#include "lines/EachBusInfo.h"
#include "shell/ServerBase.h"
#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "support/app/MapGestures.h"
#include "support/app/Toasts.h"
#include "ui/NavigationController.h"

using mapkit::MapPoint;

namespace {

constexpr const char* kState = "/BusService/Require_BusState/";

// A full answer: every text present and a position that the map shows at 12050005, 3120001.
const char* kFull = R"({"Busid":"1021","BusName":"柯A-1021","Routename":"7路","CurrShiftInfo":"08:00 开往火车站",
 "NextShiftInfo":"09:00 开往人民广场","OnoffworkInfo":"06:00-21:40","Rundirtion":"体育馆",
 "Longitude":120.500044,"Latitude":31.2000095})";

class VehiclePageTest : public testsupport::AppTest {
protected:
    // Guards reply_, which setReply() writes from the test and the handler reads for each request.
    std::mutex mutex_;
    std::string reply_ = kFull;
    testsupport::AppHarness harness{env};

    void SetUp() override {
        // The app's zone for the refresh-time strip; stripsAfter() assumes the same eight hours.
        foundation::setTimeZoneOffset(8 * 3600);
        harness.server().handle(kState, [this](const testsupport::ReceivedRequest&) {
            std::lock_guard lock(mutex_);
            return testsupport::Reply{200, reply_, "application/json", {}};
        });
        harness.launchToHome();
    }
    void TearDown() override { foundation::setTimeZoneOffset(0); }

    void setReply(std::string body) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(body);
    }

    std::shared_ptr<EachBusInfo> open(const std::string& name = "柯A-1021") {
        auto page = std::make_shared<EachBusInfo>();
        page->setTitle("车辆查询");
        page->setIdString(name);
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }
    // The strip's text for an answer that came within a second after wall
    // time w, in the app's zone of UTC+8.
    static std::vector<std::string> stripsAfter(double w) {
        // Two options because the answer may land in second w or the next: for w = 3600.4 the
        // local times are 32400 and 32401 s, giving 09:00:00 and 09:00:01.
        std::vector<std::string> out;
        for (long t : {long(w), long(w) + 1}) {
            // For a non-negative t the modulo keeps the local time within one day.
            const long local = (t + 8 * 3600) % 86400;
            char buf[32];
            std::snprintf(buf, sizeof buf, "   刷新时间:%02ld:%02ld:%02ld", local / 3600, local / 60 % 60, local % 60);
            out.push_back(buf);
        }
        return out;
    }
    static bool oneOf(const std::string& s, const std::vector<std::string>& options) {
        return std::find(options.begin(), options.end(), s) != options.end();
    }

    std::string lastToast() {
        const auto all = toasts();
        return all.empty() ? std::string() : all.back();
    }
    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }
};

TEST_F(VehiclePageTest, AFullAnswerShowsTheVehicleItsPanelAndTheTime) {
    // Held, so that the page shows its state before the answer.
    harness.server().hold(kState);
    auto page = open();
    auto map = page->mapView();
    ASSERT_TRUE(map);
    // The rider's position: not known here, so (0, 0).
    ASSERT_TRUE(page->marker());
    EXPECT_EQ(page->marker()->title(), "我的位置");
    EXPECT_EQ(page->marker()->iconId(), 1100);
    EXPECT_EQ(page->marker()->position(), (MapPoint{0, 0}));
    EXPECT_TRUE(page->marker()->isCalloutShown());
    EXPECT_EQ(map->worldCenter(), (MapPoint{0, 0}));
    EXPECT_EQ(page->timeStrip()->text(), "");
    EXPECT_TRUE(page->panelTexts().empty());
    // Wall time just before the answer is released; the strip must show this second or the next.
    double sent = foundation::wallNow();
    harness.server().release(kState);
    env.advance(1);

    // The name goes as the Busname query value, its non-ASCII character percent-escaped.
    EXPECT_EQ(harness.server().targets().back(),
              "/BusService/Require_BusState/?Busname=%E6%9F%AFA-1021");
    ASSERT_EQ(map->annotations().size(), 1u);
    EXPECT_EQ(page->marker()->iconId(), 1004);
    EXPECT_EQ(page->marker()->title(), "7路");
    EXPECT_EQ(page->marker()->pivot(), (ui::Point{0.5, 0.5}));
    // The marker now carries the reply's position in map units, and the map is centred on it.
    EXPECT_EQ(page->marker()->position(), (MapPoint{12050005, 3120001}));
    EXPECT_TRUE(page->marker()->isCalloutShown());
    EXPECT_EQ(map->worldCenter(), (MapPoint{12050005, 3120001}));
    EXPECT_EQ(page->panelTexts(),
              (std::vector<std::string>{"车辆:柯A-1021", "当前班次:08:00 开往火车站", "下一班次:09:00 开往人民广场",
                                        "线路:7路", "工作时间:06:00-21:40", "下一站：体育馆"}));
    EXPECT_TRUE(oneOf(page->timeStrip()->text(), stripsAfter(sent))) << page->timeStrip()->text();
    EXPECT_EQ(page->timeStrip()->tag(), EachBusInfo::kTimeStripTag);
    EXPECT_TRUE(toasts().empty());

    // The refresh button asks again.
    env.advance(3600 + 61);
    sent = foundation::wallNow();
    ASSERT_TRUE(testsupport::tap(page->refreshButton()));
    env.advance(1);
    EXPECT_EQ(harness.server().requestCount(kState), 2u);
    EXPECT_TRUE(oneOf(page->timeStrip()->text(), stripsAfter(sent))) << page->timeStrip()->text();
}

TEST_F(VehiclePageTest, TheMapOpensOnTheRidersPosition) {
    // Sets the rider's position in the shared object; it is reset to empty at the end so later
    // tests start from (0, 0) again.
    DemoPoiObject::sharedDemoPoiObject().setPos({12058319, 3130227});
    // Held so no vehicle answer moves the map off the rider's position.
    harness.server().hold(kState);
    auto page = open();
    EXPECT_EQ(page->mapView()->worldCenter(), (MapPoint{12058319, 3130227}));
    EXPECT_EQ(page->marker()->position(), (MapPoint{12058319, 3130227}));
    EXPECT_EQ(page->marker()->title(), "我的位置");
    DemoPoiObject::sharedDemoPoiObject().setPos({});
    harness.server().release(kState);
}

TEST_F(VehiclePageTest, TheMapMovesUnderTheFingerWithTheVehicleOnIt) {
    auto page = open();
    env.advance(0.5);
    auto map = page->mapView();
    auto& window = harness.window();
    ASSERT_EQ(page->marker()->iconId(), 1004);
    const ui::Rect before = map->iconFrame(*page->marker());
    // A drag of 70 right and 50 up has to move the vehicle's icon by as many screen points, within
    // half a point.
    testsupport::expectDragPans(window, *map, testsupport::openMapPoint(window, *map), {70, -50});
    EXPECT_NEAR(map->iconFrame(*page->marker()).x() - before.x(), 70, 0.5);
    EXPECT_NEAR(map->iconFrame(*page->marker()).y() - before.y(), -50, 0.5);
    EXPECT_TRUE(map->calloutLayout(*page->marker())) << "its callout goes with it";
    testsupport::expectWheelZooms(window, *map, testsupport::openMapPoint(window, *map));
    // The refresh centres the map on the vehicle again.
    ASSERT_TRUE(testsupport::tap(page->refreshButton()));
    env.advance(0.5);
    EXPECT_EQ(map->worldCenter(), page->marker()->position());
}

TEST_F(VehiclePageTest, NullAndAbsentTextsAndNoPosition) {
    // Every text null, no position: the panel says so, the marker stays.
    setReply(R"({"Busid":"1","BusName":null,"Routename":null,"CurrShiftInfo":null,"NextShiftInfo":null,
                 "OnoffworkInfo":null,"Rundirtion":null,"Longitude":null,"Latitude":0})");
    auto page = open();
    env.advance(0.5);  // the toast is shown for a second
    EXPECT_EQ(toasts(), (std::vector<std::string>{"暂无车辆信息"}));
    EXPECT_EQ(page->marker()->title(), "我的位置");
    // Each null text shows as 暂无信息 in its place, and the strip is still stamped.
    EXPECT_EQ(page->panelTexts(), std::vector<std::string>(6, "暂无信息"));
    EXPECT_NE(page->timeStrip()->text(), "");

    // Absent texts read as null; a position with a null line name.
    setReply(R"({"Busid":"1","BusName":"柯A-1","Longitude":"120.5","Latitude":"31.2"})");
    // Asks for the state again without tapping the button.
    page->ShuaXinShijan();
    env.advance(1);
    EXPECT_EQ(page->panelTexts(), (std::vector<std::string>{"车辆:柯A-1", "暂无信息", "暂无信息", "暂无信息",
                                                            "暂无信息", "暂无信息"}));
    // With a position but a null line name, the marker becomes the vehicle's with the title 暂无.
    EXPECT_EQ(page->marker()->title(), "暂无");
    EXPECT_EQ(page->marker()->position(), (MapPoint{12050000, 3120000}));
    EXPECT_EQ(page->mapView()->annotations().size(), 1u);

    // Longitude 0: the panel changes, the vehicle's marker stays where it was.
    setReply(R"({"Busid":"1","BusName":"柯A-2","Longitude":0,"Latitude":0})");
    page->ShuaXinShijan();
    env.advance(1);
    EXPECT_EQ(page->panelTexts()[0], "车辆:柯A-2");
    EXPECT_EQ(page->marker()->position(), (MapPoint{12050000, 3120000}));
}

TEST_F(VehiclePageTest, NoVehicleLeavesThePageAsItWas) {
    auto page = open();
    env.advance(1);
    const auto panel = page->panelTexts();
    const auto strip = page->timeStrip()->text();
    // None of these is an object with a Busid: an object without it, an empty one, a list, text
    // that is not JSON and a bare string.
    const std::vector<std::string> replies = {R"({"BusName":"柯A-9"})", "{}", "[1,2]", "oops", R"("text")"};
    for (const auto& body : replies) {
        setReply(body);
        // Ten seconds between refreshes, so a strip restamped by a useless answer would show
        // another time.
        env.advance(10);
        page->ShuaXinShijan();
        env.advance(0.5);
        EXPECT_EQ(lastToast(), "暂无信息") << body;
        EXPECT_EQ(page->panelTexts(), panel) << body;
        EXPECT_EQ(page->timeStrip()->text(), strip) << body;
        EXPECT_EQ(page->marker()->title(), "7路") << body;
    }
}

TEST_F(VehiclePageTest, AFailedRequestShowsTheToastOnly) {
    harness.server().hold(kState);
    auto page = open();
    // Held past 20 s: only one failure toast shows, and the page keeps the rider's marker and an
    // empty panel.
    env.advance(20.5);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅"}));
    EXPECT_TRUE(page->panelTexts().empty());
    EXPECT_EQ(page->marker()->title(), "我的位置");
    harness.server().release(kState);
}

TEST_F(VehiclePageTest, TheNameIsEscapedAsAValue) {
    const std::string base = ServerBase::mainAPI() + "BusService/Require_BusState/?Busname=";
    // As a query value the whole name is escaped, so %, &, = and # cannot start an escape, another
    // parameter or a fragment.
    EXPECT_EQ(EachBusInfo::requestURL("柯A%1&x=#2"), base + "%E6%9F%AFA%251%26x%3D%232");
    // Escaping a whole URL keeps its reserved characters.
    EXPECT_EQ(EachBusInfo::getUrlEncodeingString("http://h/a b?x=1&y=柯#z"), "http://h/a%20b?x=1&y=%E6%9F%AF#z");
}

TEST_F(VehiclePageTest, BackReturnsToTheHomePage) {
    auto home = harness.top();
    // A page between home and the vehicle page, so back has to return to the root and not only one
    // level up.
    harness.stack()->pushViewController(std::make_shared<BasePage>(), false);
    auto page = open();
    env.advance(1);
    ASSERT_TRUE(testsupport::tap(page->backButton()));
    env.advance(1);
    EXPECT_EQ(harness.top(), home);
    EXPECT_EQ(harness.stack()->viewControllers().size(), 1u);
}

}  // namespace
