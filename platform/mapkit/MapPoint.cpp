#include "mapkit/MapPoint.h"

#include <cmath>
#include <limits>

namespace mapkit {

namespace {

std::int32_t unitsFromDegrees(double degrees) {
    const float scaled = static_cast<float>(degrees) * 100000.0f;
    if (std::isnan(scaled)) return 0;
    // Converting a float outside the int32 range is undefined, so hold it at the ends first.
    constexpr float kLow = -2147483648.0f;  // exactly -2^31
    constexpr float kHigh = 2147483648.0f;  // exactly 2^31, one past the largest int32
    if (scaled <= kLow) return std::numeric_limits<std::int32_t>::min();
    if (scaled >= kHigh) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scaled);  // truncates toward zero
}

}  // namespace

MapPoint MapPoint::fromDegrees(double longitude, double latitude) {
    return {unitsFromDegrees(longitude), unitsFromDegrees(latitude)};
}

}  // namespace mapkit
