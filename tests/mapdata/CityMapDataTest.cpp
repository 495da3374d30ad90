// The demo city's offline map files: kept as the tool makes them, the same
// for the demo's map host and the map kit's own copy, and one city with the
// demo's stops and lines: every stop stands beside its street, and every
// line, as the operator's shape reply draws it, runs along streets.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CityMapBuilder.h"
#include "mapkit/MBMapFile.h"
#include "support/DemoServerFixture.h"
#include "support/Files.h"

using mapkit::MapPoint;
using mapkit::MBMapFeature;
using mapkit::MBMapFeatureKind;

namespace {

const std::string kSource = KELAN_SOURCE_DIR;

// Metres between a point and a segment, on the flat near 31 degrees north.
double metresToSegment(double lon, double lat, MapPoint a, MapPoint b) {
    constexpr double kMetresPerDegree = 111320;
    // A degree of longitude shrinks by cos(latitude) while a degree of latitude keeps its length.
    // At 31° north, where k ≈ 0.857, 0.001° east is about 95 m and 0.001° north about 111 m.
    const double k = std::cos(lat * M_PI / 180);
    const auto x = [&](double degrees) { return degrees * kMetresPerDegree * k; };
    const auto y = [&](double degrees) { return degrees * kMetresPerDegree; };
    const double px = x(lon), py = y(lat);
    const double ax = x(a.longitudeDegrees()), ay = y(a.latitudeDegrees());
    const double bx = x(b.longitudeDegrees()), by = y(b.latitudeDegrees());
    // len is the squared length of the segment, so the t below is where the point's foot falls
    // along it, as a fraction of its length.
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    // Clamping t to 0..1 measures to the nearer end when the foot falls outside the segment. A
    // segment of two equal points has len 0 and is measured to a.
    const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Holds the province layer's street and major-road features. Each is a polyline whose consecutive
// points make the segments that get measured.
struct Streets {
    std::vector<MBMapFeature> all;

    // The nearest street's name and how far it is.
    std::pair<std::string, double> nearest(double lon, double lat) const {
        // Starts at infinity with an empty name. With no streets, or only one-point streets that
        // have no segment, the caller gets an infinite distance and every distance check fails.
        std::pair<std::string, double> best{"", std::numeric_limits<double>::infinity()};
        for (const auto& s : all) {
            for (std::size_t i = 1; i < s.points.size(); ++i) {
                const double d = metresToSegment(lon, lat, s.points[i - 1], s.points[i]);
                // Strict less-than keeps the first segment found when two are equally near.
                if (d < best.second) best = {s.name, d};
            }
        }
        return best;
    }
    // Gives the distance to the closest segment of every feature that bears this name, so a street
    // drawn as several features counts as one. A name that is absent from the layer gives
    // infinity.
    double to(const std::string& name, double lon, double lat) const {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& s : all) {
            if (s.name != name) continue;
            for (std::size_t i = 1; i < s.points.size(); ++i) {
                best = std::min(best, metresToSegment(lon, lat, s.points[i - 1], s.points[i]));
            }
        }
        return best;
    }
};

Streets provinceStreets() {
    // Reads the kit's own province file, the same bytes the first test holds to the tool's output.
    const auto layer = mapkit::MBMapFile::decode(testsupport::readFile(kSource + "/Resources/mapkit_jiangsu.pvf"));
    Streets out;
    // A file that fails to decode leaves the list empty. The size check in the stop test catches
    // this, and in the line test every sampled point then lies infinitely far from a street.
    if (!layer) return out;
    for (const auto& f : layer->features) {
        // Water, places and other kinds are left out, so only these two road kinds count as
        // somewhere a stop or line may stand.
        if (f.kind == MBMapFeatureKind::Street || f.kind == MBMapFeatureKind::MajorRoad) out.all.push_back(f);
    }
    return out;
}

nlohmann::json stations() {
    // Returns the stop list's "Stations" array. Each entry gives StationID, StationName,
    // Longitude, Latitude and, when it is a string, StationMemo.
    return nlohmann::json::parse(testsupport::readFile(kSource + "/demo/data/stations.json"))["Stations"];
}

}  // namespace

