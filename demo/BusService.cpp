/*
 * Answers the bus app's operations from the city's sample data. handle looks the operation name up
 * in a static table of member pointers, converts the request time to the city's local time once,
 * and runs the matching handler. A Refusal thrown anywhere below becomes a text reply with its
 * status. Live answers are derived from Schedule objects built on demand for one line direction
 * and queried at the request's local second. The only mutable state is the per-device feedback
 * queue, which is guarded by feedbackMutex_ and capped at kMaxKeptFeedback entries.
 */
#include "BusService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace demo {

namespace {

// Rounds to six decimal places through a scaled integer, e.g. 120.1234567 becomes 120.123457.
double rounded(double degrees) {
    return std::round(degrees * 1e6) / 1e6;
}

// The text must hold decimal digits, because std::stoull throws on anything it cannot parse.
Json asNumber(const std::string& digits) {
    return Json(std::stoull(digits));
}

// A JSON copy of a record without the fields that only the server reads.
Json published(const Json& item, std::initializer_list<const char*> internal) {
    Json out = item;
    for (const char* key : internal) out.erase(key);
    return out;
}

// False when the record has no such key. Otherwise each listed id is compared as a JSON string, so
// a numeric id in the list never matches.
bool listsId(const Json& item, const char* key, const std::string& id) {
    if (!item.contains(key)) return false;
    const auto& ids = item[key];
    return std::find(ids.begin(), ids.end(), Json(id)) != ids.end();
}

// Device identifiers are what the app sends: hexadecimal digits (letters,
// digits and '-' are let through for other clients).
std::string requireDevice(const Query& query) {
    // Accepts 1 to 64 characters from ASCII digits, ASCII letters of either case and '-', so any
    // letter passes, not only hexadecimal ones.
    const auto code = required(query, "UniqueCode");
    const bool ok = !code.empty() && code.size() <= 64 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
    if (!ok) throw Refusal(400, "bad UniqueCode");
    return code;
}

// A message a rider writes: UTF-8, not blank, not longer than a few
// hundred characters.
std::string requireMessage(const Query& query) {
    const auto text = utf8Text(query, "Content");
    // Blank means the text holds only spaces, tabs, CR and LF, an empty text included. The length
    // limit counts UTF-8 bytes, not characters.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw Refusal(400, "empty Content");
    if (text.size() > 2000) throw Refusal(400, "Content too long");
    return text;
}

// Traffic on the stretch after a station, for the line map's colours: 1
// free-flowing, 2 slow, 3 congested. Fixed for ten minutes at a time, and
// heavier in the rush hours.
int stretchCondition(std::size_t stop, LocalTime now) {
    return busyLevel(std::uint64_t(stop), now, 600, 8, 9, 5, 8);
}

}  // namespace

BusService::BusService(const CityData& data, std::string base) : data_(data), base_(std::move(base)) {}

const std::map<std::string, BusService::Operation, std::less<>>& BusService::operations() {
    // A function-local static, so the table is built once on first use. The std::less<> comparator
    // lets find take the string_view without building a std::string. Two operation names share
    // stationsByName.
    static const std::map<std::string, Operation, std::less<>> table = {
        {"Require_AllRouteData", &BusService::allRoutes},
        {"UpdateIOS", &BusService::version},
        {"Require_RouteStatData", &BusService::routeStations},
        {"Query_ByRouteID", &BusService::liveCounts},
        {"QueryDetail_ByRouteID", &BusService::liveDetail},
        {"Require_RouteLine", &BusService::routeShape},
        {"Query_ByStationID", &BusService::stationForecasts},
        {"Query_StaByStationNameOri", &BusService::stationsByName},
        {"Query_StaByStationName", &BusService::stationsByName},
        {"Query_StaByStationCode", &BusService::stationByCode},
        {"Require_BusPosition", &BusService::busPosition},
        {"Require_BusState", &BusService::busState},
        {"Query_GetPic", &BusService::vehiclePicture},
        {"Query_LinemomentNP", &BusService::timetable},
        {"Query_ByNewInfoPartNP", &BusService::newsPage},
        {"Query_NewInfoNP", &BusService::notices},
        {"Query_LostGoods", &BusService::lostGoods},
        {"Query_FeedBackInfoNP", &BusService::deviceFeedback},
        {"FeedBackInfoNP", &BusService::sendDeviceFeedback},
        {"Query_FeedBackInfo", &BusService::answeredFeedback},
        {"FeedBackInfo", &BusService::sendFeedback},
        {"Query_GetContractBusType", &BusService::charterTypes},
        {"Query_GetDefaultPic", &BusService::charterSlides},
        {"Submit_BusContracts", &BusService::submitCharter},
        {"Query_GetBusContractDoc", &BusService::charterDocument},
        {"user_legalnotices", &BusService::legalNotices},
        {"Query_ArticleList", &BusService::articleList},
        {"Query_NearbyStatInfo", &BusService::nearbyStations},
        {"Query_NearbyICInfo", &BusService::nearbyCardOutlets},
        {"Query_NearbyHireCycleInfo", &BusService::nearbyHireCycles},
        {"Query_NearInfo", &BusService::nearbyPlaces},
    };
    return table;
}

Reply BusService::handle(std::string_view operation, const Query& query, std::chrono::system_clock::time_point now) {
    const auto it = operations().find(operation);
    // Unknown names are turned down before any handler runs or any query key is read.
    if (it == operations().end()) return textReply(404, "unknown operation");
    try {
        // Local time is computed once here, so every part of one reply sees the same day and
        // second. Only Refusal is caught; other exceptions leave handle.
        return (this->*(it->second))(Request{query, localTime(now, data_.utcOffsetSeconds)});
    } catch (const Refusal& refusal) {
        return textReply(refusal.status, refusal.what());
    }
}

// ---- lookups ----------------------------------------------------------

const Line& BusService::requireLine(const Query& query) const {
    // Unlike findLine, an unknown RouteID here is refused with 404 rather than returned as null.
    const Line* line = data_.line(required(query, "RouteID"));
    if (!line) throw Refusal(404, "unknown RouteID");
    return *line;
}

const Stop& BusService::requireStop(const Query& query, const std::string& key) const {
    const Stop* stop = data_.stop(required(query, key));
    if (!stop) throw Refusal(404, "unknown " + key);
    return *stop;
}

const Line* BusService::findLine(const Query& query) const {
    // RouteID still goes through required; only a value that names no line becomes null.
    return data_.line(required(query, "RouteID"));
}

std::optional<Schedule> BusService::findDirection(const Query& query) const {
    const Line* line = findLine(query);
    // Segmentid is read before the line check, so required sees it even when the line is unknown.
    // The result is the direction whose segmentId equals that text, or nothing.
    const auto segment = required(query, "Segmentid");
    if (!line) return std::nullopt;
    for (std::size_t d = 0; d < line->directions.size(); ++d) {
        if (line->directions[d].segmentId == segment) return Schedule(data_, *line, d);
    }
    return std::nullopt;
}

Json BusService::stationInfo(const Stop& stop) const {
    // Coordinates go out as degreesText strings here, while the route and bus replies send rounded
    // numbers.
    return Json{{"StationID", stop.id},
                {"StationName", stop.name},
                {"StationMemo", stop.memo},
                {"Longitude", degreesText(stop.longitude)},
                {"Latitude", degreesText(stop.latitude)}};
}

// ---- lines and stations ----------------------------------------------

Reply BusService::allRoutes(const Request&) {
    Json list = Json::array();
    // The operator sends RouteID as a number here; the app formats it.
    for (const auto& line : data_.lines)
        list.push_back(Json{{"RouteID", asNumber(line.routeId)}, {"RouteName", line.name}});
    // Lines are listed in data order.
    return jsonReply(Json{{"RouteList", list}});
}

Reply BusService::version(const Request&) {
    // The version the app itself reports, so that it shows as current.
    return jsonReply(Json{{"EditionNum", data_.version.at("EditionNum")},
                          {"UrlStr", url(data_.version.at("UrlStr").get<std::string>())}});
}

// Each direction becomes one segment whose name is its terminal. The first and last departures
// come from departure 0 and departure departures() - 1. RouteID stays a string here, unlike in
// allRoutes.
Reply BusService::routeStations(const Request& r) {
    // An unknown line is an empty list: the line page says the line does not exist.
    const Line* known = findLine(r.query);
    if (!known) return jsonReply(Json::array());
    const Line& line = *known;
    Json segments = Json::array();
    for (std::size_t d = 0; d < line.directions.size(); ++d) {
        const Schedule s(data_, line, d);
        Json stations = Json::array();
        for (int p = 0; p < s.stations(); ++p) {
            const Stop& stop = s.stop(p);
            stations.push_back(Json{{"StationID", stop.id},
                                    {"StationName", stop.name},
                                    {"StationPostion", Json{{"Longitude", rounded(stop.longitude)},
                                                            {"Latitude", rounded(stop.latitude)}}}});
        }
        const auto& dir = s.direction();
        segments.push_back(Json{
            {"SegmentID", asNumber(dir.segmentId)},
            {"SegmentName", s.terminal().name},
            {"FirtLastShiftInfo", "早班：" + clockText(s.departureSecond(0)) +
                                      " 末班：" + clockText(s.departureSecond(s.departures() - 1))},
            {"RoutePrice", line.price},
            {"StationList", stations},
        });
    }
    return jsonReply(
        Json::array({Json{{"RouteID", line.routeId}, {"RouteName", line.name}, {"SegmentList", segments}}}));
}

