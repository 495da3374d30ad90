/*
 * Answers the transfer-plan query by reading the origin and destination points and marking the
 * stops within 600 m of each. It then searches each line direction for a single forward ride, and
 * each pair of directions of different lines for a ride with one change at stops of the same name.
 * Journey::plan turns legs into walking metres and total seconds. findPlans keeps the best plan
 * per direction or pair under the sort word and returns at most five, and planXml renders each as
 * a plan element of the XML reply.
 */
#include "PlanService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <tuple>

namespace demo {

namespace {

// Stops within this many metres of the origin or destination count as near it; walking is timed at
// 80 metres a minute.
constexpr double kNearMetres = 600;
constexpr double kWalkMetresPerMinute = 80;
constexpr std::size_t kMaxPlans = 5;

struct Point {
    double longitude = 0;
    double latitude = 0;
};

// A flat-earth approximation: 0.01 degree of latitude gives 0.01 × π/180 × 6371000, about 1112 m.
double metresBetween(Point a, Point b) {
    constexpr double kEarth = 6371000;
    constexpr double kRad = M_PI / 180;
    const double x = (b.longitude - a.longitude) * kRad * std::cos((a.latitude + b.latitude) / 2 * kRad);
    const double y = (b.latitude - a.latitude) * kRad;
    return std::sqrt(x * x + y * y) * kEarth;
}

Point pointOf(const Stop& stop) { return {stop.longitude, stop.latitude}; }

// Fixed format admits no exponent, and the whole text must be consumed; the finiteness test
// rejects the "inf" and "nan" that from_chars still reads.
std::optional<double> decimal(std::string_view text) {
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "longitude,latitude" in decimal degrees.
Point requirePoint(const Query& query, const std::string& key) {
    const std::string text = required(query, key);
    const auto comma = text.find(',');
    if (comma == std::string::npos) throw Refusal(400, "bad " + key);
    const auto lon = decimal(std::string_view(text).substr(0, comma));
    const auto lat = decimal(std::string_view(text).substr(comma + 1));
    if (!lon || !lat || std::fabs(*lon) > 180 || std::fabs(*lat) > 90) throw Refusal(400, "bad " + key);
    return {*lon, *lat};
}

std::string degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string pointText(Point p) { return degrees(p.longitude) + "," + degrees(p.latitude); }

// Attributes in the reply are double-quoted, so '"' is escaped along with the markup characters;
// every other byte, UTF-8 included, passes unchanged.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// One ride: a direction of a line from stop position `from` to `to`.
struct Leg {
    // The pointers refer into CityData, which must outlive the leg; from and to are positions in
    // direction->stops, with from before to.
    const Line* line = nullptr;
    const Direction* direction = nullptr;
    std::size_t from = 0, to = 0;
};

struct Plan {
    std::vector<Leg> legs;
    std::vector<double> walks;  // metres: to each leg's boarding stop, then to the destination
    double seconds = 0;
    double walked = 0;
};

struct Journey {
    const CityData& data;
    Point orig, dest;

    const Stop& stopAt(const Leg& leg, std::size_t position) const {
        return data.stops[leg.direction->stops[position]];
    }
    // Hop time times the number of hops: a ride from position 2 to 6 on a line of 90-second hops
    // takes 360 s.
    double rideSeconds(const Leg& leg) const { return double(leg.to - leg.from) * leg.line->hopSeconds; }
    static double walkSeconds(double metres) { return metres / kWalkMetresPerMinute * 60; }

    // Walks are rounded to whole metres before they are summed and timed: one leg with 240 m to
    // board, 3 hops of 120 s and 160 m at the end gives walked 400 and seconds 360 + 180 + 120 =
    // 660.
    Plan plan(std::vector<Leg> legs) const {
        Plan p;
        Point at = orig;
        for (const auto& leg : legs) {
            p.walks.push_back(std::round(metresBetween(at, pointOf(stopAt(leg, leg.from)))));
            p.seconds += rideSeconds(leg);
            at = pointOf(stopAt(leg, leg.to));
        }
        p.walks.push_back(std::round(metresBetween(at, dest)));
        for (double w : p.walks) {
            p.walked += w;
            p.seconds += walkSeconds(w);
        }
        p.legs = std::move(legs);
        return p;
    }
};

// The order of a sort word: smaller is better.
std::tuple<double, double, double> rank(const Plan& p, const std::string& sort) {
    // Tuples compare element by element, so the first element decides and the rest break ties; any
    // word other than the two named ranks by time first.
    if (sort == "nonstop") return {double(p.legs.size()), p.seconds, p.walked};
    if (sort == "shortWalk") return {p.walked, p.seconds, double(p.legs.size())};
    return {p.seconds, double(p.legs.size()), p.walked};
}

std::vector<Plan> findPlans(const Journey& j, const std::string& sort) {
    const CityData& data = j.data;
    // Direction stop lists hold indices into data.stops, and these flags are looked up by those
    // indices.
    std::vector<bool> nearOrig(data.stops.size()), nearDest(data.stops.size());
    for (std::size_t i = 0; i < data.stops.size(); ++i) {
        nearOrig[i] = metresBetween(j.orig, pointOf(data.stops[i])) <= kNearMetres;
        nearDest[i] = metresBetween(pointOf(data.stops[i]), j.dest) <= kNearMetres;
    }
    std::vector<Leg> directions;
    // One template leg per direction of each line; its index in this vector forms the key of best.
    for (const auto& line : data.lines)
        for (const auto& direction : line.directions) directions.push_back({&line, &direction, 0, 0});

    // The best plan of each direction, or of each pair of directions.
    std::map<std::pair<std::size_t, std::size_t>, Plan> best;
    // The kept plan is replaced only by a strictly better one, so among equal plans the first
    // found stays.
    auto offer = [&](std::pair<std::size_t, std::size_t> key, Plan p) {
        auto it = best.find(key);
        if (it == best.end() || rank(p, sort) < rank(it->second, sort)) best[key] = std::move(p);
    };
    // Second key element for single rides; it cannot equal a direction index.
    const std::size_t none = std::numeric_limits<std::size_t>::max();

    for (std::size_t a = 0; a < directions.size(); ++a) {
        const auto& stops = directions[a].direction->stops;
        for (std::size_t from = 0; from < stops.size(); ++from) {
            if (!nearOrig[stops[from]]) continue;
            // Only positions after boarding, so a ride always goes forward along the direction.
            for (std::size_t to = from + 1; to < stops.size(); ++to) {
                if (!nearDest[stops[to]]) continue;
                Leg leg = directions[a];
                leg.from = from;
                leg.to = to;
                offer({a, none}, j.plan({leg}));
            }
        }
    }

    for (std::size_t a = 0; a < directions.size(); ++a) {
        const auto& first = directions[a].direction->stops;
        for (std::size_t b = 0; b < directions.size(); ++b) {
            if (directions[a].line == directions[b].line) continue;
            const auto& second = directions[b].direction->stops;
            // A change is offered only where neither line alone would do:
            // the first does not reach the destination, the second does not
            // pass the origin.
            if (std::any_of(second.begin(), second.end(), [&](std::size_t stop) { return nearOrig[stop]; })) continue;
            for (std::size_t from = 0; from < first.size(); ++from) {
                if (!nearOrig[first[from]]) continue;
                if (std::any_of(first.begin() + std::ptrdiff_t(from) + 1, first.end(),
                                [&](std::size_t stop) { return nearDest[stop]; }))
                    continue;
                // The change is matched by stop name, so it may join two stop records of that
                // name; plan() counts the metres between them as the change walk.
                for (std::size_t change = from + 1; change < first.size(); ++change) {
                    const std::string& name = data.stops[first[change]].name;
                    for (std::size_t board = 0; board < second.size(); ++board) {
                        if (data.stops[second[board]].name != name) continue;
                        for (std::size_t to = board + 1; to < second.size(); ++to) {
                            if (!nearDest[second[to]]) continue;
                            Leg one = directions[a], two = directions[b];
                            one.from = from;
                            one.to = change;
                            two.from = board;
                            two.to = to;
                            offer({a, b}, j.plan({one, two}));
                        }
                    }
                }
            }
        }
    }

    std::vector<Plan> plans;
    // best iterates in key order; the stable sort keeps that order among plans of equal rank.
    for (auto& [key, p] : best) plans.push_back(std::move(p));
    std::stable_sort(plans.begin(), plans.end(),
                     [&](const Plan& x, const Plan& y) { return rank(x, sort) < rank(y, sort); });
    if (plans.size() > kMaxPlans) plans.resize(kMaxPlans);
    return plans;
}

std::string whole(double metres) { return std::to_string(static_cast<long long>(metres)); }

std::string planXml(const Journey& j, const Plan& p) {
    std::string line, station, detail, legsXml, coursesXml;
    double rideMetres = 0;
    for (std::size_t k = 0; k < p.legs.size(); ++k) {
        const Leg& leg = p.legs[k];
        const Stop& board = j.stopAt(leg, leg.from);
        const Stop& alight = j.stopAt(leg, leg.to);
        // The leg as "line(boarding stop-alighting stop)", used in the line summary and in the
        // busline element.
        const std::string legText = leg.line->name + "(" + board.name + "-" + alight.name + ")";
        if (k) line += ":";
        line += legText;
        if (k) station += ":";
        station += "(";
        std::string course;
        // Positions from boarding to alighting inclusive; each hop adds its straight-line metres
        // to the ride distance.
        for (std::size_t s = leg.from; s <= leg.to; ++s) {
            const Stop& stop = j.stopAt(leg, s);
            if (s > leg.from) {
                station += ",";
                course += ";";
                rideMetres += metresBetween(pointOf(j.stopAt(leg, s - 1)), pointOf(stop));
            }
            // Each stop as "name;longitude,latitude;id", the stops of one leg in parentheses, legs
            // separated by colons.
            station += "\"" + stop.name + ";" + pointText(pointOf(stop)) + ";" + stop.id + "\"";
            course += pointText(pointOf(stop));
        }
        station += ")";
        // Walks under one metre are left out of the detail text, though their walk element is
        // still written.
        const bool walks = p.walks[k] >= 1;
        if (k == 0) {
            detail += walks ? "步行" + whole(p.walks[k]) + "米至" + board.name + "，乘" : std::string("乘");
        } else {
            detail += walks ? "，步行" + whole(p.walks[k]) + "米换乘" : std::string("，换乘");
        }
        detail += leg.line->name + "至" + alight.name;
        legsXml += "<busline lineid=\"" + xmlEscaped(leg.line->routeId) + "\" shortname=\"" +
                   xmlEscaped(leg.line->name) + "\">" + xmlEscaped(legText) + "</busline>";
        coursesXml += "<vehicle>" + course + "</vehicle>";
    }
    detail += p.walks.back() >= 1 ? "，步行" + whole(p.walks.back()) + "米到达目的地" : std::string("，到达目的地");
    // Rounded up: 660 s gives 11 minutes, 661 s gives 12.
    const int minutes = int(std::ceil(p.seconds / 60));
    line += "  约" + std::to_string(minutes) + "分钟";

    std::string walksXml;
    Point at = j.orig;
    for (std::size_t k = 0; k < p.walks.size(); ++k) {
        // Walk k runs from the previous leg's alighting stop, or the origin, to leg k's boarding
        // stop; the last one ends at the destination.
        const Point to = k < p.legs.size() ? pointOf(j.stopAt(p.legs[k], p.legs[k].from)) : j.dest;
        walksXml += "<walk distance=\"" + whole(p.walks[k]) + "\">" + pointText(at) + ";" + pointText(to) + "</walk>";
        if (k < p.legs.size()) at = pointOf(j.stopAt(p.legs[k], p.legs[k].to));
    }

    char km[32];
    // Ride metres along the stops plus the rounded walks, in kilometres with one decimal: 3420 m
    // gives 3.4.
    std::snprintf(km, sizeof km, "%.1f", (rideMetres + p.walked) / 1000);
    // The text fields are escaped here; walksXml and coursesXml hold only formatted numbers, and
    // legsXml was escaped piece by piece.
    return "<plan><item><line>" + xmlEscaped(line) + "</line><station>" + xmlEscaped(station) +
           "</station><distance>" + km + "</distance><detail>" + xmlEscaped(detail) + "</detail><time>" +
           std::to_string(minutes) + "</time></item><walkroutes>" + walksXml + "</walkroutes><linedetails>" +
           legsXml + "</linedetails><routelatlons>" + coursesXml + "</routelatlons></plan>";
}

}  // namespace

Reply transferPlans(const CityData& data, const Query& query) {
    try {
        // Only this one city name, compared byte for byte, is accepted.
        if (required(query, "city") != "柯岚市") throw Refusal(400, "unknown city");
        const Journey journey{data, requirePoint(query, "orig"), requirePoint(query, "dest")};
        std::string sort = param(query, "sort").value_or("subway");
        // Absent or unknown sort words become "subway", so the sort attribute holds one of three
        // known words.
        if (sort != "nonstop" && sort != "shortWalk") sort = "subway";
        const auto plans = findPlans(journey, sort);
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><bus sort=\"" + sort +
                           "\" count=\"" + std::to_string(plans.size()) + "\">";
        for (const auto& p : plans) body += planXml(journey, p);
        body += "</bus></root>\n";
        return Reply{200, std::move(body), "text/xml; charset=utf-8"};
    } catch (const Refusal& refusal) {
        return textReply(refusal.status, refusal.what());
    }
}

}  // namespace demo