TEST(CityMapData, TheKeptFilesAreWhatTheToolMakesForHostAndKitAlike) {
    // Builds both layers afresh, in memory, from the demo's stop list and the city map input.
    const auto made = mapdata::buildCityMap(testsupport::readFile(kSource + "/demo/data/stations.json"),
                                            testsupport::readFile(KELAN_CITY_MAP_FILE));
    // A layer's host copy and kit copy point at one expected buffer, so passing also means the two
    // copies equal each other.
    const std::pair<const char*, const std::string*> files[] = {
        {"/demo/data/mapdata/base.pvf", &made.base},
        {"/Resources/mapkit_base.pvf", &made.base},
        {"/demo/data/mapdata/jiangsu.pvf", &made.province},
        {"/Resources/mapkit_jiangsu.pvf", &made.province},
    };
    for (const auto& [path, bytes] : files) {
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing binary contents; the
        // message names the file instead.
        EXPECT_TRUE(testsupport::readFile(kSource + path) == *bytes)
            << path << " is not what scripts/make-mapdata makes now: run it and commit the files";
    }
    // The tool's output must also read back, each file carrying its own layer number.
    const auto base = mapkit::MBMapFile::decode(made.base);
    const auto province = mapkit::MBMapFile::decode(made.province);
    ASSERT_TRUE(base && province);
    EXPECT_EQ(base->layer, mapkit::MBMapLayer::kBase);
    EXPECT_EQ(province->layer, mapkit::MBMapLayer::kProvince);
}

TEST(CityMapData, AFaultyInputIsNamedNotMadeIntoAFile) {
    const std::string stops = testsupport::readFile(kSource + "/demo/data/stations.json");
    const std::string city = testsupport::readFile(KELAN_CITY_MAP_FILE);
    // Swaps the first occurrence of from in the city input. Text that is not found is itself a
    // failure, and the input comes back unchanged, so that case also fails for building without an
    // error.
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string c = city;
        const auto at = c.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? c : c.replace(at, from.size(), to);
    };
    // Each case breaks one thing: a street entry removed while a stop still names it, a street
    // added that no stop is on, a kind the builder does not know, a point with one coordinate, or
    // a stop list that is not JSON.
    const struct {
        const char* what;
        std::string stops, city;
    } cases[] = {
        {"a stop on an unlisted street", stops, changed("  {\"Name\": \"翠屏路\", \"Class\": \"street\"},\n", "")},
        {"a street without stops", stops,
         changed("  {\"Name\": \"柯岚大道\"", "  {\"Name\": \"无名路\", \"Class\": \"street\"},\n  {\"Name\": \"柯岚大道\"")},
        {"an unknown kind", stops, changed("\"Kind\": \"park\"", "\"Kind\": \"farm\"")},
        {"a point that is no pair", stops, changed("[120.56225, 31.30025]", "[120.56225]")},
        {"not JSON", "{", city},
    };
    // Each case must end in a BuildError. A normal return adds a failure, and any other exception
    // escapes the loop and fails the test.
    for (const auto& c : cases) {
        try {
            mapdata::buildCityMap(c.stops, c.city);
            ADD_FAILURE() << c.what;
        } catch (const mapdata::BuildError& e) {
            // An empty message counts as a failure for that case.
            EXPECT_FALSE(std::string(e.what()).empty()) << c.what;
        }
    }
}

TEST(CityMapData, EveryStopStandsBesideItsStreet) {
    const Streets streets = provinceStreets();
    // Requiring at least 15 streets also stops the test early if the province file did not decode.
    ASSERT_GE(streets.all.size(), 15u);
    // StopSides in the city input maps a stop ID to a side memo, and it overrides the stop list's
    // own StationMemo.
    const nlohmann::json sides = nlohmann::json::parse(testsupport::readFile(KELAN_CITY_MAP_FILE))["StopSides"];
    for (const auto& s : stations()) {
        const std::string id = s["StationID"];
        const double lon = s["Longitude"], lat = s["Latitude"];
        // A stop without a string memo starts with an empty one, and it fails below unless
        // StopSides gives it one.
        std::string memo = s["StationMemo"].is_string() ? s["StationMemo"].get<std::string>() : "";
        if (sides.contains(id)) memo = sides[id];
        // The memo's last 6 bytes, two three-byte UTF-8 characters, name the side, and the rest
        // must be a street name in the layer. So a memo of 6 bytes or fewer names no street.
        ASSERT_GT(memo.size(), 6u) << id << " names no street side";
        const std::string street = memo.substr(0, memo.size() - 6);  // without "东侧" and the like
        // This is infinite when the memo names no street in the layer, and the first check below
        // then fails.
        const double d = streets.to(street, lon, lat);
        // Beside it: off its middle, as far as the stops across stand apart, and not on it.
        EXPECT_LT(d, 20) << id << " " << s["StationName"].get<std::string>() << " is far from " << street;
        EXPECT_GT(d, 5) << id << " stands in the middle of " << street;
    }
}

