#pragma once

// One end of a trip: empty (no point chosen) or a dictionary of six texts,
// "HasPoint" ("1"), "StationID" (empty for a map place or a map point),
// "StationName", "StationMemo", "Longitude" and "Latitude". A station keeps
// its coordinates in decimal degrees ("120.5798"); a map place or map point
// keeps the integer text of its MapPoint ("12057984"). Every value is the
// "%@" text of what the source gave, so an absent memo reads "(null)".
//
// The trip page, the route history ("startPoint", "stopPoint") and the
// favourite stations (with an added "name") hold it.

#include <optional>
#include <string>

#include "foundation/Value.h"
#include "mapkit/MapPoint.h"

namespace TripPoint {

// The point made of the "%@" texts of the six values.
foundation::Value make(const foundation::Value& hasPoint, const foundation::Value& stationID,
                       const foundation::Value& stationName, const foundation::Value& stationMemo,
                       const foundation::Value& longitude, const foundation::Value& latitude);

// Whether the end has a point: the presence of "HasPoint" alone.
bool hasPoint(const foundation::Value& point);

// The "%@" text of one of the point's values.
std::string text(const foundation::Value& point, const char* key);

// "longitude,latitude" in decimal degrees, each read with
// PublicMethod::formatLonLat; nothing when either is not a number (a
// favourite kept by name only), so that no "NaN" reaches a plan request.
std::optional<std::string> positionText(const foundation::Value& point);

// The located position as the plan request takes it: with x of eight digits
// (100 to 999.99999 degrees) and y of seven (10 to 99.99999 degrees) the "."
// goes after the first three and the first two digits; any other position
// is read as integer degrees / 100000 by PublicMethod::formatLonLat.
std::string locatedPositionText(mapkit::MapPoint position);

}  // namespace TripPoint
