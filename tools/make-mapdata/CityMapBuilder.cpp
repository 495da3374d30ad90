/*
 * Turns the texts of stations.json and city.json into two encoded map layers, working in degrees
 * until units() converts each point at the end. buildCityMap parses both texts and turns the
 * Province and Base sections into features through drawnFeatures, which may smooth hand-set
 * points. buildStreets reads each stop's street and side, moves every stop to its street's middle,
 * and merges the stops of one place into a node. It then sets each street's direction and order
 * and stretches its ends to the next cross street. The streets are appended to the province
 * features, and each layer goes through encoded, which reports the encoder's rejections as
 * BuildError.
 */
#include "CityMapBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "mapkit/MBMapFile.h"

namespace mapdata {

namespace {

using Json = nlohmann::json;
using mapkit::MapPoint;
using mapkit::MBMapFeature;
using mapkit::MBMapFeatureKind;

// Degrees, as the inputs give them.
struct Degrees {
    // Zero by default, so a fresh Degrees can be summed into, as the mean in buildStreets does.
    double lon = 0, lat = 0;
};

// Rounds to the nearest unit rather than truncating, so a point just below a unit boundary is not
// pulled down a whole unit.
MapPoint units(Degrees d) {
    return {static_cast<std::int32_t>(std::lround(d.lon * MapPoint::kUnitsPerDegree)),
            static_cast<std::int32_t>(std::lround(d.lat * MapPoint::kUnitsPerDegree))};
}

// Tags a syntax error with the input's file name.
Json parse(const std::string& text, const char* what) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw BuildError(std::string(what) + ": " + e.what());
    }
}

// Checks the shape first, so a bad point is reported with the feature's name rather than as a bare
// JSON type error.
Degrees degreesOf(const Json& pair, const std::string& where) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
        throw BuildError(where + ": a point must be [longitude, latitude]");
    }
    return {pair[0].get<double>(), pair[1].get<double>()};
}

// ---- The streets

enum class Side { East, West, North, South };

struct Stop {
    std::string place;  // the stop's name: the stops of one crossing share it
    std::string street;
    Side side;
    Degrees at;
};

// A stop on the east or west side stands beside a street that runs north-south.
bool northSouth(Side s) { return s == Side::East || s == Side::West; }

// Matches the side word as a suffix, and only if something precedes it, so the street name is
// never empty: "栖鹭街东侧" gives ("栖鹭街", East), while "东侧" alone gives nothing.
std::optional<std::pair<std::string, Side>> streetAndSide(const std::string& memo) {
    static const std::pair<const char*, Side> sides[] = {
        {"东侧", Side::East}, {"西侧", Side::West}, {"南侧", Side::South}, {"北侧", Side::North}};
    for (const auto& [word, side] : sides) {
        const std::string w = word;
        if (memo.size() > w.size() && memo.compare(memo.size() - w.size(), w.size(), w) == 0) {
            return std::pair{memo.substr(0, memo.size() - w.size()), side};
        }
    }
    return std::nullopt;
}

struct Street {
    std::string name;
    // Decides MajorRoad with minZoom 6 against Street with minZoom 7.
    bool major = false;
    bool ns = false;                        // runs north-south
    std::map<std::string, Degrees> nodes;   // by place: where it passes the stops there
    std::vector<Degrees> line;              // in order along it

    // For a north-south street "along" is latitude and "across" is longitude; for an east-west
    // street it is the other way round.
    double along(Degrees d) const { return ns ? d.lat : d.lon; }
    double across(Degrees d) const { return ns ? d.lon : d.lat; }
    // Where the street is across at a point along it, between its ends.
    std::optional<double> acrossAt(double a, double slack) const {
        // Outside the ends, widened by slack, the street does not reach; within the slack before
        // the front it counts as being at the front.
        if (line.empty() || a < along(line.front()) - slack || a > along(line.back()) + slack) return std::nullopt;
        if (a <= along(line.front())) return across(line.front());
        for (std::size_t i = 1; i < line.size(); ++i) {
            const double a0 = along(line[i - 1]), a1 = along(line[i]);
            // Linear interpolation between neighbouring points: from (along 0, across 1) to (along
            // 2, across 3), a = 1 gives 2. Equal along values take the later point instead of
            // dividing by zero.
            if (a <= a1) return a1 == a0 ? across(line[i]) : across(line[i - 1]) + (across(line[i]) - across(line[i - 1])) * (a - a0) / (a1 - a0);
        }
        // Reached only for a between the back and back plus slack.
        return across(line.back());
    }
};