// Runs the demo server, so the test can ask it for each route's shape.
class LinesAlongStreets : public testsupport::DemoServerFixture {};

TEST_F(LinesAlongStreets, EveryStretchOfEveryLineRunsAlongAStreet) {
    const Streets streets = provinceStreets();
    nlohmann::json byId;
    // Keys each stop by ID, so each stretch can start and end at its stops' own coordinates.
    for (const auto& s : stations()) byId[s["StationID"].get<std::string>()] = s;
    const nlohmann::json lines =
        nlohmann::json::parse(testsupport::readFile(kSource + "/demo/data/lines.json"))["Lines"];
    httplib::Client client("127.0.0.1", server_->port());
    int stretches = 0;
    for (const auto& line : lines) {
        const std::string routeId = line["RouteID"];
        // Sends one request per route. The reply is an array with one entry per direction.
        const auto reply = client.Get("/BusService/Require_RouteLine/?RouteID=" + routeId);
        ASSERT_TRUE(reply && reply->status == 200) << routeId;
        const auto directions = nlohmann::json::parse(reply->body);
        // The server's directions must match the line's segments one for one, in the same order.
        ASSERT_EQ(directions.size(), line["Segments"].size()) << routeId;
        for (std::size_t d = 0; d < directions.size(); ++d) {
            const auto& stops = line["Segments"][d]["Stations"];
            const auto& shape = directions[d]["StaLl"];
            // StaLl holds one shape per stretch between consecutive stops, so a direction of n
            // stops has n − 1 shapes.
            ASSERT_EQ(shape.size() + 1, stops.size()) << routeId;
            for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
                // The stretch as the line map draws it: the stop, its shape points, the next stop.
                std::vector<std::pair<double, double>> path;
                const auto& a = byId[stops[i].get<std::string>()];
                const auto& b = byId[stops[i + 1].get<std::string>()];
                path.emplace_back(a["Longitude"], a["Latitude"]);
                // LineStr is "lon,lat" pairs joined by ';'. For "120.50,31.30;120.51,31.31" the
                // loop adds two points between the stops.
                std::string text = shape[i]["LineStr"];
                for (std::size_t at = 0; at < text.size();) {
                    // find returns npos for the last piece, and min turns that into the end of the
                    // text.
                    const auto end = std::min(text.find(';', at), text.size());
                    const std::string piece = text.substr(at, end - at);
                    // A piece without a comma, such as the empty one after a trailing ';', adds no
                    // point.
                    if (const auto comma = piece.find(','); comma != std::string::npos) {
                        path.emplace_back(std::stod(piece.substr(0, comma)), std::stod(piece.substr(comma + 1)));
                    }
                    // Steps past the separator. After the last piece, at lies beyond the size and
                    // the loop ends.
                    at = end + 1;
                }
                path.emplace_back(b["Longitude"], b["Latitude"]);
                // Samples each leg of the path at its ends, quarter points and middle,
                // interpolating straight in degrees. So the two stops themselves are checked too.
                for (std::size_t k = 1; k < path.size(); ++k) {
                    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                        const double lon = path[k - 1].first + (path[k].first - path[k - 1].first) * t;
                        const double lat = path[k - 1].second + (path[k].second - path[k - 1].second) * t;
                        // The nearest street of any name counts here, so a stretch may pass from
                        // one street onto another.
                        const auto [name, metres] = streets.nearest(lon, lat);
                        EXPECT_LT(metres, 25) << line["RouteName"].get<std::string>() << " between "
                                              << a["StationName"].get<std::string>() << " and "
                                              << b["StationName"].get<std::string>() << " leaves the streets";
                    }
                }
                ++stretches;
            }
        }
    }
    // Requiring more than 300 stretches keeps the check from passing on next to nothing, as it
    // would if the line file or the replies were empty.
    EXPECT_GT(stretches, 300);
}