Reply BusService::liveCounts(const Request& r) {
    const auto direction = findDirection(r.query);
    // An unknown line or direction gets the same shape as a real answer with no buses.
    if (!direction) return jsonReply(Json{{"IsEnd", "0"}, {"RStaRealTInfoList", Json::array()}});
    const Schedule& s = *direction;
    struct Count {
        int left = 0, at = 0, lastBus = 0;
    };
    std::vector<Count> counts(std::size_t(s.stations()));
    for (const Bus& bus : s.busesAt(r.now.second)) {
        // Each bus counts once at its current station, either as standing there or as having left
        // it. If the last bus of the day is at a station, it sets that station's mark.
        auto& c = counts[std::size_t(bus.station)];
        (bus.atStation ? c.at : c.left) += 1;
        // The last-bus marks: 1 the day's last bus has just left, 2 it stands here.
        if (bus.lastOfDay) c.lastBus = bus.atStation ? 2 : 1;
    }
    Json list = Json::array();
    // Only stations with buses: an entry of two zeros would still draw marks.
    for (std::size_t p = 0; p < counts.size(); ++p) {
        const auto& c = counts[p];
        if (c.left == 0 && c.at == 0) continue;
        // Counts go out as decimal strings. Example: one bus standing at station 3 and one that
        // has left it give RStanum "3", ExpArriveBusStaNum "1" and StopBusStaNum "1".
        Json entry{{"RStanum", std::to_string(p)},
                   {"ExpArriveBusStaNum", std::to_string(c.left)},
                   {"StopBusStaNum", std::to_string(c.at)}};
        if (c.lastBus) entry["BusType"] = c.lastBus;
        list.push_back(std::move(entry));
    }
    return jsonReply(Json{{"IsEnd", s.serviceEnded(r.now.second) ? "1" : "0"}, {"RStaRealTInfoList", list}});
}

Reply BusService::liveDetail(const Request& r) {
    const auto direction = findDirection(r.query);
    if (!direction) return jsonReply(Json{{"BusPosList", Json::array()}, {"StalineCon", Json::array()}});
    const Schedule& s = *direction;
    Json buses = Json::array();
    for (const Bus& bus : s.busesAt(r.now.second)) {
        const auto [lon, lat] = s.position(bus);
        // Clamped so a bus at the last station names that station as its next one.
        const int next = std::min(bus.station + 1, s.stations() - 1);
        const auto number = s.vehicleNumber(bus.vehicle);
        buses.push_back(Json{{"BusPostion", Json{{"Longitude", rounded(lon)}, {"Latitude", rounded(lat)}}},
                             {"BusName", Schedule::plate(number)},
                             {"NextStaInfo", s.stop(next).name},
                             {"BusID", number}});
    }
    Json conditions = Json::array();
    // One entry per stretch, so n stations give n - 1 "stopid,level" texts keyed by the first stop
    // of each stretch.
    for (int p = 0; p + 1 < s.stations(); ++p) {
        const Stop& stop = s.stop(p);
        conditions.push_back(stop.id + "," + std::to_string(stretchCondition(data_.stopIndex(stop), r.now)));
    }
    return jsonReply(Json{{"BusPosList", buses}, {"StalineCon", conditions}});
}

Reply BusService::routeShape(const Request& r) {
    const Line* known = findLine(r.query);
    if (!known) return jsonReply(Json::array());
    const Line& line = *known;
    Json directions = Json::array();
    for (std::size_t d = 0; d < line.directions.size(); ++d) {
        const Schedule s(data_, line, d);
        Json stretches = Json::array();
        for (int p = 0; p + 1 < s.stations(); ++p) {
            const Stop& a = s.stop(p);
            const Stop& b = s.stop(p + 1);
            // The road between two stops: straight along a street, or round
            // the corner where they lie on different streets.
            std::string points;
            auto add = [&](double lon, double lat) {
                if (!points.empty()) points += ";";
                points += degreesText(lon) + "," + degreesText(lat);
            };
            // Both coordinates must differ by more than 0.002 degrees. From a (120.000, 30.000) to
            // b (120.005, 30.004) the single point is (120.005, 30.000). If b is (120.001, 30.004)
            // instead, the longitude differs by only 0.001, so the midpoint (120.0005, 30.002) is
            // used.
            const bool corner =
                std::abs(a.longitude - b.longitude) > 0.002 && std::abs(a.latitude - b.latitude) > 0.002;
            if (corner) {
                add(b.longitude, a.latitude);
            } else {
                add((a.longitude + b.longitude) / 2, (a.latitude + b.latitude) / 2);
            }
            // Each LineStr holds exactly one inner point; the end points are the stations
            // themselves.
            stretches.push_back(Json{{"StationID", a.id}, {"LineStr", points}});
        }
        directions.push_back(Json{{"SegmentID", asNumber(s.direction().segmentId)}, {"StaLl", stretches}});
    }
    return jsonReply(directions);
}

