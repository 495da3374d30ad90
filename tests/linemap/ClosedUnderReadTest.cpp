// A page closed while its big reply has come but still waits to be read:
// the request is cancelled though its transfer has ended, and the reply is
// neither parsed nor delivered.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lines/EachBusInfo.h"
#include "lines/EachBusMapPage.h"
#include "lines/LineRecords.h"
#include "lines/RouteSchedulePage.h"
#include "net/ReplyReader.h"
#include "support/Screen.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"

namespace {

// A JSON list of n small records, well over 64 KB for n in the thousands.
std::string records(int n, const std::string& key) {
    // Builds [{"key":"0"},{"key":"1"},...]; the first element gets no leading comma.
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::string(R"({")") + key + R"(":")" + std::to_string(i) + "\"}";
    return out + "]";
}

// Two up-direction stations, which the line map page needs before it is pushed.
const char* kStations = R"({"SegmentID":11,"StationList":[
 {"StationID":"101","StationName":"人民广场","StationPostion":{"Longitude":"120.50","Latitude":"31.20"}},
 {"StationID":"102","StationName":"市政府","StationPostion":{"Longitude":"120.51","Latitude":"31.21"}}]})";

// Each case holds one page under test: its reply path, a body larger than kReadAtOnce, a factory
// that builds the page, and how long to wait after the push until the request is out.
struct Case {
    const char* name;
    const char* path;
    std::string body;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    double untilAsked;  // seconds from the push until the request has gone
};

// Lets gtest print a parameter by its name instead of by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ClosedUnderReadTest : public testsupport::AppTest, public ::testing::WithParamInterface<Case> {
protected:
    testsupport::AppHarness harness{env};
    void SetUp() override {
        // The line map page also asks for the shape path, so that path gets an empty list as its
        // reply.
        harness.server().reply("/BusService/Require_RouteLine/", 200, "[]");
        harness.launchToHome();
    }
    void TearDown() override {
        // The hold is released in TearDown too. An assertion that stops the test early therefore
        // still lets held replies go before the next test.
        net::ReplyReader::shared().holdForTesting(false);
        env.settle();
    }
};

}  // namespace

TEST_P(ClosedUnderReadTest, TheReplyIsNeitherParsedNorDelivered) {
    const auto& c = GetParam();
    // The body must exceed kReadAtOnce, so the reply cannot be read in one go and the hold takes
    // effect.
    ASSERT_GT(c.body.size(), net::HttpRequest::kReadAtOnce);
    harness.server().reply(c.path, 200, c.body);
    auto& reader = net::ReplyReader::shared();
    // While held, replies whose transfer has ended stay unread.
    reader.holdForTesting(true);
    auto page = c.make();
    harness.stack()->pushViewController(page, true);
    env.advance(c.untilAsked);
    ASSERT_EQ(harness.server().requestCount(c.path), 1u);
    // Snapshots the reader's read, parsed and dropped counts so only this reply's effect is
    // measured.
    const auto before = reader.record();

    // The rider goes back before the reply is read.
    ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->leftView()));
    env.advance(ui::ViewController::kTransitionSeconds);
    ASSERT_NE(harness.top(), page);
    // The weak_ptr watches the page after the test drops its own reference. Expiry shows that
    // nothing else, such as a pending reply callback, keeps the page alive.
    std::weak_ptr<ui::ViewController> gone = page;
    page.reset();
    // The hold is released only after the page is gone. The reply must then be dropped, adding one
    // to dropped, while read and parsed stay unchanged.
    reader.holdForTesting(false);
    env.advance(1);

    const auto after = reader.record();
    EXPECT_EQ(after.read, before.read);
    EXPECT_EQ(after.parsed, before.parsed);
    EXPECT_EQ(after.dropped, before.dropped + 1);
    EXPECT_TRUE(gone.expired());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ClosedUnderReadTest,
    ::testing::Values(
        Case{"timetable", "/BusService/Query_LinemomentNP/",
             R"({"LineMDescript":"全程","SegmomentUpDescript":"开往火车站","SegupmList":)" + records(5000, "SendTime") + "}",
             [] {
                 auto p = std::make_shared<RouteSchedulePage>();
                 p->setTitle("7路");
                 p->setRouteID("7");
                 return p;
             },
             0.5},
        Case{"line map", "/BusService/QueryDetail_ByRouteID/",
             R"({"BusPosList":)" + records(5000, "BusName") + R"(,"StalineCon":[]})",
             [] {
                 // The line map page needs its up stations and a direction before the push. It
                 // also sends its request later than the other pages, so it waits 2.5 s.
                 auto p = std::make_shared<EachBusMapPage>();
                 p->setTitle("7路");
                 p->setRouteID("7");
                 p->setUpInfoDict(lines::parseReply(kStations));
                 p->setDownUp("上行");
                 return p;
             },
             2.5},
        Case{"vehicle page", "/BusService/Require_BusState/",
             R"({"Busid":"1","BusName":")" + std::string(100000, 'A') + R"("})",
             [] {
                 auto p = std::make_shared<EachBusInfo>();
                 p->setTitle("车辆查询");
                 p->setIdString("柯A12345");
                 return p;
             },
             0.5}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Spaces become underscores so that "line map" makes a valid test name.
        std::string name = info.param.name;
        for (auto& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });
