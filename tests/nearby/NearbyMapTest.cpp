// The nearby map as the rider meets it: the own position from the fixes and
// their names, taps named after a pause, the callouts' plan and search
// buttons, the side and top buttons, a chosen result, and the close.

#include "NearbyFixture.h"
#include "support/app/MapGestures.h"
#include "mapkit/MBMapView.h"
#include "trip/BusroutesPage.h"
#include "trip/RoadWayPage.h"
#include "trip/TripPoint.h"
#include "ui/Screen.h"

namespace nearbytest {
namespace {

// Two fixes close to kPark. In the planning test kFix1 becomes the begin point "120.5676,31.3062",
// which shows the page writes a point in units of 1e-5 degrees, cut to four decimals.
const MapPoint kFix1{12056760, 3130620};
const MapPoint kFix2{12056800, 3130650};
// A tapped point and a nearby point the namer answers with. The two differ so a test can tell that
// the marker moves to the named point, not to the tapped one.
const MapPoint kTapped{12058000, 3130000};
const MapPoint kNamed{12057990, 3129920};

// Drives the location service and the reverse geocoder by hand, as NearbyTest's SetUp arranges, so
// each fix and each name arrives only when a test calls for it.
class NearbyMapTest : public NearbyTest {
protected:
    void fix(MapPoint p) {
        MBLocationService::deliverFix(p);
        env.settle();
    }
    // Returns the newest open naming request. If there is none, it returns a pending entry with id
    // 0, so the test can go on after the EXPECT fails and the following answer's ASSERT fails
    // instead.
    MBReverseGeocoder::Pending lastPending() {
        const auto pending = MBReverseGeocoder::pending();
        EXPECT_FALSE(pending.empty());
        return pending.empty() ? MBReverseGeocoder::Pending{0, {}} : pending.back();
    }
    void answer(const MBReverseGeocoder::Pending& p, const std::string& name) {
        ASSERT_TRUE(MBReverseGeocoder::answer(p.id, name));
        env.settle();
    }
    // A single tap of the rider's on the map, looked at 0.3 s later.
    void tapMap(NearByBuildingPage& page, MapPoint p) {
        // The wait of 0.5 s is past the 0.3 s pause that ATapIsAPlace... shows the page waits
        // before naming a tap.
        page.mapView()->simulateTap(p);
        env.advance(0.5);
        env.settle();
    }
    // Checks the page's single position marker. It is centred on its point, drawn at z level 1,
    // and always shows its callout, which hangs from its top centre.
    static void expectPosition(const NearByBuildingPage& page, MapPoint at, int icon, const std::string& title) {
        auto m = page.annotationTitle();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->position(), at);
        EXPECT_EQ(m->iconId(), icon);
        EXPECT_EQ(m->title(), title);
        EXPECT_EQ(m->zLevel(), 1);
        EXPECT_EQ(m->pivot(), (ui::Point{0.5, 0.5}));
        EXPECT_TRUE(m->isCalloutShown());
        EXPECT_EQ(m->calloutStyle().anchor, (ui::Point{0.5, 0.0}));
        // Only the state "fix not yet named" (icon 1100, title "我的位置") has a callout without the
        // plan (101) and search (102) buttons. A named rider (icon 102) and a named place (1100
        // with the place's title) both show the buttons.
        const bool buttons = !(icon == 1100 && title == "我的位置");
        EXPECT_EQ(m->calloutStyle().leftButtonIconId, buttons ? 101 : 0);
        EXPECT_EQ(m->calloutStyle().rightButtonIconId, buttons ? 102 : 0);
    }
    // Locates the rider: a fix and its name.
    void locate(NearByBuildingPage& page, MapPoint at) {
        fix(at);
        answer(lastPending(), "望星路 岚湖公园附近");
        // Icon 102 marks the first name given to the rider, so locate is only valid before any fix
        // has been named on this page.
        ASSERT_EQ(page.annotationTitle()->iconId(), 102);
    }
};

TEST_F(NearbyMapTest, OpensAtTheCityCentreAndFollowsFixesUntilTheOneAfterANonZeroFix) {
    auto page = open();
    EXPECT_TRUE(testsupport::shows(harness.window(), "周边"));
    auto map = page->mapView();
    // The map starts 40 points down, below the top strip that holds the place field and the 30-
    // and 40-point-high buttons.
    EXPECT_EQ(map->frame().origin.y, 40);
    EXPECT_EQ(map->worldCenter(), mapkit::MBMapView::startingCenter());
    EXPECT_EQ(map->zoomLevel(), 10.0);
    // The map is the first subview, so every control is drawn over it.
    EXPECT_EQ(page->view()->subviews().front(), map);
    EXPECT_FALSE(page->annotationTitle());
    EXPECT_FALSE(listButtonShown(*page));
    EXPECT_FALSE(lastPlanShown(*page));
    EXPECT_EQ(page->seletNum(), 1);
    ASSERT_TRUE(page->gpsLocation() && page->gpsLocation()->isUpdating());

    // A zero fix starts the count over: updates go on after it.
    fix({0, 0});
    // After a zero fix, seletNum stays at 1, and so updates continue.
    EXPECT_EQ(page->seletNum(), 1);
    expectPosition(*page, {0, 0}, 1100, "我的位置");
    fix(kFix1);
    EXPECT_TRUE(page->gpsLocation()->isUpdating());
    expectPosition(*page, kFix1, 1100, "我的位置");

    // The first name marks the rider with 102 and is kept app-wide.
    answer(lastPending(), "望星路 岚湖公园附近");
    expectPosition(*page, kFix1, 102, "我的位置");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix1);
    EXPECT_EQ(map->worldCenter(), kFix1);
    EXPECT_EQ(page->selet(), 1);

