// The trip page's requests answered with replies of over 64 KB, as a rider
// makes them, with the main-thread check failing the test should a page
// parse, take or walk a reply on the main thread: the station search lists
// every station, a scanned code fills its end, a query lists every plan.

#include <gtest/gtest.h>

#include <functional>

#include "../plans/PlanFixture.h"
#include "../query/QrCodes.h"
#include "TripFixture.h"
#include "net/HttpRequest.h"
#include "services/QRScannerViewController.h"
#include "trip/BusroutesPage.h"
#include "trip/SearchResult.h"
#include "ui/ViewSearch.h"

using namespace triptest;

namespace {

// This path differs from the suggestion path by its "Ori" ending. Only the station search of the
// first case uses it.
constexpr const char* kStationSearchPath = "/BusService/Query_StaByStationNameOri/";

// Each body must be longer than what a request reads in one go, so the reply arrives over several
// reads. The body is returned unchanged.
std::string big(std::string body) {
    EXPECT_GT(body.size(), net::HttpRequest::kReadAtOnce);
    return body;
}

// Only the body is set here; every other field of the reply keeps its default.
testsupport::Reply json(std::string body) {
    testsupport::Reply reply;
    reply.body = big(std::move(body));
    return reply;
}

class TripBigReplyTest : public TripTest {
protected:
    // This initializer runs when the fixture is built, before SetUp switches to Fail, so TearDown
    // restores the mode the test found.
    net::HttpRequest::MainThreadCheck was = net::HttpRequest::mainThreadCheck();
    void SetUp() override {
        TripTest::SetUp();
        net::HttpRequest::setMainThreadCheck(net::HttpRequest::MainThreadCheck::Fail);
    }
    void TearDown() override {
        net::HttpRequest::setMainThreadCheck(was);
        TripTest::TearDown();
    }
};

TEST_F(TripBigReplyTest, EachRequestShowsWhatItsBigReplyHolds) {
    struct Case {
        const char* name;
        const char* path;
        testsupport::Reply reply;
        // The rider's steps on the trip page, then what the window shows.
        std::function<void(RoadWayPage&)> steps;
    };
    // 400 default plans must come out as 400 rows in the plan list.
    std::vector<plantest::PlanXml> plans(400);
    const std::vector<Case> cases = {
        {"the station search", kStationSearchPath, json(stationsJson(1500)),
         [this](RoadWayPage& page) {
             // The start field is emptied first, so the typed "市民" is the field's whole text.
             page.startField()->setText("");
             type(page, true, "市民");
             page.startField()->pressReturn();
             tapQuery(page);
             auto search = harness.topAs<SearchResult>();
             ASSERT_TRUE(search && search->SouSuoView());
             auto table = search->SouSuoView()->SearchTableview();
             EXPECT_EQ(table->numberOfRows(0), 1500);
             EXPECT_TRUE(ui::findShownLabel(*table, "侧1"));
         }},
        {"a scanned code", kCodePath,
         json(R"({"StationID":"20501","StationName":"市民广场","StationMemo":")" + std::string(100000, 'x') +
              R"(","Longitude":"120.579776","Latitude":"31.300223"})"),
         [this](RoadWayPage& page) {
             // The memo of 100000 'x' characters is what pushes this reply over the read size.
             chooseSource(page, true, "二维码");
             auto scanner = services::QRScannerViewController::active();
             ASSERT_TRUE(scanner && scanner->takePicture(querytest::qrPng("20501;A;B")));
             env.advance(1);
             EXPECT_EQ(page.startField()->text(), "市民广场");
             EXPECT_EQ(page.sartPointDict()["StationID"].stringValue(), "20501");
         }},
        {"a query", kPlanPath, plantest::xml(big(plantest::reply(plans))),
         [this](RoadWayPage& page) {
             // Both ends are set directly, 1 for the start and 2 for the end, so only the plan
             // request goes out.
             page.setPoiToField(station("20501", "市民广场", Value(), "120.5797", "31.3002"), 1);
             page.setPoiToField(station("20701", "柯岚博物馆", Value(), "120.6", "31.31"), 2);
             tapQuery(page);
             auto list = harness.topAs<BusroutesPage>();
             ASSERT_TRUE(list);
             EXPECT_EQ(list->tableview()->numberOfRows(0), 400);
             EXPECT_TRUE(ui::findShownLabel(*list->tableview(), "方案1"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's reply is registered before the trip page opens, so the page's request finds
        // it.
        harness.server().reply(c.path, c.reply);
        auto page = open();
        ASSERT_TRUE(page);
        c.steps(*page);
        // Each case must send its path exactly once.
        EXPECT_EQ(requests(c.path), 1u);
        // The stack pops without animation, and the recorded requests are cleared so the next
        // case's count starts from zero.
        harness.stack()->popToRootViewController(false);
        env.settle();
        harness.server().clearRequests();
    }
}

}  // namespace
