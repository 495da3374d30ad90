// The map point picker driven as a rider would: it marks the rider's own
// position, follows the fixes until the one after a non-zero fix, names a
// single tap 0.3 s after it and hands a clicked place to the end the trip
// page noted.

#include "PickerFixture.h"

namespace pickertest {
namespace {

const MapPoint kHeld{12057000, 3129000};    // the app's position before the picker opens
const MapPoint kFix1{12058000, 3130000};
const MapPoint kFix2{12058100, 3130100};
const MapPoint kTapped{12061000, 3131500};
const MapPoint kNamed{12061050, 3131520};   // where the kit puts the tapped place

class ChoosePointTest : public PickerTest {
protected:
    std::shared_ptr<RoadWayPage> trip;

    std::shared_ptr<ChoosePointPage> openPicker(MapPoint held = kHeld) {
        DemoPoiObject::sharedDemoPoiObject().setPos(held);
        trip = open();
        chooseSource(*trip, false, "地图选点");
        auto picker = harness.topAs<ChoosePointPage>();
        EXPECT_TRUE(picker);
        return picker;
    }
    void fix(MapPoint p) { fixAll(p); }
    void answerAt(MapPoint p, const std::string& name) {
        ASSERT_TRUE(MBReverseGeocoder::answerAt(onlyPending().id, p, name));
        env.settle();
    }
    // A single tap of the rider's on the map, looked at 0.3 s later.
    void tapMap(ChoosePointPage& picker, MapPoint p) {
        picker.mapView()->simulateTap(p);
        env.advance(0.5);  // past the check, and far enough from the next tap
        env.settle();
    }
    static void expectMarker(const ChoosePointPage& picker, MapPoint at, int icon, const std::string& title) {
        auto m = picker.marker();
        ASSERT_TRUE(m);
        EXPECT_EQ(picker.mapView()->annotations().size(), 1u);
        EXPECT_EQ(m->position(), at);
        EXPECT_EQ(m->iconId(), icon);
        EXPECT_EQ(m->title(), title);
        EXPECT_TRUE(m->isCalloutShown());
        EXPECT_EQ(m->calloutStyle().anchor, (ui::Point{0.5, 0.0}));
    }
};

TEST_F(ChoosePointTest, MarksTheRiderThenFollowsFixesUntilTheOneAfterANonZeroFix) {
    auto picker = openPicker();
    EXPECT_EQ(picker->title(), "地图选点");
    EXPECT_EQ(picker->mapView()->zoomLevel(), 10.0);
    EXPECT_EQ(picker->mapView()->worldCenter(), kHeld);
    expectMarker(*picker, kHeld, 1100, "我的位置");
    ASSERT_TRUE(picker->gpsLocation() && picker->gpsLocation()->isUpdating());

    // A zero fix starts the count over: updates go on after it.
    fix({0, 0});
    fix(kFix1);
    EXPECT_TRUE(picker->gpsLocation()->isUpdating());
    expectMarker(*picker, kFix1, 1100, "我的位置");
    EXPECT_EQ(picker->seletNum(), 1u);

    // The first fixes' names mark the rider with 102 and are stored app-wide.
    auto pending = pickerPending();
    ASSERT_EQ(pending.size(), 2u);
    ASSERT_TRUE(MBReverseGeocoder::answer(pending[1].id, "中和路 市民广场附近"));
    env.settle();
    expectMarker(*picker, kFix1, 102, "我的位置");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix1);
    EXPECT_EQ(picker->mapView()->worldCenter(), kFix1);

    // The fix after a non-zero one is the last; its name is a place's.
    fix(kFix2);
    EXPECT_FALSE(picker->gpsLocation()->isUpdating());
    expectMarker(*picker, kFix2, 1100, "我的位置");
    ASSERT_TRUE(MBReverseGeocoder::answer(lastPending().id, "中和路 科技园附近"));
    env.settle();
    expectMarker(*picker, kFix2, 1100, "中和路 科技园附近");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix1);
}

TEST_F(ChoosePointTest, ATapIsNamedAfterAPauseAndItsPlaceIsHandedToTheNotedEnd) {
    auto picker = openPicker();
    picker->mapView()->simulateTap(kTapped);
    env.advance(0.29);
    env.settle();
    EXPECT_TRUE(pickerPending().empty());
    env.advance(0.01);
    env.settle();
    EXPECT_EQ(onlyPending().position, kTapped);
    // The marker stands where the kit named the place, not at the finger.
    answerAt(kNamed, "岚湖公园");
    expectMarker(*picker, kNamed, 1100, "岚湖公园");
    EXPECT_EQ(picker->mapView()->worldCenter(), kNamed);

    // A click on the place: its name as a toast, the end filled, the picker gone.
    clearToasts();
    picker->mapView()->simulateTap(kNamed);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"岚湖公园"});
    env.advance(kSlide);
    env.settle();
    EXPECT_EQ(harness.top().get(), trip.get());
    EXPECT_EQ(trip->endField()->text(), "岚湖公园");
    EXPECT_EQ(TripPoint::text(trip->stopPointDict(), "Longitude"), std::to_string(kNamed.x));
    EXPECT_TRUE(pickerPending().empty());
}