// Half the distance between the two sides' stops of one street at one place:
// how far a stop stands from the street's middle.
double sideOffset(const std::vector<Stop>& stops, bool ns) {
    // Groups by street and place, keeping only the stops whose side matches the orientation asked
    // for.
    std::map<std::pair<std::string, std::string>, std::vector<const Stop*>> byPlace;
    for (const auto& s : stops) {
        if (northSouth(s.side) == ns) byPlace[{s.street, s.place}].push_back(&s);
    }
    std::vector<double> halves;
    for (const auto& [key, group] : byPlace) {
        for (const Stop* a : group) {
            for (const Stop* b : group) {
                // Each east×west (or north×south) pair in a group adds half its distance apart;
                // the sign stays positive while east lies east of west.
                if (a->side == (ns ? Side::East : Side::North) && b->side == (ns ? Side::West : Side::South)) {
                    halves.push_back(ns ? (a->at.lon - b->at.lon) / 2 : (a->at.lat - b->at.lat) / 2);
                }
            }
        }
    }
    if (halves.empty()) throw BuildError(std::string("no stops on both sides of a ") + (ns ? "north-south" : "east-west") + " street");
    // The median (the upper middle for an even count) keeps one odd pair from moving every stop:
    // halves {0.0001, 0.0002, 0.0009} give 0.0002.
    std::sort(halves.begin(), halves.end());
    return halves[halves.size() / 2];
}

