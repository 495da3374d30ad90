#pragma once

// Place data of the map kit's own form, for tests in which the kit answers
// its place query from data at once (on the next pass of the main loop), as
// in the program, rather than by hand.

#include <string>

#include "mapkit/MBPoiQuery.h"
#include "mapkit/MapPoint.h"
#include "support/Files.h"

namespace testsupport {

// n places named "<stem><k>" (k from 1), with the address "<stem>路<k>号",
// lying k x 100 map units east of centre: nearest first, they come in the
// order of k. Written into folder, and the kit answers from them.
inline void answerPlacesFromData(const std::string& folder, const std::string& stem, int n, mapkit::MapPoint centre) {
    std::string places;
    for (int k = 1; k <= n; ++k) {
        if (k > 1) places += ",";
        places += R"({"name":")" + stem + std::to_string(k) + R"(","address":")" + stem + "路" + std::to_string(k) +
                  R"(号","category":0,"x":)" + std::to_string(centre.x + 100 * k) + R"(,"y":)" +
                  std::to_string(centre.y) + "}";
    }
    const std::string path = folder + "/test_places.json";
    writeFile(path, R"({"categories":["地名"],"places":[)" + places + "]}");
    mapkit::MBPoiQuery::setDataFile(path);
    mapkit::MBPoiQuery::setAnswering(mapkit::MBPoiQuery::Answering::Data);
}

}  // namespace testsupport