TEST_F(ChoosePointTest, ATapBeforeAnyFixIsAPlaceAndLeavesTheRidersPosition) {
    auto picker = openPicker();
    tapMap(*picker, kTapped);
    answerAt(kNamed, "岚湖公园");
    expectMarker(*picker, kNamed, 1100, "岚湖公园");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kHeld);
    EXPECT_EQ(picker->seletNum(), 0u);
    // The rider's own fix still counts as the first.
    fix(kFix1);
    answerAt(kFix1, "中和路 市民广场附近");
    expectMarker(*picker, kFix1, 102, "我的位置");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix1);
}

TEST_F(ChoosePointTest, DoubleTapsAndTheTapAfterAMarkerClickPickNothing) {
    auto picker = openPicker();
    // Two taps in quick succession: both checks see a count of 2.
    picker->mapView()->simulateTap(kTapped);
    env.advance(0.1);
    picker->mapView()->simulateTap(kTapped);
    env.advance(1);
    env.settle();
    EXPECT_TRUE(pickerPending().empty());

    // A click on the rider's own marker toasts and stays; the map tap of the
    // same touch is ignored, the next one is named.
    clearToasts();
    picker->mapView()->simulateTap(kHeld);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"我的位置"});
    env.advance(1);
    env.settle();
    EXPECT_EQ(harness.top().get(), picker.get());
    EXPECT_TRUE(pickerPending().empty());
    EXPECT_FALSE(picker->isAnnotationClicking());

    // A click the map reports without its tap: the next tap is the one ignored.
    picker->mapView()->simulateAnnotationClick(*picker->marker(), mapkit::MBClickArea::kIcon);
    tapMap(*picker, kTapped);
    EXPECT_TRUE(pickerPending().empty());
    tapMap(*picker, kTapped);
    EXPECT_EQ(onlyPending().position, kTapped);
}

TEST_F(ChoosePointTest, TheMapTurnsNorthUpAndMovesUnderTheFingerAndADragNamesNothing) {
    auto picker = openPicker();
    auto map = picker->mapView();
    auto& window = harness.window();
    const ui::Point open = testsupport::openMapPoint(window, *map);
    // As a turn of two fingers would leave it: the next gesture turns it back.
    map->setHeading(40);
    window.drag(open, {open.x + 1, open.y});
    EXPECT_EQ(map->heading(), 0);
    testsupport::expectDragPans(window, *map, open, {-60, 80});
    testsupport::expectWheelZooms(window, *map, open);
    env.advance(1);
    env.settle();
    EXPECT_TRUE(pickerPending().empty()) << "a drag is no tap";

    // A tap names the point the rider sees under the finger now.
    const ui::Point at = testsupport::openMapPoint(window, *map, 0.7, 0.3);
    const MapPoint under = map->worldPointFromView(map->convertPointFromWindow(at));
    ASSERT_TRUE(window.tap(at));
    env.advance(0.5);
    env.settle();
    EXPECT_EQ(onlyPending().position, under);
    answerAt(kNamed, "岚湖公园");

    // The marker is tapped where it is drawn now.
    clearToasts();
    env.advance(1);
    ASSERT_TRUE(testsupport::tapMarker(window, *map, *picker->marker()));
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"岚湖公园"});
}

TEST_F(ChoosePointTest, FailuresToast) {
    // Opened before the app located the rider: the marker stands at x 0.
    auto picker = openPicker({0, 0});
    clearToasts();
    tapMap(*picker, {3000, -3000});  // the map shows the zero point
    ASSERT_TRUE(MBReverseGeocoder::fail(onlyPending().id));
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"获取位置失败"});
    expectMarker(*picker, {0, 0}, 1100, "我的位置");

    clearToasts();
    picker->mapView()->simulateAnnotationClick(*picker->marker(), mapkit::MBClickArea::kCallout);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"获取位置失败"});
    EXPECT_EQ(harness.top().get(), picker.get());
}

TEST_F(ChoosePointTest, NothingReachesAClosedPicker) {
    auto picker = openPicker();
    fix(kFix1);
    const auto ownFix = onlyPending().id;
    picker->mapView()->simulateTap(kTapped);
    ASSERT_TRUE(testsupport::tap(picker->navigationItem().leftBarButtonItem->customView()));
    env.advance(kSlide);
    env.settle();
    EXPECT_EQ(harness.top().get(), trip.get());
    EXPECT_FALSE(picker->gpsLocation()->isUpdating());
    env.advance(1);  // the tap check
    ASSERT_TRUE(MBReverseGeocoder::answer(ownFix, "中和路"));
    for (const auto& p : pickerPending()) MBReverseGeocoder::answer(p.id, "岚湖公园");
    fixAll(kFix2);
    env.settle();
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kHeld);
    expectMarker(*picker, kFix1, 1100, "我的位置");
    EXPECT_EQ(trip->endField()->text(), "");
}

}  // namespace
}  // namespace pickertest