std::vector<Street> buildStreets(const Json& stations, const Json& city) {
    std::vector<Street> streets;
    std::map<std::string, std::size_t> byName;
    for (const auto& s : city.value("Streets", Json::array())) {
        Street street;
        street.name = s.value("Name", "");
        street.major = s.value("Class", "") == "major";
        // emplace fails on a name already seen, so a duplicate name throws like an empty one.
        if (street.name.empty() || !byName.emplace(street.name, streets.size()).second) {
            throw BuildError("city.json: every street needs a name of its own");
        }
        streets.push_back(street);
    }
    // StopSides, keyed by StationID, replaces a stop's memo.
    const Json sides = city.value("StopSides", Json::object());

    std::vector<Stop> stops;
    for (const auto& s : stations.at("Stations")) {
        const std::string id = s.at("StationID").get<std::string>();
        // A memo that is not a string becomes empty, so the stop is skipped below.
        std::string memo = s.at("StationMemo").is_string() ? s.at("StationMemo").get<std::string>() : "";
        if (sides.contains(id)) memo = sides.at(id).get<std::string>();
        const auto ss = streetAndSide(memo);
        if (!ss) continue;  // a stop that names no street side stands on none
        if (!byName.count(ss->first)) throw BuildError("stop " + id + " stands on " + ss->first + ", which city.json does not list");
        stops.push_back({s.at("StationName").get<std::string>(), ss->first, ss->second,
                         {s.at("Longitude").get<double>(), s.at("Latitude").get<double>()}});
    }

    // Each stop moved to the middle of its street; the sides of one place meet there.
    const double nsOffset = sideOffset(stops, true), ewOffset = sideOffset(stops, false);
    std::map<std::pair<std::string, std::string>, std::vector<Degrees>> middles;
    // A single offset per orientation, for the whole city: an east stop moves west by it, a north
    // stop south.
    for (const auto& s : stops) {
        Degrees d = s.at;
        switch (s.side) {
        case Side::East: d.lon -= nsOffset; break;
        case Side::West: d.lon += nsOffset; break;
        case Side::North: d.lat -= ewOffset; break;
        case Side::South: d.lat += ewOffset; break;
        }
        middles[{s.street, s.place}].push_back(d);
    }
    // The stops of one street and place become one node at their mean position.
    for (const auto& [key, points] : middles) {
        Degrees mean;
        for (const auto& p : points) {
            mean.lon += p.lon / double(points.size());
            mean.lat += p.lat / double(points.size());
        }
        streets[byName.at(key.first)].nodes[key.second] = mean;
    }

    // A crossing named after two streets ("栖鹭街锦杉路口") lies on both, also
    // on the one none of its stops stands on.
    const std::string mouth = "口";
    // A place named first street + second street + "口" is added to both streets: "栖鹭街锦杉路口" lies on
    // 栖鹭街 and 锦杉路 if city.json lists both.
    for (const auto& [key, points] : middles) {
        const std::string& place = key.second;
        if (place.size() <= mouth.size() || place.compare(place.size() - mouth.size(), mouth.size(), mouth) != 0) continue;
        const std::string body = place.substr(0, place.size() - mouth.size());
        for (const auto& first : streets) {
            // rfind at position 0 is a prefix test.
            if (body.rfind(first.name, 0) != 0) continue;
            const std::string second = body.substr(first.name.size());
            if (!byName.count(second) || second == first.name) continue;
            // The position comes from the street whose stops are at the place; emplace keeps any
            // node the other street already has there.
            const Degrees at = streets[byName.at(key.first)].nodes.at(place);
            for (const std::string& name : {first.name, second}) streets[byName.at(name)].nodes.emplace(place, at);
        }
    }

    for (auto& street : streets) {
        // Fewer than two nodes give no line and no direction.
        if (street.nodes.size() < 2) throw BuildError("city.json: the street " + street.name + " passes fewer than two stops");
        double lonLeast = 1e9, lonMost = -1e9, latLeast = 1e9, latMost = -1e9;
        for (const auto& [place, d] : street.nodes) {
            lonLeast = std::min(lonLeast, d.lon), lonMost = std::max(lonMost, d.lon);
            latLeast = std::min(latLeast, d.lat), latMost = std::max(latMost, d.lat);
        }
        // North-south if the latitude span beats the longitude span shrunk by cos(latitude), since
        // a degree of longitude is shorter: at latitude 60 a longitude span of 0.01 counts as
        // 0.005.
        street.ns = latMost - latLeast > (lonMost - lonLeast) * std::cos(latLeast * M_PI / 180);
        // The map lists nodes by place name, so the line is sorted along the street afterwards.
        for (const auto& [place, d] : street.nodes) street.line.push_back(d);
        std::sort(street.line.begin(), street.line.end(),
                  [&](Degrees a, Degrees b) { return street.along(a) < street.along(b); });
    }

    // A street ends where it meets the next street across, not in the middle
    // of a block: each end goes on to the nearest street across within a
    // block's length that reaches so far.
    constexpr double kBlock = 0.0075, kSlack = 0.0004, kLeast = 0.0002;
    // Extensions are written to a copy, so each end is measured against the other streets'
    // unextended lines and extensions never chain.
    std::vector<Street> extended = streets;
    for (auto& street : extended) {
        for (bool atStart : {true, false}) {
            const Degrees end = atStart ? street.line.front() : street.line.back();
            const double a = street.along(end), c = street.across(end);
            std::optional<double> best;
            for (const auto& other : streets) {
                if (other.ns == street.ns) continue;
                const auto meet = other.acrossAt(c, kSlack);  // other's "across" is our "along"
                if (!meet) continue;
                // Positive only when the cross street lies beyond this end, outward.
                const double gap = atStart ? a - *meet : *meet - a;
                // |*best − a| is the gap of the best found so far; a street nearer than kLeast or
                // at least kBlock away is not joined.
                if (gap > kLeast && gap < kBlock && (!best || gap < std::abs(*best - a))) best = *meet;
            }
            if (!best) continue;
            // The new end keeps the old end's across coordinate, so the added piece runs straight
            // along the axis.
            const Degrees to = street.ns ? Degrees{end.lon, *best} : Degrees{*best, end.lat};
            if (atStart) {
                street.line.insert(street.line.begin(), to);
            } else {
                street.line.push_back(to);
            }
        }
    }
    return extended;
}

// ---- Hand-drawn features

MBMapFeatureKind kindOf(const std::string& kind, const std::string& where) {
    static const std::map<std::string, MBMapFeatureKind> kinds = {
        {"urban", MBMapFeatureKind::Urban},         {"water", MBMapFeatureKind::Water},
        {"park", MBMapFeatureKind::Park},           {"square", MBMapFeatureKind::Square},
        {"boundary", MBMapFeatureKind::Boundary},   {"river", MBMapFeatureKind::River},
        {"stream", MBMapFeatureKind::Stream},       {"expressway", MBMapFeatureKind::Expressway},
        {"label", MBMapFeatureKind::PlaceLabel},
    };
    const auto it = kinds.find(kind);
    // An unknown kind stops the build instead of dropping the feature.
    if (it == kinds.end()) throw BuildError(where + ": unknown kind \"" + kind + "\"");
    return it->second;
}