// Builds one board section: the next two buses due at this position, then the first and last times
// the day's shifts reach it.
Json BusService::stationRouteInfo(const Schedule& s, int position, LocalTime now) const {
    const Stop& stop = s.stop(position);
    struct Coming {
        int seconds;  // until it stands at the station
        int station;  // where it is now
        int secondsOnTrip;
        int vehicle;
        bool waiting;  // still at the first station before its departure
    };
    std::vector<Coming> coming;
    for (const Bus& bus : s.busesAt(now.second)) {
        // Only buses with a non-negative time to this position are kept as coming.
        const int seconds = s.secondsUntil(bus, position);
        if (seconds >= 0) coming.push_back({seconds, bus.station, bus.secondsOnTrip, bus.vehicle, false});
    }
    // Sorted by time to reach the station, so the first two entries are the soonest.
    std::sort(coming.begin(), coming.end(), [](const Coming& a, const Coming& b) { return a.seconds < b.seconds; });
    // Between two buses the stations near the start of the line have none on
    // its way; the buses waiting at the first station then stand in, so that
    // an empty list means what riders read it as: no more buses today.
    const int interval = s.direction().interval * 60;
    const int first = s.departureSecond(0);
    // Starts at the first departure not yet made when departures sit interval apart. With a first
    // departure at 06:00 and a 10-minute interval, at 06:15 it gives (900 / 600) + 1 = 2, the
    // 06:20 trip. The loop stops once two buses are known or a trip no longer counts as waiting.
    for (int k = now.second < first ? 0 : (now.second - first) / interval + 1;
         coming.size() < 2 && k < s.departures() && s.waiting(k, now.second); ++k) {
        const int wait = s.departureSecond(k) - now.second;
        // A waiting bus is estimated as its wait plus one hop per station before this one.
        // Example: a 300 s wait at position 3 with 120 s hops gives 660 s, which shows as (660 +
        // 59) / 60 = 11 minutes. The vehicle number is the trip index modulo the fleet size.
        coming.push_back({wait + position * s.line().hopSeconds, 0, 0, k % s.fleetSize(), true});
    }

    Json forecasts = Json::array();
    for (std::size_t i = 0; i < coming.size() && i < 2; ++i) {
        const Coming& c = coming[i];
        const int stations = position - c.station;
        // Rounded up to whole minutes, so 61 seconds shows as 2.
        const int minutes = (c.seconds + 59) / 60;
        const auto number = s.vehicleNumber(c.vehicle);
        std::string info1, info2;
        // Texts are chosen in this order: waiting buses, buses already at the station, then buses
        // on their way. At position 0 a waiting bus is worded as departing rather than arriving.
        // Buses under a minute away get their own text.
        if (c.waiting) {
            info1 = "待发车";
            info2 = "约" + std::to_string(minutes) + (position == 0 ? "分钟后发车" : "分钟后到站");
        } else if (c.seconds == 0) {
            info1 = "已到站";
            info2 = "车辆已到站";
        } else {
            info1 = "还有" + std::to_string(stations) + "站";
            info2 = c.seconds < 60 ? "即将到站" : "约" + std::to_string(minutes) + "分钟后到站";
        }
        forecasts.push_back(Json{
            {"ArriveStaName", s.stop(c.station).name},
            {"ForeCastInfo1", info1},
            {"ForeCastInfo2", info2},
            {"BusName", Schedule::plate(number)},
            {"BusID", number},
            {"StationID", s.stop(c.station).id},
            {"RunTime", std::to_string(c.secondsOnTrip)},
            {"SpaceNum", std::to_string(stations)},
        });
    }
    const int firstHere = s.arrivalSecond(0, position);
    const int lastHere = s.arrivalSecond(s.departures() - 1, position);
    const int minutesApart = s.direction().interval;
    // The shift times of the day as full date and time texts.
    auto moment = [&](int second) {
        char seconds[8];
        std::snprintf(seconds, sizeof seconds, ":%02d", second % 60);
        return dateTimeText(LocalTime{now.day, second}) + seconds;
    };
    return Json{
        {"RouteID", s.line().routeId},
        {"RouteName", s.line().name},
        {"StationID", stop.id},
        {"StationName", stop.name},
        {"EndStaInfo", s.terminal().name},
        {"FirtLastShiftInfo", "首班" + clockText(firstHere) + " 末班" + clockText(lastHere)},
        // The headway for lines that come often; sparse lines show the shifts only.
        {"FirtLastShiftInfo2",
         minutesApart <= 12 ? Json("发车间隔" + std::to_string(minutesApart) + "分钟") : Json(nullptr)},
        {"FirstTime", moment(firstHere)},
        {"LastTime", moment(lastHere)},
        {"RealtimeInfoList", forecasts},
    };
}

