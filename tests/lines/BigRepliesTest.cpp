// Every page of lines and stations with a reply over 64 KB, taken through
// the rider's path with the main-thread check failing the test: the page
// shows the rows of the big reply, and nothing of it was parsed, copied or
// gone through on the main thread.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LineFixture.h"
#include "lines/EachBusByZhanDianPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/ImageViewController.h"
#include "support/app/TableRows.h"

using namespace linetest;

namespace {

// The size a reply has to pass; each big reply below is built longer than this.
constexpr std::size_t kBig = net::HttpRequest::kReadAtOnce;

// Line 7 with an up direction of n stations (s0 … s{n-1}) and the usual down one.
std::string longLine(int n) {
    // Station IDs run s0 to s{n-1} and names 站0 onward, so the last of 3000 is s2999, named 站2999.
    std::string stations;
    for (int i = 0; i < n; ++i) {
        if (i) stations += ",";
        stations += R"({"StationID":"s)" + std::to_string(i) + R"(","StationName":"站)" + std::to_string(i) + "\"}";
    }
    // The up segment's ID is a number and the down segment's a string; the down direction has a
    // single station.
    return R"([{"RouteName":"7路","SegmentList":[{"SegmentID":11,"SegmentName":"火车站","StationList":[)" + stations +
           R"(]},{"SegmentID":"12","SegmentName":"人民广场","StationList":[{"StationID":"104","StationName":"火车站"}]}]}])";
}

// A JSON list made longer than 64 KB by elements that are no records.
std::string padded(std::string list) {
    // Drops the closing bracket, appends ,0 until the text is longer than kBig and closes it
    // again; the list must end in ] and hold at least one element, else the result is no JSON
    // list.
    list.pop_back();
    for (std::size_t i = 0; list.size() <= kBig; ++i) list += ",0";
    return list + "]";
}

class CheckFails {
public:
    // Makes any main-thread breach fail while the object lives.
    CheckFails() { net::HttpRequest::setMainThreadCheck(net::HttpRequest::MainThreadCheck::Fail); }
    ~CheckFails() { net::HttpRequest::setMainThreadCheck(was_); }

private:
    // Initialised before the constructor's body runs, so it keeps the mode in force before Fail
    // was set, and the destructor puts that mode back.
    net::HttpRequest::MainThreadCheck was_ = net::HttpRequest::mainThreadCheck();
};

class BigRepliesTest : public LineTest {
public:
    using LineTest::env;
    using LineTest::harness;
    using LineTest::open;
    using LineTest::setCounts;
    using LineTest::setForecasts;
    using LineTest::toasts;

    // Texts of a section header's labels that start at x 220 or further right, where the live
    // counts show; empty when the section has no header.
    std::vector<std::string> marksOf(EachBusListPage& page, int section) {
        std::vector<std::string> shown;
        auto header = page.tableView()->headerView(section);
        if (!header) return shown;
        for (const auto& v : header->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && v->frame().origin.x >= 220) {
                shown.push_back(label->text());
            }
        }
        return shown;
    }
};

struct Case {
    const char* name;
    // Sets the big reply, takes the rider's path, and checks what shows.
    std::function<void(BigRepliesTest&)> run;
};

// Lets gtest print a case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class BigReplyPages : public BigRepliesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(BigReplyPages, ShowTheRowsOfABigReplyMadeOffTheMainThread) {
    CheckFails check;
    // Breaches counted before and after: the case fails if any work on the big reply ran on the
    // main thread.
    const std::size_t breaches = net::HttpRequest::mainThreadBreaches();
    GetParam().run(*this);
    // Settled so the background work the case started finishes before the count is read.
    env.settle();
    EXPECT_EQ(net::HttpRequest::mainThreadBreaches(), breaches);
}

