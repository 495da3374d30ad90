#pragma once

// How the pages that locate the rider use the map kit's position source and
// reverse geocoders. The source is followed until the first fix that follows
// a non-zero one, so that a phone still without a fix ({0, 0}) keeps looking;
// a zero fix before it starts the count over. Main thread only.

#include <memory>

#include "mapkit/MBLocationService.h"
#include "mapkit/MBReverseGeocoder.h"
#include "mapkit/MapPoint.h"

namespace lines {

// A started position source reporting to delegate; none while location
// services are off.
std::shared_ptr<mapkit::MBLocationService> startPositionSource(
    std::weak_ptr<mapkit::MBLocationServiceDelegate> delegate);
// Stops source (if any) and lets its reports go nowhere.
void stopPositionSource(mapkit::MBLocationService* source);

// A reverse geocoder in mode 0 reporting to delegate.
std::shared_ptr<mapkit::MBReverseGeocoder> makeGeocoder(std::weak_ptr<mapkit::MBReverseGeocoderDelegate> delegate);

// Takes a new fix from source: stops the updates when the page's last fix
// (lastFix, counted in fixCount) was a non-zero one, then keeps the new fix
// as the last one and counts it. A count of zero means no fix yet.
template <class Count>
void followFix(mapkit::MBLocationService& source, mapkit::MapPoint& lastFix, Count& fixCount,
               mapkit::MapPoint fix) {
    if (fixCount > 0) {
        if (lastFix.hasPosition()) {
            source.stopUpdatingLocation();
        } else {
            fixCount = 0;
        }
    }
    lastFix = fix;
    ++fixCount;
}

}  // namespace lines
