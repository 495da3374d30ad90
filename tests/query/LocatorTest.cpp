/*
 * Tests the page's locator. It runs location updates, passes each fix to the reverse geocoder, and
 * writes a position into the shared DemoPoiObject holder only when that naming succeeds. The
 * holder is a process-wide singleton, so the fixture clears it before and after each test. fix()
 * delivers a fix and settles so the locator's handlers run. Geocoder requests stay pending until a
 * test answers or fails them by id, which allows out-of-order replies.
 */
#include <gtest/gtest.h>

#include <thread>

#include "QueryFixture.h"
#include "lines/DemoPoiObject.h"
#include "lines/MapLocationViewController.h"

using namespace querytest;
using mapkit::MapPoint;
using mapkit::MBLocationService;
using mapkit::MBReverseGeocoder;

namespace {

class LocatorTest : public QueryTest {
protected:
    // Clearing the holder first keeps a position left by an earlier test from passing the held()
    // checks.
    void SetUp() override {
        QueryTest::SetUp();
        DemoPoiObject::sharedDemoPoiObject().setPos({});
    }
    void TearDown() override {
        DemoPoiObject::sharedDemoPoiObject().setPos({});
        QueryTest::TearDown();
    }
    void fix(MapPoint p) {
        MBLocationService::deliverFix(p);
        env.settle();
    }
    MapPoint held() { return DemoPoiObject::sharedDemoPoiObject().pos(); }
};

TEST_F(LocatorTest, StoresThePositionOnlyOnceItIsNamedAndStopsAfterANonZeroFix) {
    auto page = open(0);
    auto locator = page->locator();
    ASSERT_TRUE(locator && locator->gpsLocation());
    EXPECT_TRUE(locator->gpsLocation()->isUpdating());

    const MapPoint a{12057984, 3127549}, b{12058000, 3127600};
    fix(a);
    EXPECT_EQ(held(), MapPoint{});  // not before it is named
    auto pending = MBReverseGeocoder::pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].position, a);
    // The first non-zero fix does not stop the updates; only the report after it does.
    EXPECT_TRUE(locator->gpsLocation()->isUpdating());

    fix(b);  // the report after a non-zero fix stops the updates
    EXPECT_FALSE(locator->gpsLocation()->isUpdating());
    pending = MBReverseGeocoder::pending();
    ASSERT_EQ(pending.size(), 2u);

    // Answered out of order: the holder ends with the last success.
    MBReverseGeocoder::answer(pending[1].id, "澄波路 南门外附近");
    env.settle();
    EXPECT_EQ(held(), b);
    EXPECT_EQ(locator->annotationTitle()->title(), "澄波路 南门外附近");
    EXPECT_TRUE(locator->annotationTitle()->isCalloutShown());
    EXPECT_EQ(locator->mapView()->annotations().size(), 1u);
    // The older request is answered last, so the holder ends at a, not at the newer fix b. The
    // annotation count stays one, so each answer replaces the marker, and the map centres on a.
    MBReverseGeocoder::answer(pending[0].id, "南门外附近");
    env.settle();
    EXPECT_EQ(held(), a);
    EXPECT_EQ(locator->mapView()->annotations().size(), 1u);
    EXPECT_EQ(locator->mapView()->worldCenter(), a);
}

TEST_F(LocatorTest, ZeroFixesKeepTheUpdatesRunning) {
    auto page = open(1);
    auto source = page->locator()->gpsLocation();
    fix({});
    fix({});
    EXPECT_TRUE(source->isUpdating());
    fix({12057984, 3127549});
    EXPECT_TRUE(source->isUpdating());  // the report after a zero fix does not stop
    fix({12057984, 3127550});
    EXPECT_FALSE(source->isUpdating());
    // Two zero fixes and two real ones give four naming requests.
    EXPECT_EQ(MBReverseGeocoder::pending().size(), 4u);  // every fix is named, {0, 0} included
}

TEST_F(LocatorTest, AFailedNamingShowsTheToastAndKeepsTheHolder) {
    // The holder is preset to {1, 2} so the test can see that the failed naming leaves it alone.
    DemoPoiObject::sharedDemoPoiObject().setPos({1, 2});
    auto page = open(0);
    fix({12057984, 3127549});
    ASSERT_EQ(MBReverseGeocoder::pending().size(), 1u);
    MBReverseGeocoder::fail(MBReverseGeocoder::pending()[0].id);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"获取位置失败"});
    EXPECT_EQ(held(), (MapPoint{1, 2}));
}

TEST_F(LocatorTest, LocationServicesOffMakeNoSource) {
    // With location services off, no source is made, none runs, and no toast is shown.
    MBLocationService::setLocationServicesEnabled(false);
    auto page = open(0);
    EXPECT_FALSE(page->locator()->gpsLocation());
    EXPECT_EQ(MBLocationService::runningCount(), 0);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(LocatorTest, TheProgramsConfiguredPositionIsNamedFromTheCitysStops) {
    // In automatic answering the geocoder names positions by the city's stops. The configured
    // position is used as the fix, so after three seconds it is held and the updates have stopped.
    MBReverseGeocoder::setAnswering(MBReverseGeocoder::Answering::Automatic);
    MBLocationService::setConfiguredPosition(MapPoint{12057984, 3127549});
    auto page = open(0);
    env.advance(3);
    EXPECT_EQ(held(), (MapPoint{12057984, 3127549}));
    EXPECT_FALSE(page->locator()->gpsLocation()->isUpdating());
    EXPECT_EQ(page->locator()->annotationTitle()->title(), "澄波路 南门外附近");
    // Far from every stop there is no name.
    EXPECT_FALSE(MBReverseGeocoder::placeName({11600000, 3990000}));
}

// Each page has its own locator, so one fix yields two naming requests, and either locator's
// answer writes the holder.
TEST_F(LocatorTest, TwoLocatorsEachWriteTheHolder) {
    auto first = open(0);
    auto second = open(1);
    fix({12057984, 3127549});
    auto pending = MBReverseGeocoder::pending();
    ASSERT_EQ(pending.size(), 2u);
    MBReverseGeocoder::answer(pending[0].id, "x");
    env.settle();
    EXPECT_EQ(held(), (MapPoint{12057984, 3127549}));
    fix({12057990, 3127560});
    pending = MBReverseGeocoder::pending();
    // One of the first two requests was answered and one is left. The second fix adds one request
    // per locator: 1 + 2 = 3.
    ASSERT_EQ(pending.size(), 3u);
    MBReverseGeocoder::answer(pending.back().id, "y");
    env.settle();
    EXPECT_EQ(held(), (MapPoint{12057990, 3127560}));
}

// Eight threads call the accessor at once. Every address must match, so the holder is created only
// once.
TEST(DemoPoiObjectHolder, SimultaneousFirstCallsShareOneHolder) {
    std::vector<DemoPoiObject*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &DemoPoiObject::sharedDemoPoiObject(); });
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
