/*
 * Builds the dictionary that stands for one end of a trip, reads its values back as text, and
 * turns its coordinates into the "longitude,latitude" text a plan request takes. A chosen point
 * gives decimal degrees, while a located map position is cut from its integer digits.
 */
#include "trip/TripPoint.h"

#include <cctype>

#include "foundation/Format.h"
#include "shell/PublicMethodHelpers.h"

using foundation::Value;

namespace TripPoint {

Value make(const Value& hasPoint, const Value& stationID, const Value& stationName, const Value& stationMemo,
           const Value& longitude, const Value& latitude) {
    Value point = Value::dictionary();
    point.set("HasPoint", hasPoint.description());
    point.set("StationID", stationID.description());
    point.set("StationName", stationName.description());
    point.set("StationMemo", stationMemo.description());
    point.set("Longitude", longitude.description());
    point.set("Latitude", latitude.description());
    return point;
}

bool hasPoint(const Value& point) { return point.contains("HasPoint"); }

std::string text(const Value& point, const char* key) { return point[key].description(); }

namespace {

// A signed decimal: digits with at most one "." among them.
bool isDecimal(const std::string& s) {
    // A leading sign is skipped only at position 0, so the loop checks the rest. An empty text
    // starts at 0 and a lone "-" starts at 1.
    std::size_t i = s.empty() || (s[0] != '-' && s[0] != '+') ? 0 : 1;
    bool digit = false, dot = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            digit = true;
        } else if (s[i] == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    // At least one digit is needed, so "", "-" and "." are all rejected.
    return digit;
}

std::string withPointAfter(const std::string& digits, std::size_t at) { return digits.substr(0, at) + "." + digits.substr(at); }

}  // namespace

std::optional<std::string> positionText(const Value& point) {
    const std::string lon = PublicMethod::formatLonLat(point["Longitude"]);
    const std::string lat = PublicMethod::formatLonLat(point["Latitude"]);
    if (!isDecimal(lon) || !isDecimal(lat)) return std::nullopt;
    return lon + "," + lat;
}

std::string locatedPositionText(mapkit::MapPoint position) {
    const std::string x = foundation::format("%d", position.x);
    const std::string y = foundation::format("%d", position.y);
    const bool inRange = position.x >= 10000000 && position.x <= 99999999 && position.y >= 1000000 &&
                         position.y <= 9999999;
    // For example, x 12057984 and y 3012345 give "120.57984,30.12345".
    if (inRange) return foundation::format("%@,%@", withPointAfter(x, 3), withPointAfter(y, 2));
    return PublicMethod::formatLonLat(x) + "," + PublicMethod::formatLonLat(y);
}

}  // namespace TripPoint
