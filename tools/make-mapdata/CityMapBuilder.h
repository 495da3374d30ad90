#pragma once

// Makes the map kit's offline map files of the demo city from the demo's
// stops and the hand-written rest of the map (city.json, described there):
// the streets run through the stops that stand on them, so the bus lines,
// which go from stop to stop, run along streets, and every stop stands
// beside its street. The same inputs always give the same bytes.

#include <stdexcept>
#include <string>

namespace mapdata {

// An input that does not fit together (a stop on a street city.json does not
// list, a street without two points, a feature the format cannot hold).
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CityMapFiles {
    std::string base;      // layer 1: "base.pvf"
    std::string province;  // layer 2: "jiangsu.pvf"
};

// From the texts of stations.json and city.json; throws BuildError.
CityMapFiles buildCityMap(const std::string& stationsJson, const std::string& cityJson);

}  // namespace mapdata
