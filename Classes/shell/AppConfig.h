#pragma once

// The app's configuration: where its five servers are, which city it serves,
// the keys of the sharing and speech services, and how it names itself.
// Defaults point at the demo server on loopback. load() reads "config.json"
// (a JSON object) from a folder, then the command-line options, which win.
//
// File keys and options (a file key is the option without its dashes):
//   --main-base=URL        main API
//   --plan-base=URL        transfer-plan service
//   --coordinate-base=URL  coordinate conversion
//   --advert-base=URL      advert service
//   --map-base=URL         offline-map file host
//   --city-code=DIGITS     city code (in the file also a JSON integer)
//   --map-center=LON,LAT   the served city's map centre in decimal degrees,
//                          where every new map view starts
//   --map-region=DIGITS    the map kit's region id of the served city, for
//                          its place search (in the file also a JSON integer)
//   --share-key=KEY        sharing service app key, 12 lower-case hex digits
//   --speech-key=KEY       speech service API key
//   --speech-secret=KEY    speech service secret key
//   --article-list-url=URL the paged article list (a form POST)
//   --article-fields=PAIRS its form fields besides the page, "key=value" joined by "&"
//   --article-page-url=URL the page an article row opens
// The file may also set "version", "display-name" and "product-url".
//
// A base must be an absolute http:// or https:// URL; a missing trailing "/"
// is added. An invalid value is logged by its option name only and the value
// before it stays. Keys never reach the log.

#include <string>
#include <utility>
#include <vector>

#include "mapkit/MapPoint.h"

class AppConfig {
public:
    std::string mainBase = "http://127.0.0.1:8765/";
    std::string planBase = "http://127.0.0.1:8765/";
    std::string coordinateBase = "http://127.0.0.1:8765/";
    std::string advertBase = "http://127.0.0.1:8765/o2o/adService/";
    std::string mapBase = "http://127.0.0.1:8765/mapdata/";
    std::string cityCode = "320500";
    std::string mapCenter = "120.5798,31.3002";
    std::string mapRegion = "1";
    std::string shareKey = "000000000000";
    std::string speechKey = "speech-api-key";
    std::string speechSecret = "speech-secret-key";
    // The version the app reports (short version text) and its display name.
    std::string version = "1.0.0";
    std::string displayName = "柯岚公交";
    // The product's web address, handed to sharing.
    std::string productURL = "http://127.0.0.1:8765/app";
    // The paged article list: its address, its form fields and the page its rows open.
    std::string articleListURL = "http://127.0.0.1:8765/BusService/Query_ArticleList/";
    std::string articleFields = "Channel=riding";
    std::string articlePageURL = "http://127.0.0.1:8765/docs/riding.html";
    // articleFields as pairs, in order; a pair without "=" is a key with an empty value.
    std::vector<std::pair<std::string, std::string>> articleFieldPairs() const;

    // mapCenter as a map point, and mapRegion as a number.
    mapkit::MapPoint mapCenterPoint() const;
    int mapRegionId() const;

    // A copy of the configuration in force; safe from any thread.
    static AppConfig current();

    // Starts from the defaults, applies folder/"config.json" when it exists,
    // then every option of args that is one of the above (other arguments
    // are left to their owners), and logs the result with describe().
    static void load(const std::string& folder, const std::vector<std::string>& args);

    // Back to the defaults.
    static void reset();

    // One line for the log; keys show as "(set)".
    std::string describe() const;
};