Reply BusService::stationForecasts(const Request& r) {
    const auto routeId = required(r.query, "RouteID");
    // "-1" asks for every line at the station. Any other value must name a known line, or the
    // reply is empty.
    const Line* only = routeId == "-1" ? nullptr : findLine(r.query);
    const Stop* stop = data_.stop(required(r.query, "StationID"));
    Json entries = Json::array();
    // An unknown line or station: no line serves it.
    if (!stop || (routeId != "-1" && !only)) return jsonReply(entries);
    // Lines in data order, so that the board finds its sections at the same
    // places on every fetch.
    for (const auto& call : data_.callsAt(data_.stopIndex(*stop))) {
        const Line& line = data_.lines[call.line];
        if (only && only != &line) continue;
        entries.push_back(stationRouteInfo(Schedule(data_, line, call.direction), int(call.position), r.now));
    }
    return jsonReply(entries);
}

Reply BusService::stationsByName(const Request& r) {
    const auto text = utf8Text(r.query, "StationName");
    Json found = Json::array();
    if (text.empty()) return jsonReply(found);
    constexpr std::size_t kMost = 50;
    for (const auto& stop : data_.stops) {
        // A plain byte substring match on the UTF-8 text, in data order, stopping at the first 50
        // hits.
        if (stop.name.find(text) == std::string::npos) continue;
        found.push_back(stationInfo(stop));
        if (found.size() == kMost) break;
    }
    return jsonReply(found);
}

Reply BusService::stationByCode(const Request& r) {
    // A station's code is its StationID (the board and the QR codes send it);
    // an unknown code is an empty object.
    const Stop* stop = data_.stop(required(r.query, "StationCode"));
    return jsonReply(stop ? stationInfo(*stop) : Json::object());
}

// ---- vehicles and the arrival reminder --------------------------------

Reply BusService::busPosition(const Request& r) {
    const Line* line = findLine(r.query);
    const Stop* stop = data_.stop(required(r.query, "StationID"));
    // PreStaNum limits how many stations before this stop a bus may still be. Busselfid, when
    // given, must appear within the bus's plate text.
    const int ahead = boundedInteger(r.query, "PreStaNum", 0, 99);
    const auto wanted = param(r.query, "Busselfid").value_or("");
    if (!isUtf8(wanted)) throw Refusal(400, "bad Busselfid: not UTF-8 text");
    // No bus qualifies: the reminder keeps polling. An unknown line or
    // station, or a line that does not call there, never has one.
    const Json none{{"BusID", nullptr}, {"BusName", nullptr}, {"ExpInfo", nullptr}};
    if (!line || !stop) return jsonReply(none);

    struct Candidate {
        int seconds;
        int stations;
        std::string number;
    };
    std::optional<Candidate> best;
    for (const auto& call : data_.callsAt(data_.stopIndex(*stop))) {
        // Calls of other lines are skipped, so a line that never calls at the stop leaves best
        // empty.
        if (&data_.lines[call.line] != line) continue;
        const Schedule s(data_, *line, call.direction);
        const int position = int(call.position);
        for (const Bus& bus : s.busesAt(r.now.second)) {
            const int seconds = s.secondsUntil(bus, position);
            const int stations = position - bus.station;
            if (seconds < 0 || stations > ahead) continue;
            const auto number = s.vehicleNumber(bus.vehicle);
            if (!wanted.empty() && Schedule::plate(number).find(wanted) == std::string::npos) continue;
            // Across both directions the soonest bus wins; on a tie the one found first stays.
            if (!best || seconds < best->seconds) best = Candidate{seconds, stations, number};
        }
    }
    if (!best) return jsonReply(none);
    // A bus with zero seconds to go has already arrived; otherwise the text counts the stations
    // still ahead.
    const std::string info = best->seconds == 0 ? "已到达" + stop->name
                                                : "距" + stop->name + "还有" + std::to_string(best->stations) + "站";
    return jsonReply(Json{{"BusID", best->number}, {"BusName", Schedule::plate(best->number)}, {"ExpInfo", info}});
}

