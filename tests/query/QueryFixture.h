#pragma once

// The bus query page and the favourites page against a loopback server: an
// all-routes reply of a few lines stored at launch, station suggestions set
// per test, the rider's position and its naming in the test's hands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Format.h"
#include "lines/BusPage.h"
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
#include "ui/NavigationController.h"

namespace querytest {

inline const char* kAllRoutes =
    R"({"RouteList":[{"RouteID":1,"RouteName":"1路"},{"RouteID":10,"RouteName":"10路"},)"
    R"({"RouteID":2,"RouteName":"2路"},{"RouteID":11,"RouteName":"11路"},{"RouteID":12,"RouteName":"12路"},)"
    R"({"RouteID":110,"RouteName":"110路"},{"RouteID":"K5","RouteName":"快5"}]})";

using testsupport::queryValue;

class QueryTest : public testsupport::AppTest {
protected:
    static constexpr const char* kStations = "/BusService/Query_StaByStationNameOri/";
    testsupport::AppHarness harness{env};

    void SetUp() override {
        mapkit::MBLocationService::reset();
        mapkit::MBReverseGeocoder::reset();
        mapkit::MBReverseGeocoder::setAnswering(mapkit::MBReverseGeocoder::Answering::ByHand);
        services::SpeechDialog::reset();
        harness.server().reply("/BusService/Require_AllRouteData/", 200, kAllRoutes);
        harness.launchToHome();
    }
    void TearDown() override {
        mapkit::MBLocationService::reset();
        mapkit::MBReverseGeocoder::reset();
        services::SpeechDialog::reset();
    }

    std::shared_ptr<BusPage> open(int mode) {
        auto page = std::make_shared<BusPage>();
        page->setXianLuOrZhanDian(mode);
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    // The rider taps the field and types.
    void type(BusPage& page, const std::string& text) {
        page.searchField()->becomeFirstResponder();
        page.searchField()->typeText(text);
        env.settle();
    }

    std::vector<std::string> suggestions(BusPage& page) { return testsupport::buttonTitles(page.autoList()); }

    // The rider drags the suggestion list up by some rows' height through
    // the window, from near its bottom, and lets it come to rest.
    void dragListUp(ui::ScrollView& list, int rows) {
        testsupport::dragListUp(env, harness.window(), list, rows, BusPage::kSuggestionRow);
    }
    // The suggestion row a finger finds in a place of the list (0: the top one in sight).
    std::shared_ptr<ui::Button> rowInPlace(ui::ScrollView& list, int place) {
        return testsupport::rowInPlace(harness.window(), list, place, BusPage::kSuggestionRow);
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }

    std::vector<std::string> rows(ui::TableView& table) { return testsupport::rowLabels(table, 1); }
    void swipeDelete(ui::TableView& table, int row) { testsupport::swipeDelete(env, table, row); }

    void back() {
        harness.stack()->popViewController(false);
        env.settle();
    }
};

}  // namespace querytest