const Case kCases[] = {
    {"LineDetail",
     [](BigRepliesTest& t) {
         const std::string body = longLine(3000);
         ASSERT_GT(body.size(), kBig);
         t.harness.server().reply("/BusService/Require_RouteStatData/", 200, body);
         // Opened at s2999, the last station of the up direction, whose section comes up open.
         auto page = t.open("7", "s2999");
         ASSERT_EQ(page->infoArray().size(), 3000u);
         EXPECT_EQ(page->tableView()->numberOfSections(), 3000);
         EXPECT_EQ(page->infoArray()[2999]->m_strName(), "站2999");
         EXPECT_TRUE(page->infoArray()[2999]->opened());
         // The other direction and back: its sections, then these again, none open.
         ASSERT_TRUE(testsupport::tap(page->tab(3)));
         EXPECT_EQ(page->infoArray().size(), 1u);
         ASSERT_TRUE(testsupport::tap(page->tab(2)));
         ASSERT_EQ(page->infoArray().size(), 3000u);
         EXPECT_FALSE(page->infoArray()[2999]->opened());
         // Opened again without an answer: the stored line, read as the reply was.
         t.harness.stack()->popViewController(false);
         t.env.settle();
         // A failing reply on the second open: the page falls back on the line stored from the
         // first reply and shows one network toast.
         t.harness.server().reply("/BusService/Require_RouteStatData/", 500, "");
         page = t.open("7");
         t.env.settle();
         EXPECT_EQ(page->infoArray().size(), 3000u);
         EXPECT_EQ(t.toasts(), std::vector<std::string>{"网络连接不畅"});
     }},
    {"LiveCountsAndTheirTicks",
     [](BigRepliesTest& t) {
         auto counts = [](const std::string& last) {
             std::string list;
             while (list.size() <= kBig) list += R"({"RStanum":"1","ExpArriveBusStaNum":"1","StopBusStaNum":"0"},)";
             return R"({"RStaRealTInfoList":[)" + list + last + "]}";
         };
         t.setCounts("11", counts(R"({"RStanum":"2","ExpArriveBusStaNum":"0","StopBusStaNum":"3"})"));
         auto page = t.open("7");
         EXPECT_EQ(page->realTimeArray().size(), 2u);
         EXPECT_EQ(t.marksOf(*page, 1), (std::vector<std::string>{"1辆离站"}));
         EXPECT_EQ(t.marksOf(*page, 2), (std::vector<std::string>{"3辆到站"}));
         // The refresh thread's tick.
         t.setCounts("11", counts(R"({"RStanum":"3","ExpArriveBusStaNum":"0","StopBusStaNum":"4"})"));
         // One refresh period later, the refresh thread's answer moves the arrival mark from
         // section 2 to section 3.
         t.env.advance(30);
         EXPECT_EQ(t.marksOf(*page, 3), (std::vector<std::string>{"4辆到站"}));
         EXPECT_TRUE(t.marksOf(*page, 2).empty());
     }},
    {"StationPanel",
     [](BigRepliesTest& t) {
         // Two forecasts make the panel row 220 high; after the refresh with one forecast it is
         // 140.
         t.harness.server().reply("/BusService/Query_ByStationID/", 200, padded(forecastsReply(2)));
         auto page = t.open("7", "103");
         auto panel = page->subVc();
         ASSERT_TRUE(panel);
         EXPECT_EQ(page->tableView()->rectForRow({2, 0}).height(), 220);
         EXPECT_TRUE(testsupport::shows(*panel->view(), "柯A-02"));
         // 刷新 asks again, and shows the new reply.
         auto refresh = panel->view()->viewWithTag<ui::Button>(33);
         ASSERT_TRUE(refresh);
         t.harness.server().reply("/BusService/Query_ByStationID/", 200, padded(forecastsReply(1)));
         ASSERT_TRUE(testsupport::tap(refresh));
         t.env.settle();
         EXPECT_EQ(page->tableView()->rectForRow({2, 0}).height(), 140);
         EXPECT_TRUE(testsupport::shows(*page->subVc()->view(), "柯A-01"));
     }},
    {"StationResults",
     [](BigRepliesTest& t) {
         std::string list = "[";
         // Stations named by their index until the list passes kBig; the final record, 末站, has to
         // be the last row.
         for (int i = 0; list.size() <= kBig; ++i) {
             list += R"({"StationID":")" + std::to_string(i) + R"(","StationName":"站)" + std::to_string(i) + "\"},";
         }
         list += R"({"StationID":"9","StationName":"末站"}])";
         t.harness.server().reply("/BusService/Query_StaByStationNameOri/", 200, list);
         auto page = std::make_shared<EachBusByZhanDianPage>();
         page->setKeyword("站");
         t.harness.stack()->pushViewController(page, true);
         t.env.advance(ui::ViewController::kTransitionSeconds);
         const int rows = page->tableview()->numberOfRows(0);
         ASSERT_GT(rows, 1000);
         // The last row still gets a height of 40 and a cell, so the table reaches the end of the
         // big list.
         EXPECT_EQ(page->tableview()->rectForRow({0, rows - 1}).height(), 40);
         auto last = std::dynamic_pointer_cast<MlgbCell>(page->cellForRow(*page->tableview(), {0, rows - 1}));
         ASSERT_TRUE(last);
         EXPECT_EQ(last->contentView()->viewWithTag<ui::Label>(1)->text(), "末站");
     }},
    {"BoardsOwnStation",
     [](BigRepliesTest& t) {
         std::string extra = "[";
         while (extra.size() <= kBig) extra += "0,";
         t.harness.server().reply("/BusService/Query_StaByStationCode/", 200,
                                  R"({"StationID":"103","StationName":"体育馆","StationMemo":"东门","More":)" + extra +
                                      "0]}");
         auto board = std::make_shared<EveryBusInZhanDianPage>();
         board->setStationID("103");
         t.harness.stack()->pushViewController(board, true);
         t.env.advance(ui::ViewController::kTransitionSeconds);
         t.env.settle();
         EXPECT_EQ(board->stationMemo().stringValue(), "东门");
         EXPECT_EQ(lines::idText(board->dictStation()["StationName"]), "体育馆");
     }},
    {"VehiclePicture",
     [](BigRepliesTest& t) {
         // Backslashes and quotes around nothing: no picture.
         t.harness.server().reply("/BusService/Query_GetPic/", 200, "\"" + std::string(kBig, '\\') + "\"");
         // One forecast gives the station panel its picture button, tag 1000.
         t.setForecasts(1);
         auto page = t.open("7", "103");
         ASSERT_TRUE(page->subVc());
         auto picture = page->subVc()->view()->viewWithTag<ui::Button>(1000);
         ASSERT_TRUE(picture);
         ASSERT_TRUE(testsupport::tap(picture));
         t.env.advance(1);
         auto shown = t.harness.topAs<ImageViewController>();
         ASSERT_TRUE(shown);
         // Settled so the picture request has been answered before the image name is read.
         t.env.settle();
         EXPECT_EQ(shown->img()->imageName(), "nopic.png");
     }},
};

// Each case's name field becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Pages, BigReplyPages, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