Reply BusService::busState(const Request& r) {
    auto name = utf8Text(r.query, "Busname");
    // plate("") is taken as the prefix every plate carries, so a name given with or without it
    // finds the same vehicle.
    const std::string prefix = Schedule::plate("");
    if (name.starts_with(prefix)) name.erase(0, prefix.size());
    for (const auto& line : data_.lines) {
        for (std::size_t d = 0; d < line.directions.size(); ++d) {
            const Schedule s(data_, line, d);
            // The first line and direction in data order that knows the vehicle answers; every
            // later one is ignored.
            const auto vehicle = s.vehicleOf(name);
            if (!vehicle) continue;
            const int fleet = s.fleetSize();
            // A trip by its departure alone: the vehicle page gives each text one line of 150 points.
            auto shift = [&](int k) { return Json(clockText(s.departureSecond(k))); };
            Json out{{"Busid", name}, {"BusName", Schedule::plate(name)}, {"Routename", line.name}};
            std::optional<Bus> running;
            for (const Bus& bus : s.busesAt(r.now.second)) {
                if (bus.vehicle == *vehicle) running = bus;
            }
            // This vehicle runs trips vehicle, vehicle + fleet, ... of the day.
            int next = *vehicle;
            while (next < s.departures() && s.departureSecond(next) <= r.now.second) next += fleet;
            const int lastTrip = *vehicle + (s.departures() - 1 - *vehicle) / fleet * fleet;
            // Waiting at the first station for its next trip, as a forecast names it.
            const bool waiting = !running && next < s.departures() && s.waiting(next, r.now.second);
            // A waiting vehicle's next trip is shown as its current one, so the following shift is
            // one fleet step later.
            const int after = waiting ? next + fleet : next;
            out["CurrShiftInfo"] = running ? shift(running->departure) : waiting ? shift(next) : Json(nullptr);
            out["NextShiftInfo"] = after < s.departures() ? shift(after) : Json(nullptr);
            // The working day runs from the vehicle's first departure to its last trip's departure
            // plus one trip's length. A vehicle numbered past the day's departures has none.
            out["OnoffworkInfo"] = *vehicle < s.departures()
                                       ? Json(clockText(s.departureSecond(*vehicle)) + "-" +
                                              clockText(s.departureSecond(lastTrip) + s.tripSeconds()))
                                       : Json(nullptr);
            if (running) {
                const auto [lon, lat] = s.position(*running);
                out["Rundirtion"] = s.stop(std::min(running->station + 1, s.stations() - 1)).name;
                out["Longitude"] = rounded(lon);
                out["Latitude"] = rounded(lat);
            } else if (waiting) {
                // A waiting vehicle is placed at the first station and heads for the second, so
                // the direction needs at least two stations.
                out["Rundirtion"] = s.stop(1).name;
                out["Longitude"] = rounded(s.stop(0).longitude);
                out["Latitude"] = rounded(s.stop(0).latitude);
            } else {
                // Not on the road: no position (the vehicle page says so).
                out["Rundirtion"] = nullptr;
                // Zero coordinates, not null, mark a vehicle that is off the road.
                out["Longitude"] = 0;
                out["Latitude"] = 0;
            }
            return jsonReply(out);
        }
    }
    // No such vehicle: a reply without "Busid".
    return jsonReply(Json::object());
}

Reply BusService::timetable(const Request& r) {
    const Line* known = findLine(r.query);
    if (!known) return jsonReply(Json::object());
    const Line& line = *known;
    Json out{{"LineMDescript", line.description}};
    // Row 0 holds the keys for direction 0 and row 1 those for direction 1. Both pairs are always
    // present in the reply.
    const char* keys[2][2] = {{"SegmomentUpDescript", "SegupmList"}, {"SegmomentDownDescript", "SegdownmList"}};
    for (std::size_t d = 0; d < 2; ++d) {
        if (d >= line.directions.size()) {  // a loop line has no down direction
            out[keys[d][0]] = nullptr;
            out[keys[d][1]] = nullptr;
            continue;
        }
        const Schedule s(data_, line, d);
        Json times = Json::array();
        for (int k = 0; k < s.departures(); ++k) times.push_back(Json{{"SendTime", clockText(s.departureSecond(k))}});
        // Two short lines, as the timetable's header band shows them.
        out[keys[d][0]] = "开往" + s.terminal().name + "\n" + clockText(s.departureSecond(0)) + "-" +
                          clockText(s.departureSecond(s.departures() - 1)) + " 每" +
                          std::to_string(s.direction().interval) + "分钟";
        out[keys[d][1]] = times;
    }
    return jsonReply(out);
}

