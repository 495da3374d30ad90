/*
 * Sets up each line test over a loopback server. SetUp registers handlers, then launches to the
 * home page: line requests get a fixed reply chosen by the RouteID query value, count requests get
 * a body looked up by the Segmentid value, and forecasts get a generated list. Tests change counts
 * and forecasts through setCounts and setForecasts, push a page with open(), and read the result
 * through helpers for toasts, request counts, station names, the open section and the bar title.
 */
#pragma once

// A line detail against a loopback server: line 7 with an up direction of
// four stations and a down direction of four (station 105 only down, the
// others in both), and loop line 9. Live counts and forecasts are set per
// test; the page is pushed over the home page as an opener would.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "foundation/Format.h"
#include "lines/EachBusListPage.h"
#include "lines/LineRecords.h"
#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/Toasts.h"
#include "ui/NavigationController.h"

namespace linetest {

// The up segment gives SegmentID as a number, the down one as text, and only station 101 carries a
// position.
inline const char* kLine7 = R"([{"RouteName":"7路","SegmentList":[
 {"SegmentID":11,"SegmentName":"火车站","FirtLastShiftInfo":"早班：06:00 末班：21:00","RoutePrice":"票价：1元",
  "StationList":[{"StationID":"101","StationName":"人民广场","StationPostion":{"Longitude":"120.1","Latitude":"30.1"}},
                 {"StationID":"102","StationName":"市政府"},{"StationID":"103","StationName":"体育馆"},
                 {"StationID":"104","StationName":"火车站"}]},
 {"SegmentID":"12","SegmentName":"人民广场","FirtLastShiftInfo":"早班：06:30 末班：21:30","RoutePrice":"票价：1元",
  "StationList":[{"StationID":"104","StationName":"火车站"},{"StationID":"105","StationName":"博物馆"},
                 {"StationID":"102","StationName":"市政府"},{"StationID":"101","StationName":"人民广场"}]}]}])";

inline const char* kLine9 = R"([{"RouteName":"9路环线","SegmentList":[
 {"SegmentID":"31","SegmentName":"环城","FirtLastShiftInfo":"早班：06:00","RoutePrice":"票价：2元",
  "StationList":[{"StationID":"901","StationName":"东门"},{"StationID":"902","StationName":"南门"},
                 {"StationID":"903","StationName":"西门"}]}]}])";

// Builds a forecast reply of n entries for station 103. Entry i names 人民广场 when i is 0 and 市政府
// otherwise, with i+1 stations, 3(i+1) minutes and bus B(i+1); n of 2 gives 1 station and 3
// minutes, then 2 and 6. n of 0 keeps the outer object with an empty list.
inline std::string forecastsReply(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) {
        if (i) list += ",";
        list += R"({"ArriveStaName":")" + std::string(i ? "市政府" : "人民广场") +
                R"(","ForeCastInfo1":"还有)" + std::to_string(i + 1) + R"(站","ForeCastInfo2":"约)" +
                std::to_string(3 * (i + 1)) + R"(分钟","BusName":"柯A-0)" + std::to_string(i + 1) +
                R"(","BusID":"B)" + std::to_string(i + 1) + R"(","StationID":"S)" + std::to_string(i + 1) + "\"}";
    }
    return R"([{"RouteID":"7","RouteName":"7路","StationID":"103","RealtimeInfoList":[)" + list + "]}]";
}

using testsupport::queryValue;

using testsupport::json;

class LineTest : public testsupport::AppTest {
protected:
    // Path prefixes, used to register handlers, to hold and release a path, and to count requests.
    static constexpr const char* kCounts = "/BusService/Query_ByRouteID/";
    static constexpr const char* kForecasts = "/BusService/Query_ByStationID/";
    static constexpr const char* kLine = "/BusService/Require_RouteStatData/";

    // Before the harness: its server may still answer while it goes.
    std::mutex mutex_;
    // Count bodies keyed by Segmentid; the counts handler reads it while tests write it, so both
    // sides lock mutex_.
    std::map<std::string, std::string> counts_;
    testsupport::AppHarness harness{env};

    void SetUp() override {
        harness.server().handle(kLine, [](const testsupport::ReceivedRequest& r) {
            const std::string id = queryValue(r.target, "RouteID");
            // Any other RouteID gets "[]", which the page treats as an unknown line.
            return json(id == "7" ? kLine7 : id == "9" ? kLine9 : "[]");
        });
        harness.server().handle(kCounts, [this](const testsupport::ReceivedRequest& r) {
            std::lock_guard lock(mutex_);
            auto it = counts_.find(queryValue(r.target, "Segmentid"));
            // A segment with no body set gets "{}".
            return json(it == counts_.end() ? std::string("{}") : it->second);
        });
        setForecasts(1);
        // Launched last, so every handler is in place before the first request.
        harness.launchToHome();
    }

    // The live-count reply of one direction.
    void setCounts(const std::string& segmentID, const std::string& body) {
        std::lock_guard lock(mutex_);
        counts_[segmentID] = body;
    }
    // Replaces the forecast handler's reply with a fixed status 200 and n entries.
    void setForecasts(int n) { harness.server().reply(kForecasts, 200, forecastsReply(n)); }

    // An empty showid or segmentID means the opener chose no station or no direction; the title is
    // routeID plus 路, as in "7路".
    std::shared_ptr<EachBusListPage> open(const std::string& routeID, const std::string& showid = "",
                                          const std::string& segmentID = "") {
        auto page = std::make_shared<EachBusListPage>();
        page->setTitle(routeID + "路");
        page->setRouteID(routeID);
        page->setShowid(showid);
        page->setSegmentID(segmentID);
        harness.stack()->pushViewController(page, true);
        // Runs the clock through the push transition before the page is returned.
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }

    std::size_t countRequests() { return harness.server().requestCount(kCounts); }
    std::size_t forecastRequests() { return harness.server().requestCount(kForecasts); }

    std::vector<std::string> stationNames(EachBusListPage& page) {
        std::vector<std::string> names;
        for (const auto& s : page.infoArray()) names.push_back(s->m_strName());
        return names;
    }
    // The index of the one open section, or -1.
    int openSection(EachBusListPage& page) {
        int open = -1;
        for (const auto& s : page.infoArray()) {
            if (s->opened()) {
                EXPECT_EQ(open, -1) << "two sections open";
                open = s->m_nID();
            }
        }
        return open;
    }
    std::string barTitle() { return harness.stack()->navigationBar()->titleText(); }
};

}  // namespace linetest
