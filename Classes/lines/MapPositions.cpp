/*
 * Reads degree values as 32-bit floats and turns them into map points with MapPoint::fromDegrees.
 * Text is read by its leading number and JSON numbers are narrowed; anything else reads 0.
 */
#include "lines/MapPositions.h"

#include <charconv>

namespace lines {

float degreesOfText(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    float out = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), out,
                                           std::chars_format::general);
    (void)end;
    // Text with no leading number, such as "" or "abc", or a value out of float range, reads 0.
    if (ec != std::errc()) return 0;
    return out;
}

float degreesOf(const foundation::Value& v) {
    if (v.isText()) return degreesOfText(v.stringValue());
    if (v.isNumber()) return static_cast<float>(v.doubleValue());
    return 0;
}

mapkit::MapPoint mapPointOf(const foundation::Value& longitude, const foundation::Value& latitude) {
    // A float widened to double converts back to the same float.
    return mapkit::MapPoint::fromDegrees(degreesOf(longitude), degreesOf(latitude));
}

mapkit::MapPoint mapPointOfText(std::string_view lonLat) {
    const auto comma = lonLat.find(',');
    // Without a comma the whole text is the longitude and the latitude reads 0.
    const std::string_view lon = lonLat.substr(0, comma);
    std::string_view lat;
    if (comma != std::string_view::npos) {
        lat = lonLat.substr(comma + 1);
        // Any third field is dropped: "116.4,39.9,8" gives latitude "39.9".
        lat = lat.substr(0, lat.find(','));
    }
    return mapkit::MapPoint::fromDegrees(degreesOfText(lon), degreesOfText(lat));
}

}  // namespace lines
