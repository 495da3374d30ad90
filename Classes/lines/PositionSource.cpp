/*
 * Starts and stops position sources and makes reverse geocoders, each reporting to a delegate held
 * only weakly.
 */
#include "lines/PositionSource.h"

namespace lines {

std::shared_ptr<mapkit::MBLocationService> startPositionSource(
    std::weak_ptr<mapkit::MBLocationServiceDelegate> delegate) {
    // Location services off: no source is made and null is returned.
    if (!mapkit::MBLocationService::locationServicesEnabled()) return nullptr;
    auto source = std::make_shared<mapkit::MBLocationService>();
    source->setDelegate(std::move(delegate));
    source->startUpdatingLocation();
    return source;
}

void stopPositionSource(mapkit::MBLocationService* source) {
    if (!source) return;
    source->stopUpdatingLocation();
    // Clearing the delegate sends any later report nowhere.
    source->setDelegate({});
}

std::shared_ptr<mapkit::MBReverseGeocoder> makeGeocoder(std::weak_ptr<mapkit::MBReverseGeocoderDelegate> delegate) {
    auto geocoder = std::make_shared<mapkit::MBReverseGeocoder>();
    // Every geocoder made here uses mode 0.
    geocoder->setMode(0);
    geocoder->setDelegate(std::move(delegate));
    return geocoder;
}

}  // namespace lines
