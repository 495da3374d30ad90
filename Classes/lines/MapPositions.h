#pragma once

// Decimal degrees from the server's replies as map points. Every value is read
// as a 32-bit float (a text by its leading number, as a text field's float
// value reads it; a JSON number narrowed), multiplied by 100000 in 32-bit
// float arithmetic and truncated toward zero, so that a position lands on the
// very unit that the operator's other clients compute. Anything else reads 0.

#include <string_view>

#include "foundation/Value.h"
#include "mapkit/MapPoint.h"

namespace lines {

float degreesOf(const foundation::Value& v);
float degreesOfText(std::string_view text);
mapkit::MapPoint mapPointOf(const foundation::Value& longitude, const foundation::Value& latitude);
// A point written "longitude,latitude"; parts that are missing read 0.
mapkit::MapPoint mapPointOfText(std::string_view lonLat);

}  // namespace lines
