#pragma once

// The nearby page opened from the home page against a loopback server: the
// rider's fixes, the naming of points and the map kit's place search all in
// the test's hands, the four nearby operations answered as each test sets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Format.h"
#include "lines/DemoPoiObject.h"
#include "mapkit/MBLocationService.h"
#include "mapkit/MBPoiQuery.h"
#include "mapkit/MBReverseGeocoder.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/Toasts.h"
#include "trip/NearByBuildingPage.h"
#include "trip/OtherNearByListPage.h"
#include "trip/SearchListPage.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ViewSearch.h"

namespace nearbytest {

using foundation::Value;
using mapkit::MapPoint;
using mapkit::MBLocationService;
using mapkit::MBPoiQuery;
using mapkit::MBPoiRecord;
using mapkit::MBReverseGeocoder;

// A point near 岚湖公园, where the tests' places and panels stand.
inline const MapPoint kPark{12056780, 3130550};

inline constexpr const char* kStationsPath = "/BusService/Query_NearbyStatInfo/";
inline constexpr const char* kOutletsPath = "/BusService/Query_NearbyICInfo/";
inline constexpr const char* kBikesPath = "/BusService/Query_NearbyHireCycleInfo/";
inline constexpr const char* kPlacesPath = "/BusService/Query_NearInfo/";

inline MBPoiRecord kitPlace(const std::string& name, std::int64_t distance, MapPoint at) {
    MBPoiRecord r;
    r.name = name;
    r.address = "柯岚市" + name + "路1号";
    r.distance = distance;
    r.position = at;
    return r;
}

class NearbyTest : public testsupport::AppTest {
protected:
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;
    testsupport::AppHarness harness{env};

    void SetUp() override {
        MBLocationService::reset();
        MBReverseGeocoder::reset();
        MBReverseGeocoder::setAnswering(MBReverseGeocoder::Answering::ByHand);
        MBPoiQuery::reset();
        MBPoiQuery::setAnswering(MBPoiQuery::Answering::ByHand);
        DemoPoiObject::sharedDemoPoiObject().setPos({});
        for (const char* path : {kStationsPath, kOutletsPath, kBikesPath, kPlacesPath})
            harness.server().reply(path, 200, "[]");
        harness.launchToHome();
    }
    void TearDown() override {
        MBLocationService::reset();
        MBReverseGeocoder::reset();
        MBPoiQuery::reset();
        DemoPoiObject::sharedDemoPoiObject().setPos({});
    }

    // The rider taps "周边" on the home page.
    std::shared_ptr<NearByBuildingPage> open() {
        EXPECT_TRUE(harness.tapTag(104));
        slide();
        auto page = harness.topAs<NearByBuildingPage>();
        EXPECT_TRUE(page);
        return page;
    }
    void slide() {
        env.advance(kSlide);
        env.settle();
    }
    void back() {
        harness.stack()->popViewController(false);
        env.settle();
    }

    // A result marker at p, as a list would hand it back, and a click on its
    // callout's search button: the panel opens around p.
    void openPanelAt(NearByBuildingPage& page, MapPoint p) {
        page.setPoinOnMap(kitPlace("岚湖公园", 0, p));
        auto marker = page.resultMarker();
        ASSERT_TRUE(marker);
        page.mapView()->simulateAnnotationClick(*marker, mapkit::MBClickArea::kCalloutLeftButton);
        env.settle();
        ASSERT_TRUE(panelOpen(page));
    }
    static bool panelOpen(NearByBuildingPage& page) {
        return page.view()->viewWithTag(2) != nullptr && page.view()->viewWithTag(3000) != nullptr;
    }
    static bool overlayShown(NearByBuildingPage& page) {
        return page.view()->viewWithTag(ui::ProgressOverlay::kTag) != nullptr;
    }
    static bool listButtonShown(NearByBuildingPage& page) {
        auto b = page.view()->viewWithTag(NearByBuildingPage::kListButton);
        return b && !b->isHidden();
    }
    static bool lastPlanShown(NearByBuildingPage& page) {
        auto b = page.view()->viewWithTag(NearByBuildingPage::kLastPlanButton);
        return b && !b->isHidden();
    }
    // A panel button, tapped as the rider would.
    void tapPanel(const std::string& title) {
        ASSERT_TRUE(harness.tapTitle(title)) << title;
        env.settle();
    }
    // A panel button pressed while the page's overlay would take the touch
    // (as a second press of the same moment).
    void pressPanel(NearByBuildingPage& page, const std::string& title) {
        auto button = ui::findShownButton(*page.view(), title);
        ASSERT_TRUE(button) << title;
        page.zhouBianBtnPressed(*button);
        env.settle();
    }
    // The rider types into a field.
    void type(ui::TextField& field, const std::string& text) {
        field.becomeFirstResponder();
        field.typeText(text);
        env.settle();
    }
    std::shared_ptr<ui::TextField> placeField(NearByBuildingPage& page) {
        return page.view()->viewWithTag<ui::TextField>(NearByBuildingPage::kPlaceField);
    }
    // The rider types a place name and taps the top strip's search button.
    void searchPlace(NearByBuildingPage& page, const std::string& text) {
        auto field = placeField(page);
        ASSERT_TRUE(field);
        field->setText("");
        if (!text.empty()) type(*field, text);
        auto button = searchButton(page);
        ASSERT_TRUE(button);
        ASSERT_TRUE(testsupport::tap(button));
        env.settle();
    }
    static std::shared_ptr<ui::Button> searchButton(NearByBuildingPage& page) {
        for (const auto& v : page.view()->subviews()) {
            auto b = std::dynamic_pointer_cast<ui::Button>(v);
            if (b && b->frame() == ui::Rect{220, 5, 30, 30}) return b;
        }
        return nullptr;
    }

    // The pages above the nearby page.
    std::size_t depth() { return harness.stack()->viewControllers().size(); }

    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }
    void clearToasts() { env.advance(3); }

    std::vector<std::string> targets(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& t : harness.server().targets()) {
            if (t.rfind(path, 0) == 0) out.push_back(t);
        }
        return out;
    }
    static std::string queryPart(const std::string& target) {
        const auto q = target.find('?');
        return q == std::string::npos ? std::string() : target.substr(q + 1);
    }
};

}  // namespace nearbytest