    // The next fix is the last; its name is a place's and moves nobody.
    fix(kFix2);
    // Updates stop with the first fix after a non-zero fix has been named. Here that is kFix2.
    EXPECT_FALSE(page->gpsLocation()->isUpdating());
    expectPosition(*page, kFix2, 1100, "我的位置");
    answer(lastPending(), "望星路");
    expectPosition(*page, kFix2, 1100, "望星路");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix1);
    // The marker is reused on each fix and name; it is never added a second time.
    EXPECT_EQ(map->annotations().size(), 1u);

    // The zero fix's name fails late: a toast, and nothing changes.
    clearToasts();
    // front() is still the request of the zero fix, because every answer so far went to the newest
    // request.
    ASSERT_TRUE(MBReverseGeocoder::fail(MBReverseGeocoder::pending().front().id));
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"获取位置失败"});
    expectPosition(*page, kFix2, 1100, "望星路");
}

TEST_F(NearbyMapTest, WithLocationServicesOffThereIsNoPositionSource) {
    MBLocationService::setLocationServicesEnabled(false);
    auto page = open();
    EXPECT_FALSE(page->gpsLocation());
    EXPECT_FALSE(page->annotationTitle());
    EXPECT_EQ(page->mapView()->worldCenter(), mapkit::MBMapView::startingCenter());
}

// Timing: the tap is named only once 0.3 s have passed. At 0.29 s nothing has been asked yet, and
// 0.01 s later exactly one request is open.
TEST_F(NearbyMapTest, ATapIsAPlaceEvenBeforeTheFirstFixAndDoubleTapsNameNothing) {
    auto page = open();
    page->mapView()->simulateTap(kTapped);
    env.advance(0.29);
    env.settle();
    EXPECT_TRUE(MBReverseGeocoder::pending().empty());
    env.advance(0.01);
    env.settle();
    ASSERT_EQ(MBReverseGeocoder::pending().size(), 1u);
    EXPECT_EQ(lastPending().position, kTapped);
    ASSERT_TRUE(MBReverseGeocoder::answerAt(lastPending().id, kNamed, "市民广场"));
    env.settle();
    expectPosition(*page, kNamed, 1100, "市民广场");
    // A named tap leaves the app-wide position at the (0, 0) that SetUp set.
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), (MapPoint{0, 0}));
    EXPECT_EQ(page->mapView()->worldCenter(), kNamed);

    // The rider's own first name still counts as the rider's.
    locate(*page, kFix1);
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix1);

    // Two taps in quick succession name nothing.
    page->mapView()->simulateTap(kTapped);
    env.advance(0.1);
    page->mapView()->simulateTap(kTapped);
    env.advance(1);
    env.settle();
    EXPECT_TRUE(MBReverseGeocoder::pending().empty());

    // The tap of a touch that clicked a callout is ignored; the next one is named.
    clearToasts();
    auto own = page->annotationTitle();
    auto layout = page->mapView()->calloutLayout(*own);
    ASSERT_TRUE(layout);
    // A touch inside the own marker's callout title counts as a callout click. That is why the
    // toast of the own-marker plan button appears, and why the tap that follows is dropped.
    const ui::Point inCallout{layout->titleRect.x() + 2, layout->titleRect.y() + 2};
    page->mapView()->tapEnded(inCallout);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请选择目的地"});
    env.advance(1);
    env.settle();
    EXPECT_TRUE(MBReverseGeocoder::pending().empty());
    // The clicking flag is cleared once the dropped tap has passed, so the next plain tap is named
    // again.
    EXPECT_FALSE(page->isAnnotationClicking());
    tapMap(*page, kTapped);
    EXPECT_EQ(MBReverseGeocoder::pending().size(), 1u);
}

