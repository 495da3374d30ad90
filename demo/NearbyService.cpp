// The nearby operations of the main API: what lies within Range metres of a
// point (Longitude, Latitude in decimal degrees), nearest first: the city's
// stops, card top-up outlets and hire-bike points, and the places whose name
// holds a keyword. Positions go out as objects of decimal-degree texts;
// memos and addresses as the data holds them (a text or null).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "BusService.h"

namespace demo {

namespace {

constexpr int kMostRange = 50000;   // metres
constexpr std::size_t kMostItems = 50;

// A decimal number as the app writes one: an optional "-", digits, and an
// optional "." with digits.
double degrees(const Query& query, const std::string& key, double limit) {
    const auto text = required(query, key);
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    bool ok = i > intStart && i - intStart <= 4;
    if (ok && i < text.size()) {
        ok = text[i] == '.' && i + 1 < text.size() && text.size() - i <= 16;
        for (std::size_t j = i + 1; ok && j < text.size(); ++j) ok = text[j] >= '0' && text[j] <= '9';
    }
    double value = 0;
    if (ok) ok = std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
    if (!ok || std::abs(value) > limit) throw Refusal(400, "bad " + key);
    return value;
}

struct Around {
    double longitude, latitude;
    int range;
};

Around aroundOf(const Query& query) {
    return Around{degrees(query, "Longitude", 180), degrees(query, "Latitude", 90),
                  boundedInteger(query, "Range", 0, kMostRange)};
}

double metresBetween(double lon1, double lat1, double lon2, double lat2) {
    constexpr double kEarth = 6371000, kRad = std::numbers::pi / 180;
    const double dLat = (lat2 - lat1) * kRad, dLon = (lon2 - lon1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarth * std::asin(std::min(1.0, std::sqrt(a)));
}

Json position(double longitude, double latitude) {
    return Json{{"Longitude", degreesText(longitude)}, {"Latitude", degreesText(latitude)}};
}

// The items within the range, nearest first (the data's order between equals).
template <class Item, class Make>
Json nearest(const std::vector<Item>& items, const Around& at, Make make) {
    std::vector<std::pair<double, const Item*>> found;
    for (const auto& item : items) {
        const double d = metresBetween(at.longitude, at.latitude, item.longitude, item.latitude);
        if (d <= at.range) found.emplace_back(d, &item);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (found.size() > kMostItems) found.resize(kMostItems);
    Json out = Json::array();
    for (const auto& [d, item] : found) out.push_back(make(*item, d));
    return out;
}

}  // namespace

Reply BusService::nearbyStations(const Request& r) {
    const Around at = aroundOf(r.query);
    return jsonReply(nearest(data_.stops, at, [](const Stop& s, double) {
        return Json{{"StationID", s.id},
                    {"StationName", s.name},
                    {"StationMemo", s.memo},
                    {"StationPostion", position(s.longitude, s.latitude)}};
    }));
}

Reply BusService::nearbyCardOutlets(const Request& r) {
    const Around at = aroundOf(r.query);
    return jsonReply(nearest(data_.icOutlets, at, [](const NearbyPoint& p, double) {
        return Json{{"ICPosName", p.name},
                    {"ICMemos", p.memo},
                    {"Address", p.address},
                    {"ICPosition", position(p.longitude, p.latitude)}};
    }));
}

Reply BusService::nearbyHireCycles(const Request& r) {
    const Around at = aroundOf(r.query);
    return jsonReply(nearest(data_.hireCycles, at, [](const NearbyPoint& p, double) {
        return Json{{"HireCycleName", p.name},
                    {"HireCycleMemo", p.memo},
                    {"Address", p.address},
                    {"HireCyclePosition", position(p.longitude, p.latitude)}};
    }));
}

Reply BusService::nearbyPlaces(const Request& r) {
    const auto keyword = utf8Text(r.query, "pname");
    const Around at = aroundOf(r.query);
    if (keyword.empty()) return jsonReply(Json::array());
    std::vector<NearbyPoint> named;
    for (const auto& p : data_.places) {
        if (p.name.find(keyword) != std::string::npos) named.push_back(p);
    }
    return jsonReply(nearest(named, at, [](const NearbyPoint& p, double d) {
        return Json{{"PosName", p.name},
                    {"Memos", p.memo},
                    {"Distance", std::int64_t(std::llround(d))},
                    {"Position", position(p.longitude, p.latitude)}};
    }));
}

}  // namespace demo
