#pragma once

// The sample data of 柯岚 that the demo server answers from. It is read once,
// at start-up, from the JSON files of the data folder and checked as a whole
// (every station a line names exists, identifiers are unique, timetables fit
// in one day), so that the replies can trust it and a broken edit of the data
// stops the server with a message naming the file instead of odd replies.
//
// Files of the folder:
//   stations.json  {"Stations": [{StationID, StationName, StationMemo, Longitude, Latitude}]}
//                  one record per stop (one side of the road); lines share stops;
//                  StationMemo is a text or null
//   lines.json     {"Lines": [{RouteID, RouteName, RoutePrice, HopSeconds, Description,
//                  "Segments": [{SegmentID, First, Last, IntervalMinutes, "Stations": [StationID]}]}]}
//                  one segment is a loop line, two are the up and the down direction
//   news.json      {"News": [NewsItem + optional "RouteIDs", "StationIDs" for notices]}, newest first
//   lostgoods.json {"LostGoods": [LostGoodsItem]}, newest first
//   feedback.json  {"Feedback": [FeedbackItem]}: answered messages shown to every device
//   charter.json   {"BusTypes": [CharterBusType + "Slidepic": its picture in the slideshow]}
//   adverts.json   {"HomePage": [AdvertItem], "Adverts": [AdvertItem]}
//   pictures/      the photographs the records name, JPEG (or PNG) files drawn by
//                  tools/make-resources --photographs, among them the vehicle
//                  condition pictures "bus-view-1.jpg" to "bus-view-3.jpg"
//   docs.json      {"Documents": {name: HTML text}}
//   articles.json  {"PageSize": n, "Articles": [{ID, Name, ...}]}: the paged article list
//   service.json   version reply, time zone, dwell time, page sizes, offline map files
//                  ("MapFiles": [{Name, File}], File a path below the folder)
//   mapdata/       the offline map files, made by tools/make-mapdata
//   nearby.json    {"ICOutlets": [{ICPosName, ICMemos, Address, Longitude, Latitude}],
//                  "HireCycles": [{HireCycleName, HireCycleMemo, Address, Longitude, Latitude}],
//                  "Places": [{PosName, Memos, Longitude, Latitude}]}: what the nearby
//                  operations find beside the stops; memos and addresses are texts or null
// Picture and document references in the records are paths on this server
// ("/pictures/start.jpg"); replies turn them into absolute URLs.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace demo {

using Json = nlohmann::ordered_json;

// A data file that cannot be read or does not fit together.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Stop {
    std::string id;
    std::string name;
    Json memo;  // a text, or null: the operator has no note on the stop
    double longitude = 0;
    double latitude = 0;
};

// One direction of a line with its timetable: buses leave the first station
// every `interval` minutes from `firstDeparture` to `lastDeparture` (minutes
// after midnight, local time).
struct Direction {
    std::string segmentId;
    std::vector<std::size_t> stops;  // indexes into CityData::stops, in travel order
    int firstDeparture = 0;
    int lastDeparture = 0;
    int interval = 0;
};

struct Line {
    std::string routeId;
    std::string name;
    std::string price;
    std::string description;
    int hopSeconds = 0;  // from one station to the next, the stop included
    std::vector<Direction> directions;
};

// An offline map file of the map kit, served under its name.
struct MapFile {
    std::string name;
    std::string bytes;
};

// A photograph as the server sends it.
struct Picture {
    std::string bytes;
    std::string contentType;
};

// A card top-up outlet, a hire-bike point or a place of the nearby operations.
struct NearbyPoint {
    std::string name;
    Json memo;     // a text, or null
    Json address;  // a text, or null (places have none)
    double longitude = 0;
    double latitude = 0;
};

struct CityData {
    // Written in a news item's HTML where the server's own address goes
    // ("{{server}}/pictures/start.jpg"): the server puts its address there.
    static constexpr const char* kServerMark = "{{server}}";

    std::vector<Stop> stops;
    std::vector<Line> lines;
    Json news;         // array
    Json lostGoods;    // array
    Json feedback;     // array
    Json busTypes;     // array
    Json homeAdverts;  // array
    Json adverts;      // array
    Json articles;     // array
    int articlesPageSize = 8;
    Json version;      // {"EditionNum", "UrlStr"}
    std::map<std::string, Picture> pictures;  // by file name: "ad-701.jpg"
    std::map<std::string, std::string> documents;
    std::vector<MapFile> mapFiles;
    std::vector<NearbyPoint> icOutlets, hireCycles, places;
    // The server's local time: UTC plus this many seconds (from the data's
    // "UtcOffsetHours"; the program takes its machine's zone instead).
    int utcOffsetSeconds = 8 * 3600;
    int dwellSeconds = 20;  // how long a bus stands at a station
    int newsPageSize = 10;
    int lostGoodsPageSize = 10;
    int feedbackPageSize = 10;

    // Reads and checks every file of the folder; throws DataError.
    static CityData load(const std::string& folder);

    const Stop* stop(std::string_view id) const;
    std::size_t stopIndex(const Stop& stop) const { return std::size_t(&stop - stops.data()); }
    const Line* line(std::string_view routeId) const;
    // Lines in data order with the directions that call at the stop.
    struct Call {
        std::size_t line;  // index into lines
        std::size_t direction;
        std::size_t position;  // index of the stop in the direction
    };
    std::vector<Call> callsAt(std::size_t stop) const;

private:
    void index();
    std::unordered_map<std::string, std::size_t> stopById_;
    std::unordered_map<std::string, std::size_t> lineById_;
    std::vector<std::vector<Call>> calls_;
};

}  // namespace demo
