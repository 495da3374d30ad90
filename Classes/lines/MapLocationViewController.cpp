/*
 * Sets up an off-screen map, a reverse geocoder and a position source, each reporting back to this
 * controller. Each position report goes through followFix, which may stop the updates, and then
 * the stored point is reverse geocoded. A successful geocode centres the map, replaces the single
 * marker with one titled by the place name, and stores the position in DemoPoiObject; a failure
 * shows an alert on the view.
 */
#include "lines/MapLocationViewController.h"

#include "lines/DemoPoiObject.h"
#include "lines/PositionSource.h"
#include "shell/PublicMethodChrome.h"

void MapLocationViewController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::clear());  // it lies beneath the opener's controls and shows nothing
    annotationTitle_.reset();
    mapView_ = std::make_shared<mapkit::MBMapView>(view()->bounds());
    auto self = sharedAs<MapLocationViewController>();
    reverseGeocodeMgr_ = lines::makeGeocoder(std::static_pointer_cast<mapkit::MBReverseGeocoderDelegate>(self));
    // Null while location services are off, and then no report ever arrives.
    gpsLocation_ = lines::startPositionSource(std::static_pointer_cast<mapkit::MBLocationServiceDelegate>(self));
}

void MapLocationViewController::onLocationUpdated(mapkit::MBLocationService& source, mapkit::MapPoint position) {
    // followFix stores position in point_ and counts it in seletNum_, so the geocoder is asked
    // about the new fix.
    lines::followFix(source, point_, seletNum_, position);
    reverseGeocodeMgr_->reverseGeocode(point_);
}

void MapLocationViewController::onReverseGeocodeSucceeded(mapkit::MBReverseGeocoder&, mapkit::MapPoint position,
                                                          const std::string& name) {
    mapView_->setWorldCenter(position);
    // Only one marker exists at a time: the old one is removed first.
    if (annotationTitle_) {
        mapView_->removeAnnotation(annotationTitle_);
        annotationTitle_.reset();
    }
    annotationTitle_ = std::make_shared<mapkit::MBAnnotation>(1, position, 1200, ui::Point{0.5, 0.5});
    mapView_->addAnnotation(annotationTitle_);
    auto style = annotationTitle_->calloutStyle();
    // Anchors the callout at the top centre of the marker.
    style.anchor = ui::Point{0.5, 0.0};
    annotationTitle_->setCalloutStyle(style);
    annotationTitle_->setTitle(name);
    annotationTitle_->showCallout(true);
    DemoPoiObject::sharedDemoPoiObject().setPos(position);
}

void MapLocationViewController::onReverseGeocodeFailed(mapkit::MBReverseGeocoder&, mapkit::MapPoint) {
    PublicMethod::setAlertInfo("获取位置失败", *view());
}