// The result marker serves as a fixed screen reference. After a drag of (-50, -70) its icon must
// have moved by the same amount, to within half a point.
TEST_F(NearbyMapTest, TheMapMovesUnderTheFingerAndATappedResultStillShowsItsCallout) {
    auto page = open();
    locate(*page, kFix1);
    page->setPoinOnMap(kitPlace("岚湖公园", 0, kPark));
    auto result = page->resultMarker();
    ASSERT_TRUE(result);
    auto map = page->mapView();
    auto& window = harness.window();
    const ui::Rect before = map->iconFrame(*result);
    testsupport::expectDragPans(window, *map, testsupport::openMapPoint(window, *map), {-50, -70});
    EXPECT_NEAR(map->iconFrame(*result).x() - before.x(), -50, 0.5);
    EXPECT_NEAR(map->iconFrame(*result).y() - before.y(), -70, 0.5);
    testsupport::expectWheelZooms(window, *map, testsupport::openMapPoint(window, *map));
    env.advance(1);
    env.settle();
    EXPECT_TRUE(MBReverseGeocoder::pending().empty()) << "a drag is no tap";

    // The callout is hidden first, so the assertion below proves that the tap shows it again.
    result->showCallout(false);
    ASSERT_TRUE(testsupport::tapMarker(window, *map, *result));
    EXPECT_TRUE(result->isCalloutShown());
    EXPECT_TRUE(page->isAnnotationClicking());
    env.advance(1);
    env.settle();
    EXPECT_TRUE(MBReverseGeocoder::pending().empty()) << "the tap of the click names nothing";
    EXPECT_EQ(harness.top(), page);
}

TEST_F(NearbyMapTest, TheOwnPositionButtonNamesTheLastFixAsTheRiders) {
    auto page = open();
    auto own = [&] {
        for (const auto& v : page->view()->subviews()) {
            auto b = std::dynamic_pointer_cast<ui::Button>(v);
            // The own-position button is found by its frame in the top strip, since it has no tag.
            if (b && b->frame() == ui::Rect{255, 0, 30, 40}) return b;
        }
        return std::shared_ptr<ui::Button>();
    }();
    ASSERT_TRUE(own);
    ASSERT_TRUE(testsupport::tap(own));
    env.settle();
    // With no fix yet there is nothing to name: a toast appears and no request is sent.
    EXPECT_EQ(toasts(), std::vector<std::string>{"请稍等或位置改变后重新定位!"});
    EXPECT_TRUE(MBReverseGeocoder::pending().empty());

    locate(*page, kFix1);
    fix(kFix2);
    answer(lastPending(), "望星路");
    expectPosition(*page, kFix2, 1100, "望星路");
    // A tapped place in between does not take the rider's mark.
    tapMap(*page, kTapped);
    ASSERT_TRUE(testsupport::tap(own));
    env.settle();
    // pending[0] belongs to the map tap and pending[1] to the button, which asks for a name of the
    // last fix, kFix2.
    const auto pending = MBReverseGeocoder::pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].position, kFix2);
    answer(pending[1], "望星路");
    // An answer to the button's request marks the rider (icon 102) and stores kFix2 app-wide, even
    // though that fix's earlier name made it a place.
    expectPosition(*page, kFix2, 102, "我的位置");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix2);
    answer(pending[0], "市民广场");
    // The late answer to the tap still moves the one shared marker to the tapped place, but the
    // app-wide position stays at the rider's.
    expectPosition(*page, kTapped, 1100, "市民广场");
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), kFix2);
}