// ---- news, lost and found, feedback ----------------------------------

Json BusService::publishedNews(const Json& item) const {
    // The stored record keeps its id lists, which only notices reads; the published copy drops
    // them.
    Json out = published(item, {"RouteIDs", "StationIDs"});
    if (out.contains("ContentHtml") && out["ContentHtml"].is_string()) {
        std::string html = out["ContentHtml"].get<std::string>();
        const std::string mark = CityData::kServerMark;
        // Each replacement resumes the search after the inserted base, so a base that itself
        // contains the mark is never replaced again.
        for (auto at = html.find(mark); at != std::string::npos; at = html.find(mark, at + base_.size())) {
            html.replace(at, mark.size(), base_);
        }
        out["ContentHtml"] = html;
    }
    return out;
}

Reply BusService::newsPage(const Request& r) {
    // Pages come in data order through pageOf with the configured page size.
    const auto page = pageNumber(r.query, "Index");
    Json items = Json::array();
    for (const auto& item : pageOf(data_.news, page, std::uint64_t(data_.newsPageSize)))
        items.push_back(publishedNews(item));
    return jsonReply(items);
}

Reply BusService::notices(const Request& r) {
    const auto routeId = param(r.query, "RouteID").value_or("");
    const auto stationId = param(r.query, "StationID").value_or("");
    const char* key;
    std::string id;
    // RouteID wins when both keys are given. An unknown id is refused with 404 by requireLine or
    // requireStop. The matches are returned whole, without paging.
    if (!routeId.empty()) {
        id = requireLine(r.query).routeId;
        key = "RouteIDs";
    } else if (!stationId.empty()) {
        id = requireStop(r.query, "StationID").id;
        key = "StationIDs";
    } else {
        throw Refusal(400, "missing RouteID or StationID");
    }
    Json items = Json::array();
    for (const auto& item : data_.news) {
        if (listsId(item, key, id)) items.push_back(publishedNews(item));
    }
    return jsonReply(items);
}

Reply BusService::lostGoods(const Request& r) {
    return jsonReply(pageOf(data_.lostGoods, pageNumber(r.query, "Index"), std::uint64_t(data_.lostGoodsPageSize)));
}

Reply BusService::deviceFeedback(const Request& r) {
    const auto page = pageNumber(r.query, "Index");
    const auto device = requireDevice(r.query);
    // The same seconds-since-day-zero scale as sentAt, so the two can be subtracted.
    const std::int64_t now = r.now.day * 86400 + r.now.second;
    // The device's own messages, newest first (answered once a minute has
    // passed), then the answered examples.
    Json all = Json::array();
    {
        // The lock covers only the read of the queue. The answer is added to a copy each time, so
        // stored items stay unanswered and answered status follows the clock.
        std::lock_guard lock(feedbackMutex_);
        for (auto it = sentFeedback_.rbegin(); it != sentFeedback_.rend(); ++it) {
            if (it->device != device) continue;
            Json item = it->item;
            if (now - it->sentAt >= kAnswerSeconds) {
                // Converted back to day and second, e.g. 100 * 86400 + 30 becomes day 100, second
                // 30.
                const std::int64_t at = it->sentAt + kAnswerSeconds;
                item["AnsContent"] = kCannedAnswer;
                item["AnsTime"] = dateTimeText(LocalTime{at / 86400, int(at % 86400)});
            }
            all.push_back(std::move(item));
        }
    }
    for (const auto& item : data_.feedback) all.push_back(item);
    // Paging runs over the combined list, so the device's own messages fill the first pages.
    return jsonReply(pageOf(all, page, std::uint64_t(data_.feedbackPageSize)));
}

Reply BusService::sendDeviceFeedback(const Request& r) {
    Json item;
    std::string device;
    // Validation runs in this order: message, pType, device. Any refusal becomes the plain text
    // "false" with status 400, and the pType value is only checked, not kept.
    try {
        const auto content = requireMessage(r.query);
        boundedInteger(r.query, "pType", 0, 4);
        device = requireDevice(r.query);
        item = Json{{"Content", content}, {"AnsContent", ""}, {"QueTime", dateTimeText(r.now)}, {"AnsTime", ""}};
    } catch (const Refusal&) {
        // The app tells success by the reply "true" alone.
        return textReply(400, "false");
    }
    std::lock_guard lock(feedbackMutex_);
    sentFeedback_.push_back(Sent{std::move(device), std::move(item), r.now.day * 86400 + r.now.second});
    // Keeps the queue bounded by dropping the oldest message once the cap is passed.
    if (sentFeedback_.size() > kMaxKeptFeedback) sentFeedback_.pop_front();
    return textReply(200, "true");
}

