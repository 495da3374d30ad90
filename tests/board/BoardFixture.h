/*
 * Shared fixture for the station board tests. SetUp registers two loopback handlers, one for a
 * station's line list built by listReply and one for station details, and then launches the app to
 * the home page. Forecast counts per RouteID are kept in a mutex-guarded map that the list handler
 * reads and tests change with setForecasts, so later list requests carry the new counts. open
 * pushes the board page and advances the clock past the push transition. The remaining helpers
 * read toasts, list request counts, the bar title, the open section, and the detail panel.
 */
#pragma once

// A station board against a loopback server: station 200 (人民广场) is served
// by three lines, 201 (市政府) by two, 299 by none. Each line's forecasts are
// set per test; the board is pushed over the home page as an opener would.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "foundation/Format.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/Toasts.h"
#include "ui/NavigationController.h"

namespace boardtest {

using testsupport::queryValue;

using testsupport::json;

// Forecast i has station i, i stops, 3*i minutes and a bus name ending in 0i; for example, i = 2
// gives "还有2站", "约6分钟" and "柯A-02".
inline std::string forecast(int i) {
    return foundation::format(
        R"({"ArriveStaName":"站%d","ForeCastInfo1":"还有%d站","ForeCastInfo2":"约%d分钟","BusName":"柯A-0%d"})", i, i,
        3 * i, i);
}

// One StationRouteInfo record with n forecasts.
inline std::string record(const std::string& routeID, const std::string& routeName, const std::string& end,
                          const std::string& stationID, const std::string& stationName, int n) {
    // Joins n forecasts with commas, so n = 0 gives an empty RealtimeInfoList.
    std::string list;
    for (int i = 1; i <= n; ++i) list += (i > 1 ? "," : "") + forecast(i);
    // routeID is inserted without quotes, so a caller passes "\"9\"" for a string ID and "7" for a
    // numeric one.
    return foundation::format(
        R"({"RouteID":%@,"RouteName":"%@","EndStaInfo":"%@","StationID":"%@","StationName":"%@",)"
        R"("FirtLastShiftInfo":"首班06:00 末班21:00","FirtLastShiftInfo2":null,"RealtimeInfoList":[%@]})",
        routeID, routeName, end, stationID, stationName, list);
}

class BoardTest : public testsupport::AppTest {
protected:
    static constexpr const char* kList = "/BusService/Query_ByStationID/";
    static constexpr const char* kStation = "/BusService/Query_StaByStationCode/";

    std::mutex mutex_;
    std::map<std::string, int> forecasts_;  // RouteID -> number of forecasts
    testsupport::AppHarness harness{env};

    void SetUp() override {
        // The list handler answers by the StationID query value.
        harness.server().handle(kList, [this](const testsupport::ReceivedRequest& r) {
            return json(listReply(queryValue(r.target, "StationID")));
        });
        harness.server().handle(kStation, [](const testsupport::ReceivedRequest& r) {
            const std::string id = queryValue(r.target, "StationCode");
            // Only code 200 gets a memo and coordinates; any other code gets the name 市政府 and a
            // null memo, whatever the code is.
            if (id == "200") {
                return json(R"({"StationID":"200","StationName":"人民广场","StationMemo":"北口",)"
                            R"("Longitude":"120.1","Latitude":"30.1"})");
            }
            return json(R"({"StationID":")" + id + R"(","StationName":"市政府","StationMemo":null})");
        });
        harness.launchToHome();
    }

    int forecastsOf(const std::string& routeID) {
        std::lock_guard lock(mutex_);
        auto it = forecasts_.find(routeID);
        // A route with no set count gets 1 forecast.
        return it == forecasts_.end() ? 1 : it->second;
    }
    void setForecasts(const std::string& routeID, int n) {
        std::lock_guard lock(mutex_);
        forecasts_[routeID] = n;
    }

    // Station 200 has three records, 201 has two, and any other station gets an empty array.
    std::string listReply(const std::string& stationID) {
        if (stationID == "200") {
            return "[" + record("7", "7路", "火车站", "200", "人民广场", forecastsOf("7")) + "," +
                   record("\"9\"", "9路", "东门", "200", "人民广场", forecastsOf("9")) + "," +
                   record("12", "12路", "体育馆", "200", "人民广场", forecastsOf("12")) + "]";
        }
        if (stationID == "201") {
            return "[" + record("7", "7路", "火车站", "201", "市政府", forecastsOf("7")) + "," +
                   record("15", "15路", "博物馆", "201", "市政府", forecastsOf("15")) + "]";
        }
        return "[]";
    }

    std::shared_ptr<EveryBusInZhanDianPage> open(const std::string& stationID, const std::string& title = "") {
        auto page = std::make_shared<EveryBusInZhanDianPage>();
        page->setTitle(title);
        page->setStationID(stationID);
        harness.stack()->pushViewController(page, true);
        // Advancing by one transition lets the push finish before the test looks at the page.
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }
    std::size_t listRequests() { return harness.server().requestCount(kList); }
    std::string barTitle() { return harness.stack()->navigationBar()->titleText(); }

    // The index of the one open section, or -1.
    int openSection(EveryBusInZhanDianPage& page) {
        // Returns the m_nID of the opened section and records a failure if more than one section
        // is open.
        int open = -1;
        for (const auto& s : page.infoArray()) {
            if (s->opened()) {
                EXPECT_EQ(open, -1) << "two sections open";
                open = s->m_nID();
            }
        }
        return open;
    }
    // Taps the header of a section where the rider sees it.
    bool tapHeader(EveryBusInZhanDianPage& page, int section) {
        // A section without a header view returns false without a tap.
        auto header = page.tableview()->headerView(section);
        return header && testsupport::tap(header);
    }
    std::shared_ptr<DZTXDetailView> panel(EveryBusInZhanDianPage& page) {
        // The first detail panel under the page's view, or null.
        auto panels = testsupport::findAll<DZTXDetailView>(*page.view());
        return panels.empty() ? nullptr : panels[0];
    }
};

}  // namespace boardtest
