#pragma once

// The map point picker (title "地图选点"): the rider taps the map, the tapped
// place is named and marked, and a click on that marker hands the marker
// back to the opener, which decides itself which end of the trip it fills.
//
// The page first marks the rider's own position and follows the position
// source until the fix after a non-zero one. Own-position fixes and taps are
// named by two reverse geocoders, so that only the answers for the rider's
// own fixes can mark "我的位置" (and, for the first of them, store the
// rider's position app-wide); an answer for a tap is always a named place.
// A single tap is looked at 0.3 s later: a double tap, or the tap of a touch
// that clicked a marker, picks nothing. The page shows one marker at a time.
// The map stays north up (the page turns it so whenever a gesture starts), so
// the tap's map point is kept as reported.
// Main thread only; nothing reaches the page once it has closed.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Timer.h"
#include "mapkit/MBAnnotation.h"
#include "mapkit/MBLocationService.h"
#include "mapkit/MBMapView.h"
#include "mapkit/MBReverseGeocoder.h"
#include "shell/BasePage.h"
#include "trip/MapTapCheck.h"
#include "ui/Button.h"

class ChoosePointPageDelegate {
public:
    virtual ~ChoosePointPageDelegate() = default;
    // The picked marker: its title, subtitle and position.
    virtual void setPoiToField(const mapkit::MBAnnotation& marker) = 0;
};

class ChoosePointPage : public BasePage,
                        public mapkit::MBMapViewDelegate,
                        public mapkit::MBLocationServiceDelegate,
                        public mapkit::MBReverseGeocoderDelegate {
public:
    static constexpr const char* kOwnTitle = "我的位置";

    ~ChoosePointPage() override;

    void setDelegate(std::weak_ptr<ChoosePointPageDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ChoosePointPageDelegate> delegate() const { return delegate_.lock(); }

    // ---- State, as the tests see it
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    std::shared_ptr<mapkit::MBAnnotation> marker() const { return marker_; }
    std::shared_ptr<mapkit::MBLocationService> gpsLocation() const { return gpsLocation_; }
    std::uint64_t seletNum() const { return seletNum_; }
    mapkit::MapPoint ownPoint() const { return ownPoint_; }
    bool isAnnotationClicking() const { return tapCheck_.isAnnotationClicking(); }

    void viewDidLoad() override;
    void viewDidClose() override;

    void ZoomIn(ui::Button&);
    void ZoomOut(ui::Button&);
    void goBackBtnPressed(ui::Button&);
    // The tap check, 0.3 s after a tap.
    void mapViewTap();

    // ---- Map kit reports
    void onLocationUpdated(mapkit::MBLocationService& source, mapkit::MapPoint position) override;
    void onReverseGeocodeSucceeded(mapkit::MBReverseGeocoder& geocoder, mapkit::MapPoint position,
                                   const std::string& name) override;
    void onReverseGeocodeFailed(mapkit::MBReverseGeocoder& geocoder, mapkit::MapPoint position) override;
    void onTapped(mapkit::MBMapView& view, int tapCount, mapkit::MapPoint pos) override;
    void onAnnotationClicked(mapkit::MBMapView& view, mapkit::MBAnnotation& annotation, int area) override;
    // Every gesture may start; the map is turned north up first.
    bool shouldBeginGesture(mapkit::MBMapView& view) override;

private:
    // Replaces the marker by a new one and shows its callout.
    void placeMarker(mapkit::MapPoint pos, int icon, const std::string& title);
    void stopListening();

    std::weak_ptr<ChoosePointPageDelegate> delegate_;
    std::shared_ptr<mapkit::MBMapView> mapView_;
    std::shared_ptr<mapkit::MBAnnotation> marker_;
    std::shared_ptr<mapkit::MBLocationService> gpsLocation_;
    // Names the rider's own fixes.
    std::shared_ptr<mapkit::MBReverseGeocoder> reverseGeocodeMgr_;
    // Names the tapped points.
    std::shared_ptr<mapkit::MBReverseGeocoder> tapGeocoder_;
    std::shared_ptr<ui::Button> zoomIn_, zoomOut_;
    std::uint64_t seletNum_ = 0;
    mapkit::MapPoint ownPoint_;
    MapTapCheck tapCheck_;
};
