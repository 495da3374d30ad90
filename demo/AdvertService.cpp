/*
 * Answers the advert operations by name: handle routes each one to a method, turns a thrown
 * Refusal into a JSON failure reply with its status, and answers an unknown name with 404. The
 * pages read the shared city data; cityPage and stationPage return the rows of one page with the
 * full count in "total". Click counts are the only state that changes, held in a map under mutex_
 * that countClick raises and clicks reads.
 */
#include "AdvertService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace demo {

namespace {

Reply refused(int status, const std::string& message) {
    return jsonReply(Json{{"success", false}, {"msg", message}}, status);
}

// A coordinate text: decimal degrees when it holds a ".", else an integer
// in units of 0.00001 degree; nothing for an empty or malformed text.
std::optional<double> degrees(const Json& text) {
    const auto& s = text.get_ref<const std::string&>();
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars reads as much as it can, so the end-pointer check refuses trailing text: "12.5km"
    // gives nothing rather than 12.5.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    // An integer text is in units of 0.00001 degree: "11345678" becomes 113.45678, while
    // "113.45678" is taken as written.
    if (s.find('.') == std::string::npos) value /= 100000;
    return value;
}

// An advert's identifier as the click count names it: a text, or a number's digits.
std::string advertId(const Json& advert) {
    const Json& id = advert["adid"];
    // A numeric id becomes its digits, so 42 and "42" name the same advert to countClick.
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// Metres between two nearby points.
double distance(double lon1, double lat1, double lon2, double lat2) {
    constexpr double metresPerDegree = 111320.0;
    // One degree of longitude shrinks with the cosine of the mean latitude, so at 60 degrees it
    // spans about 55,660 m; this flat approximation holds only for points close together.
    const double dx = (lon2 - lon1) * metresPerDegree * std::cos((lat1 + lat2) / 2 * std::numbers::pi / 180);
    const double dy = (lat2 - lat1) * metresPerDegree;
    return std::sqrt(dx * dx + dy * dy);
}

// Adverts within this distance of a station are its adverts.
constexpr double kStationRadius = 1500;
// The largest rows value a page request may ask for.
constexpr int kMostRows = 100;

}  // namespace

AdvertService::AdvertService(const CityData& data, std::string base) : data_(data), base_(std::move(base)) {}

Reply AdvertService::handle(std::string_view operation, const Query& query) {
    try {
        if (operation == "getHomePage") return homePage();
        if (operation == "getCityData" || operation == "getLBData") return cityPage(query);
        if (operation == "getStationData") return stationPage(query);
        if (operation == "updateClickNum") return countClick(query);
    } catch (const Refusal& refusal) {
        return refused(refusal.status, refusal.what());
    }
    return refused(404, "unknown operation");
}

int AdvertService::clicks(const std::string& adid) const {
    std::lock_guard lock(mutex_);
    const auto it = clicks_.find(adid);
    return it == clicks_.end() ? 0 : it->second;
}

Json AdvertService::published(const Json& advert) const {
    Json out = advert;
    // imgurl is read as a string and prefixed with base_ on a copy, so the shared advert is left
    // unchanged.
    out["imgurl"] = base_ + advert["imgurl"].get<std::string>();
    return out;
}

Reply AdvertService::homePage() {
    Json items = Json::array();
    for (const auto& a : data_.homeAdverts) items.push_back(published(a));
    return jsonReply(Json{{"success", true}, {"data", items}});
}

Reply AdvertService::cityPage(const Query& query) {
    const auto page = pageNumber(query, "page");
    const int rows = boundedInteger(query, "rows", 1, kMostRows);
    Json city = Json::array();
    for (const auto& a : data_.adverts) {
        if (a["type"].get<std::string>() == "City") city.push_back(published(a));
    }
    // total counts every City advert before paging, so a client can work out how many pages there
    // are.
    return jsonReply(
        Json{{"success", true}, {"total", city.size()}, {"data", pageOf(city, page, std::uint64_t(rows))}});
}

Reply AdvertService::stationPage(const Query& query) {
    const auto page = pageNumber(query, "page");
    const int rows = boundedInteger(query, "rows", 1, kMostRows);
    const Stop* stop = data_.stop(required(query, "position"));
    if (!stop) throw Refusal(404, "unknown position");
    std::vector<std::pair<double, const Json*>> near;
    for (const auto& a : data_.adverts) {
        const auto lon = degrees(a["longitude"]), lat = degrees(a["latitude"]);
        if (!lon || !lat) continue;  // an advert without a position belongs to no station
        const double d = distance(stop->longitude, stop->latitude, *lon, *lat);
        if (d <= kStationRadius) near.emplace_back(d, &a);
    }
    // A stable sort keeps adverts at equal distance in the order the city data lists them, so
    // pages do not shift between requests.
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    Json items = Json::array();
    for (const auto& [d, a] : near) items.push_back(published(*a));
    return jsonReply(
        Json{{"success", true}, {"total", items.size()}, {"data", pageOf(items, page, std::uint64_t(rows))}});
}

Reply AdvertService::countClick(const Query& query) {
    const auto id = required(query, "id");
    boundedInteger(query, "location", 1, 2);  // 1 a city list, 2 a station list
    auto known = [&](const Json& list) {
        return std::any_of(list.begin(), list.end(), [&](const Json& a) { return advertId(a) == id; });
    };
    // The id must name an advert in either list before a count is made for it.
    if (!known(data_.adverts) && !known(data_.homeAdverts)) throw Refusal(404, "unknown id");
    std::lock_guard lock(mutex_);
    // A first click creates the entry at 0, so the reply says 1; the lock makes concurrent clicks
    // on one id each add one.
    const int count = ++clicks_[id];
    return jsonReply(Json{{"success", true}, {"data", Json::array()}, {"clickNum", count}});
}

}  // namespace demo
