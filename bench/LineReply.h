#pragma once

// The reply of "Require_RouteStatData" for the line benchmarks: line 60 of
// two directions ("21" up, "22" down) of `stations` stations each, as the
// operator sends it.

#include <nlohmann/json.hpp>

#include <string>

namespace benchlines {

inline std::string lineReply(int stations) {
    auto direction = [stations](const char* id, bool reversed) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < stations; ++i) {
            // n counts 1..stations going up and stations..1 when reversed. For example, stations =
            // 3 reversed gives 3, 2, 1, so both directions share the IDs 5001–5003.
            const int n = reversed ? stations - i : i + 1;
            list.push_back({{"StationID", std::to_string(5000 + n)},
                            {"StationName", "站点" + std::to_string(n)},
                            {"StationPostion",
                             {{"Longitude", std::to_string(120.1 + n * 0.002)},
                              {"Latitude", std::to_string(30.2 + n * 0.001)}}}});
        }
        // The name is the direction's last station: station `stations` going up, station 1
        // reversed.
        return nlohmann::json{{"SegmentID", id},
                              {"SegmentName", "站点" + std::to_string(reversed ? 1 : stations)},
                              {"FirtLastShiftInfo", "早班：06:00 末班：22:00"},
                              {"RoutePrice", "票价：2元"},
                              {"StationList", list}};
    };
    const nlohmann::json segments = nlohmann::json::array({direction("21", false), direction("22", true)});
    return nlohmann::json::array({{{"RouteID", "60"}, {"RouteName", "60路"}, {"SegmentList", segments}}}).dump();
}

}  // namespace benchlines