// Chaikin's corner cutting, n times: each corner becomes two points a
// quarter of the way along its sides, so a few hand-set points give a
// smooth shore or river. An open line keeps its ends.
std::vector<Degrees> smoothed(std::vector<Degrees> points, int times, bool closed) {
    // Fewer than three points are returned unchanged. Each pass doubles the count, 2n from n both
    // open and closed, so Smooth 6 gives 64 times the points.
    for (int n = 0; n < times && points.size() >= 3; ++n) {
        std::vector<Degrees> out;
        const std::size_t count = points.size(), segments = closed ? count : count - 1;
        if (!closed) out.push_back(points.front());
        for (std::size_t i = 0; i < segments; ++i) {
            // The modulo closes a closed shape's last segment back to its first point.
            const Degrees a = points[i], b = points[(i + 1) % count];
            out.push_back({a.lon * 0.75 + b.lon * 0.25, a.lat * 0.75 + b.lat * 0.25});
            out.push_back({a.lon * 0.25 + b.lon * 0.75, a.lat * 0.25 + b.lat * 0.75});
        }
        if (!closed) out.push_back(points.back());
        points = std::move(out);
    }
    return points;
}

std::vector<MBMapFeature> drawnFeatures(const Json& list, const std::string& section) {
    std::vector<MBMapFeature> out;
    for (const auto& f : list) {
        MBMapFeature feature;
        feature.name = f.value("Name", "");
        const std::string where = "city.json " + section + " " + feature.name;
        feature.kind = kindOf(f.value("Kind", ""), where);
        // Without Zoom a feature shows from zoom 0 to 20.
        const Json zoom = f.value("Zoom", Json::array({0, 20}));
        if (!zoom.is_array() || zoom.size() != 2 || !zoom[0].is_number_integer() || !zoom[1].is_number_integer()) {
            throw BuildError(where + ": Zoom must be [least, greatest]");
        }
        // Clamped so that the cast to a byte cannot wrap.
        feature.minZoom = std::uint8_t(std::clamp(zoom[0].get<int>(), 0, 255));
        feature.maxZoom = std::uint8_t(std::clamp(zoom[1].get<int>(), 0, 255));
        std::vector<Degrees> points;
        for (const auto& p : f.value("Points", Json::array())) points.push_back(degreesOf(p, where));
        const int smooth = f.value("Smooth", 0);
        if (smooth < 0 || smooth > 6) throw BuildError(where + ": Smooth is a number from 0 to 6");
        // Only area kinds are smoothed as closed rings; lines keep their ends.
        const bool closed = mapkit::mbMapShapeOf(std::uint8_t(feature.kind)) == mapkit::MBMapShape::Area;
        for (const auto& d : smoothed(std::move(points), smooth, closed)) {
            // Neighbours that round to one map point are one point.
            const MapPoint p = units(d);
            // Rounding can merge neighbouring points, and only repeats next to each other are
            // dropped.
            if (feature.points.empty() || !(feature.points.back() == p)) feature.points.push_back(p);
        }
        out.push_back(std::move(feature));
    }
    return out;
}

std::string encoded(std::uint16_t layer, const std::vector<MBMapFeature>& features) {
    try {
        // The encoder's rejection of a feature becomes a BuildError with its message.
        return mapkit::MBMapFile::encode(layer, features);
    } catch (const std::invalid_argument& e) {
        throw BuildError(e.what());
    }
}

}  // namespace

CityMapFiles buildCityMap(const std::string& stationsJson, const std::string& cityJson) {
    // Parsed before the try, so a syntax error names its own file.
    const Json stations = parse(stationsJson, "stations.json");
    const Json city = parse(cityJson, "city.json");
    // Inside, JSON access errors such as a missing key in at() or a wrong type in get() are
    // reported against both files.
    try {
        // The streets follow the hand-drawn province features in the layer.
        std::vector<MBMapFeature> province = drawnFeatures(city.value("Province", Json::array()), "Province");
        for (const auto& street : buildStreets(stations, city)) {
            MBMapFeature f;
            f.kind = street.major ? MBMapFeatureKind::MajorRoad : MBMapFeatureKind::Street;
            f.minZoom = street.major ? 6 : 7;
            f.name = street.name;
            for (const auto& d : street.line) f.points.push_back(units(d));
            province.push_back(std::move(f));
        }
        const std::vector<MBMapFeature> base = drawnFeatures(city.value("Base", Json::array()), "Base");
        // The base layer is encoded first and the province layer second.
        return {encoded(mapkit::MBMapLayer::kBase, base), encoded(mapkit::MBMapLayer::kProvince, province)};
    } catch (const Json::exception& e) {
        throw BuildError(std::string("stations.json or city.json: ") + e.what());
    }
}

}  // namespace mapdata