Reply BusService::answeredFeedback(const Request& r) {
    // The older list names the message and the answer differently.
    Json items = Json::array();
    // Items are copies, so the shared data is untouched. The original field names stay beside the
    // added ones.
    for (auto item : pageOf(data_.feedback, pageNumber(r.query, "Index"), std::uint64_t(data_.feedbackPageSize))) {
        item["Quescontent"] = item["Content"];
        item["Answcontent"] = item["AnsContent"];
        items.push_back(std::move(item));
    }
    return jsonReply(items);
}

Reply BusService::sendFeedback(const Request& r) {
    // The older form, tied to no device: accepted, and only the answered
    // examples are listed.
    try {
        // Only validated; nothing is stored.
        requireMessage(r.query);
    } catch (const Refusal&) {
        return textReply(400, "false");
    }
    return textReply(200, "true");
}

// ---- charter buses, documents ----------------------------------------

Reply BusService::charterTypes(const Request&) { return jsonReply(charterTypeList("Bustypepic")); }

// The slideshow shows each type on the city's streets: the same records with
// their slideshow picture.
Reply BusService::charterSlides(const Request&) { return jsonReply(charterTypeList("Slidepic")); }

Json BusService::charterTypeList(const char* pictureKey) const {
    Json types = Json::array();
    for (auto type : data_.busTypes) {
        // The picture is read before Slidepic is erased; the other order would leave the slideshow
        // without its picture. Both lists publish it under Bustypepic as an absolute address.
        type["Bustypepic"] = url(type[pictureKey].get<std::string>());
        type.erase("Slidepic");
        types.push_back(std::move(type));
    }
    return types;
}

Reply BusService::submitCharter(const Request& r) {
    try {
        // Each text must be 1 to 500 bytes. People must be 1 to 9999 and Bustype must equal some
        // type's Bustypeid. Nothing is stored.
        for (const char* key : {"Applydept", "Useingtime", "Startline", "Finishline", "Contact", "Contphone"}) {
            const auto value = utf8Text(r.query, key);
            if (value.empty() || value.size() > 500) throw Refusal(400, key);
        }
        boundedInteger(r.query, "People", 1, 9999);
        const auto type = required(r.query, "Bustype");
        if (std::none_of(data_.busTypes.begin(), data_.busTypes.end(),
                         [&](const Json& t) { return t["Bustypeid"].get<std::string>() == type; }))
            throw Refusal(400, "Bustype");
    } catch (const Refusal&) {
        return textReply(400, "false");
    }
    return textReply(200, "true");
}

Reply BusService::charterDocument(const Request& r) {
    const auto name = required(r.query, "Docname");
    // Unlike the submission, an unknown name is a 404 Refusal, not the text "false".
    if (!data_.documents.count(name)) throw Refusal(404, "unknown Docname");
    // A JSON text holding the document's address, its slashes escaped as the
    // operator's server writes them ("http:\/\/host\/docs\/profile.html").
    std::string text;
    // dump gives the quoted JSON string, and a backslash is put before each '/' in it.
    for (char c : Json(url("/docs/" + name + ".html")).dump()) {
        if (c == '/') text.push_back('\\');
        text.push_back(c);
    }
    return Reply{200, std::move(text), "application/json; charset=utf-8"};
}

Reply BusService::legalNotices(const Request&) {
    // The stored text is sent unchanged as HTML.
    return Reply{200, data_.documents.at("legalnotices"), "text/html; charset=utf-8"};
}

// The articles on riding in the city, a page at a time from "PageIndex" 0,
// with the number of pages; pages beyond the end have no articles.
Reply BusService::articleList(const Request& r) {
    const int index = boundedInteger(r.query, "PageIndex", 0, 100000);
    const auto size = std::uint64_t(data_.articlesPageSize);
    // Rounded up, so 23 articles in pages of 10 give 3 pages and no articles give 0.
    const auto pages = (std::uint64_t(data_.articles.size()) + size - 1) / size;
    // pageOf is handed PageIndex + 1 and counts its pages from 1, so the zero-based PageIndex
    // lines up with it.
    return jsonReply(Json{{"ArticleList", pageOf(data_.articles, std::uint64_t(index) + 1, size)},
                          {"PageInfo", Json{{"PageIndex", index}, {"PageCount", pages}}}});
}

}  // namespace demo