TEST_F(NearbyMapTest, ThePlanButtonOfACalloutPlansFromTheRiderToThePlace) {
    auto page = open();
    // Before the rider is located: nothing opens.
    page->setPoinOnMap(kitPlace("岚湖公园", 80, kPark));
    auto result = page->resultMarker();
    ASSERT_TRUE(result);
    // kCallout is the area of the plan button. Before the rider is located, it shows a toast and
    // pushes nothing, so the stack stays at home plus nearby.
    page->mapView()->simulateAnnotationClick(*result, mapkit::MBClickArea::kCallout);
    env.settle();
    slide();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请您先进入地图开启定位"});
    EXPECT_EQ(depth(), 2u);
    EXPECT_FALSE(lastPlanShown(*page));

    locate(*page, kFix1);
    clearToasts();
    page->mapView()->simulateAnnotationClick(*page->annotationTitle(), mapkit::MBClickArea::kCallout);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"请选择目的地"});
    EXPECT_EQ(depth(), 2u);

    page->mapView()->simulateAnnotationClick(*result, mapkit::MBClickArea::kCallout);
    env.settle();
    slide();
    auto plans = harness.topAs<BusroutesPage>();
    ASSERT_TRUE(plans);
    // The begin point is kFix1 and the end point is kPark (12056780, 3130550 →
    // "120.5678,31.3055"). The kit address goes into the stop's StationMemo.
    EXPECT_EQ(plans->beginPoint(), "120.5676,31.3062");
    EXPECT_EQ(plans->beginPointName(), "当前位置");
    EXPECT_EQ(plans->overPoint(), "120.5678,31.3055");
    EXPECT_EQ(plans->overPointName(), "岚湖公园");
    EXPECT_EQ(TripPoint::text(page->stopPointDict(), "StationMemo"), "柯岚市岚湖公园路1号");
    back();
    EXPECT_TRUE(lastPlanShown(*page));

    // The last-plan button opens the same plan again.
    ASSERT_TRUE(harness.tapTag(NearByBuildingPage::kLastPlanButton));
    slide();
    plans = harness.topAs<BusroutesPage>();
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->overPointName(), "岚湖公园");
    EXPECT_EQ(plans->beginPoint(), "120.5676,31.3062");

    // A marker at x 0 plans nothing.
    back();
    clearToasts();
    // A place whose x is 0 counts as having no position, whatever its y.
    page->setPoinOnMap(kitPlace("零点", 0, {0, 3130000}));
    page->mapView()->simulateAnnotationClick(*page->resultMarker(), mapkit::MBClickArea::kCallout);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"获取位置失败"});
    EXPECT_EQ(depth(), 2u);
}

TEST_F(NearbyMapTest, AChosenRowLeavesThePositionAndTheResultCentredWithItsCallout) {
    auto page = open();
    locate(*page, kFix1);
    // An extra marker added next to the own one. With two markers left after the chosen row, the
    // chosen row has replaced it rather than being added as a third.
    page->mapView()->addAnnotation(std::make_shared<mapkit::MBAnnotation>(2, kPark, 1001, ui::Point{0.5, 0.9}));

    // A hire-bike point without an address.
    harness.server().reply(kBikesPath, 200,
                           R"([{"HireCycleName":"岚湖公园东门租车点","HireCycleMemo":"车桩 30 个","Address":null,
                                "HireCyclePosition":{"Longitude":"120.569","Latitude":"31.3056"}}])");
    openPanelAt(*page, kPark);
    tapPanel("自行车租赁");
    env.advance(0.1);
    slide();
    auto list = harness.topAs<OtherNearByListPage>();
    ASSERT_TRUE(list);
    const Value item = list->poiList()[0];
    back();
    page->setOtherPoinOnMap(item);
    auto map = page->mapView();
    ASSERT_EQ(map->annotations().size(), 2u);
    auto result = page->resultMarker();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title(), "岚湖公园东门租车点");
    // A hire-bike row gets "暂无简介" even though it has a memo; BigReplyTest shows the same, with
    // only stations showing their memo.
    EXPECT_EQ(result->subTitle(), "暂无简介");
    EXPECT_EQ(result->zLevel(), 2);
    EXPECT_EQ(result->pivot(), (ui::Point{0.5, 0.9}));
    EXPECT_EQ(result->calloutStyle().leftButtonIconId, 101);
    EXPECT_TRUE(result->isCalloutShown());
    EXPECT_EQ(map->worldCenter(), result->position());
    // The own marker stays first, under any result.
    EXPECT_EQ(map->annotations().front(), page->annotationTitle());

    // A kit place replaces it.
    page->setPoinOnMap(kitPlace("岚湖观景台", 300, {12056650, 3130700}));
    // The kit place takes the result's slot: the count stays at two, its address is the subtitle,
    // and the map centres on it.
    ASSERT_EQ(map->annotations().size(), 2u);
    EXPECT_EQ(page->resultMarker()->title(), "岚湖观景台");
    EXPECT_EQ(page->resultMarker()->subTitle(), "柯岚市岚湖观景台路1号");
    EXPECT_EQ(map->worldCenter(), (MapPoint{12056650, 3130700}));
}

