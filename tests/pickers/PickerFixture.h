#pragma once

// The trip page's pickers as the rider meets them: the trip page opened from
// the home page against a loopback server, the rider's fixes, the naming of
// points and the map kit's place search all in the test's hands.

#include <gtest/gtest.h>

#include <set>

#include "mapkit/MBPoiQuery.h"
#include "support/app/MapGestures.h"
#include "trip/ChoosePointPage.h"
#include "trip/SearchResult.h"
#include "trip/TripPoint.h"
#include "trippage/TripFixture.h"

namespace pickertest {

using foundation::Value;
using mapkit::MapPoint;
using mapkit::MBLocationService;
using mapkit::MBReverseGeocoder;

inline constexpr const char* kStationSearchPath = "/BusService/Query_StaByStationNameOri/";

class PickerTest : public triptest::TripTest {
protected:
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        mapkit::MBPoiQuery::reset();
        mapkit::MBPoiQuery::setAnswering(mapkit::MBPoiQuery::Answering::ByHand);
        TripTest::SetUp();
    }
    void TearDown() override {
        TripTest::TearDown();
        mapkit::MBPoiQuery::reset();
    }

    // The geocoding requests waiting, without those the trip page's own
    // locator made for its fixes (the tests leave those unanswered).
    std::vector<MBReverseGeocoder::Pending> pickerPending() {
        std::vector<MBReverseGeocoder::Pending> out;
        for (const auto& p : MBReverseGeocoder::pending()) {
            if (!locatorIds_.count(p.id)) out.push_back(p);
        }
        return out;
    }
    // Delivers a fix to every running source; the trip page's locator asks
    // for its name first.
    void fixAll(MapPoint p, bool tripLocatorRuns = true) {
        const auto before = MBReverseGeocoder::pending().size();
        MBLocationService::deliverFix(p);
        env.settle();
        const auto now = MBReverseGeocoder::pending();
        if (tripLocatorRuns && now.size() > before) locatorIds_.insert(now[before].id);
    }
    // The last request of the picker's; fails the test when there is none.
    MBReverseGeocoder::Pending lastPending() {
        const auto pending = pickerPending();
        EXPECT_FALSE(pending.empty());
        return pending.empty() ? MBReverseGeocoder::Pending{0, {}} : pending.back();
    }
    MBReverseGeocoder::Pending onlyPending() {
        EXPECT_EQ(pickerPending().size(), 1u);
        return lastPending();
    }

private:
    std::set<std::uint64_t> locatorIds_;
};

}  // namespace pickertest
