#pragma once

// The hidden locator. A page that wants the rider's position adds this
// controller's view beneath its own controls; loading that view starts the
// map kit's position updates (when location services are on). Every report
// is turned into a place name; each success stores the position in the
// shared DemoPoiObject, a failure shows "获取位置失败". Updates stop at the
// first report that follows a non-zero fix, so a phone still without a fix
// ({0, 0}) keeps looking. Its view draws nothing; the off-screen map carries
// a marker of the last named place.

#include <cstdint>
#include <memory>

#include "mapkit/MBAnnotation.h"
#include "mapkit/MBLocationService.h"
#include "mapkit/MBMapView.h"
#include "mapkit/MBReverseGeocoder.h"
#include "shell/BasePage.h"

class MapLocationViewController : public BasePage,
                                  public mapkit::MBLocationServiceDelegate,
                                  public mapkit::MBReverseGeocoderDelegate {
public:
    void viewDidLoad() override;

    void onLocationUpdated(mapkit::MBLocationService& source, mapkit::MapPoint position) override;
    void onReverseGeocodeSucceeded(mapkit::MBReverseGeocoder& geocoder, mapkit::MapPoint position,
                                   const std::string& name) override;
    void onReverseGeocodeFailed(mapkit::MBReverseGeocoder& geocoder, mapkit::MapPoint position) override;

    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    std::shared_ptr<mapkit::MBLocationService> gpsLocation() const { return gpsLocation_; }
    std::shared_ptr<mapkit::MBAnnotation> annotationTitle() const { return annotationTitle_; }
    mapkit::MapPoint point() const { return point_; }
    std::int64_t seletNum() const { return seletNum_; }

private:
    std::shared_ptr<mapkit::MBMapView> mapView_;
    mapkit::MapPoint point_;
    std::int64_t seletNum_ = 0;
    std::shared_ptr<mapkit::MBAnnotation> annotationTitle_;
    std::shared_ptr<mapkit::MBLocationService> gpsLocation_;
    std::shared_ptr<mapkit::MBReverseGeocoder> reverseGeocodeMgr_;
};