TEST_F(NearbyMapTest, TheTripButtonStartsTheTripPageFromTheRidersPosition) {
    auto page = open();
    auto trip = [&] {
        for (const auto& v : page->view()->subviews()) {
            auto b = std::dynamic_pointer_cast<ui::Button>(v);
            // The trip button is also found by its frame, next to the own-position button.
            if (b && b->frame() == ui::Rect{285, 0, 30, 40}) return b;
        }
        return std::shared_ptr<ui::Button>();
    }();
    ASSERT_TRUE(trip);
    ASSERT_TRUE(testsupport::tap(trip));
    slide();
    auto roadWay = harness.topAs<RoadWayPage>();
    ASSERT_TRUE(roadWay);
    EXPECT_EQ(roadWay->startField()->text(), "我的位置");
    // The trip page took the value and stored the empty text back.
    EXPECT_EQ(PublicMethod::getObjectForKey("set_myplace"), Value(""));
}

TEST_F(NearbyMapTest, ZoomButtonsStepOneLevel) {
    auto page = open();
    const double H = ui::Screen::main().bounds().height();
    // The zoom buttons have no tag. They are hit at 20 points into their squares, measured from
    // the screen's bottom: 226 points up for zoom in (10 → 11) and 177 points up for zoom out,
    // which is tapped twice (11 → 9).
    ASSERT_TRUE(harness.window().tap(page->view()->convertPointToWindow({267 + 20, H - 226 + 20})));
    EXPECT_EQ(page->mapView()->zoomLevel(), 11.0);
    ASSERT_TRUE(harness.window().tap(page->view()->convertPointToWindow({267 + 20, H - 177 + 20})));
    ASSERT_TRUE(harness.window().tap(page->view()->convertPointToWindow({267 + 20, H - 177 + 20})));
    EXPECT_EQ(page->mapView()->zoomLevel(), 9.0);
    EXPECT_TRUE(page->mapView()->lastZoomAnimated());
}

TEST_F(NearbyMapTest, TheQueryComesBackToThePageEachTimeItShows) {
    auto page = open();
    EXPECT_EQ(MBPoiQuery::sharedInstance().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(page.get()));
    struct Other : mapkit::MBPoiQueryDelegate {};
    auto other = std::make_shared<Other>();
    harness.stack()->pushViewController(std::make_shared<OtherNearByListPage>(), false);
    env.settle();
    // Another delegate takes the shared query while a page covers the nearby page. Coming back
    // must hand the query back to the nearby page.
    MBPoiQuery::sharedInstance().setDelegate(other);
    back();
    EXPECT_EQ(MBPoiQuery::sharedInstance().delegate().get(), static_cast<mapkit::MBPoiQueryDelegate*>(page.get()));
}

TEST_F(NearbyMapTest, ClosingFreesThePageAndLeavesNothingRunning) {
    std::weak_ptr<NearByBuildingPage> weak;
    {
        auto page = open();
        weak = page;
        // The station request is held so that a reply is still open when the page goes. The tap
        // and the fix leave a naming request and a running location service as well.
        harness.server().hold(kStationsPath);
        openPanelAt(*page, kPark);
        tapPanel("公交站点");
        page->mapView()->simulateTap(kTapped);
        fix(kFix1);
        // Exactly one location service is running, and the page has a request in flight.
        EXPECT_EQ(MBLocationService::runningCount(), 1);
        EXPECT_TRUE(page->formRequest());
        harness.stack()->popViewController(true);
        env.advance(0.01);
        env.settle();
    }
    // The pop is animated, so the page is released only after the slide finishes.
    slide();
    env.advance(1);
    env.settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(MBLocationService::runningCount(), 0);
    EXPECT_FALSE(MBPoiQuery::sharedInstance().delegate());
    // Answers that come now reach nobody.
    for (const auto& p : MBReverseGeocoder::pending()) MBReverseGeocoder::answer(p.id, "望星路");
    harness.server().release(kStationsPath);
    env.advance(1);
    env.settle();
    // The answers after the close leave the app-wide position at (0, 0), so no name reached a
    // page, and no list was pushed onto home.
    EXPECT_EQ(DemoPoiObject::sharedDemoPoiObject().pos(), (MapPoint{0, 0}));
    EXPECT_EQ(depth(), 1u);
}

}  // namespace
}  // namespace nearbytest
