#pragma once

// The trip page opened from the home page against a loopback server: the
// station suggestions and the station-by-code replies set per test, the
// rider's position and its naming in the test's hands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Format.h"
#include "lines/DemoPoiObject.h"
#include "mapkit/MBLocationService.h"
#include "mapkit/MBReverseGeocoder.h"
#include "services/SpeechDialog.h"
#include "shell/PublicMethodStore.h"
#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/SuggestionLists.h"
#include "support/app/TableRows.h"
#include "support/app/Toasts.h"
#include "trip/RoadWayPage.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

namespace triptest {

using foundation::Value;
using testsupport::queryValue;

inline constexpr const char* kSuggestPath = "/BusService/Query_StaByStationName/";
inline constexpr const char* kCodePath = "/BusService/Query_StaByStationCode/";
inline constexpr const char* kPlanPath = "/bus/getBusBigCity.jsp";

// Station records as the server sends them.
inline Value station(const std::string& id, const std::string& name, const Value& memo, const std::string& lon,
                     const std::string& lat) {
    Value r = Value::dictionary({{"StationID", id}, {"StationName", name}, {"Longitude", lon}, {"Latitude", lat}});
    if (!memo.isNil()) r.set("StationMemo", memo);
    return r;
}

// A reply of n stations named 市民广场 with memos 0..n-1.
inline std::string stationsJson(int n) {
    std::string body = "[";
    for (int i = 0; i < n; ++i) {
        if (i) body += ",";
        body += foundation::format(
            R"({"StationID":"2050%d","StationName":"市民广场","StationMemo":"侧%d","Longitude":"120.5797%d","Latitude":"31.3002%d"})",
            i + 1, i, i, i);
    }
    return body + "]";
}

class TripTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};

    void SetUp() override {
        mapkit::MBLocationService::reset();
        mapkit::MBReverseGeocoder::reset();
        mapkit::MBReverseGeocoder::setAnswering(mapkit::MBReverseGeocoder::Answering::ByHand);
        services::SpeechDialog::reset();
        DemoPoiObject::sharedDemoPoiObject().setPos({});
        harness.server().reply(kSuggestPath, 200, stationsJson(3));
        harness.launchToHome();
    }
    void TearDown() override {
        mapkit::MBLocationService::reset();
        mapkit::MBReverseGeocoder::reset();
        services::SpeechDialog::reset();
        DemoPoiObject::sharedDemoPoiObject().setPos({});
    }

    // The rider taps "导乘" on the home page.
    std::shared_ptr<RoadWayPage> open() {
        EXPECT_TRUE(harness.tapTag(103));
        env.advance(ui::ViewController::kTransitionSeconds);
        env.settle();
        auto page = harness.topAs<RoadWayPage>();
        EXPECT_TRUE(page);
        return page;
    }

    std::shared_ptr<ui::TextField> field(RoadWayPage& page, bool start) {
        return start ? page.startField() : page.endField();
    }
    // The rider taps the field and types.
    void type(RoadWayPage& page, bool start, const std::string& text) {
        field(page, start)->becomeFirstResponder();
        field(page, start)->typeText(text);
        env.settle();
    }

    std::vector<std::string> suggestions(RoadWayPage& page) { return testsupport::buttonTitles(page.autoList()); }
    // The rider drags the suggestion list up by some rows' height through
    // the window, from near its bottom, and lets it come to rest.
    void dragListUp(ui::ScrollView& list, int rows) {
        testsupport::dragListUp(env, harness.window(), list, rows, RoadWayPage::kSuggestionRow);
    }
    // The suggestion row a finger finds in a place of the list (0: the top one in sight).
    std::shared_ptr<ui::Button> rowInPlace(ui::ScrollView& list, int place) {
        return testsupport::rowInPlace(harness.window(), list, place, RoadWayPage::kSuggestionRow);
    }

    // The star of an end: "hidden", "red" or "grey".
    std::string star(RoadWayPage& page, bool start) {
        auto b = page.view()->viewWithTag<ui::Button>(start ? RoadWayPage::kStartStar : RoadWayPage::kEndStar);
        if (!b || b->isHidden()) return "hidden";
        return b->currentImageName() == "favorites_red.png" ? "red" : "grey";
    }

    // The point-source sheet of an end, and a tap on one of its items.
    void chooseSource(RoadWayPage& page, bool start, const std::string& item) {
        ASSERT_TRUE(testsupport::tap(page.view()->viewWithTag(start ? RoadWayPage::kStartLocator
                                                                    : RoadWayPage::kEndLocator)));
        env.settle();
        ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
        ASSERT_TRUE(harness.tapTitle(item));
        env.advance(ui::ViewController::kTransitionSeconds);
        env.settle();
    }

    void tapQuery(RoadWayPage& page) {
        ASSERT_TRUE(testsupport::tap(page.view()->viewWithTag(RoadWayPage::kQuery)));
        env.advance(ui::ViewController::kTransitionSeconds);
        env.settle();
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }
    void clearToasts() { env.advance(3); }

    std::vector<std::string> rows(ui::TableView& table) { return testsupport::rowLabels(table, 1); }
    void swipeDelete(ui::TableView& table, int row) { testsupport::swipeDelete(env, table, row); }

    void back() {
        harness.stack()->popViewController(false);
        env.settle();
    }

    std::size_t requests(const std::string& path) { return harness.server().requestCount(path); }
};

}  // namespace triptest
