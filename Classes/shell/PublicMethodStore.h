#pragma once

// Everything the app keeps between launches goes through these operations:
// the store wrapper, settings with their defaults, the news-bar switch, and
// the history and favourite lists. Every write is saved at once. The list
// operations read, change and write back a whole list and are meant for the
// main thread; getSetData only reads and may be called from any thread.
//
// Lists are arrays of dictionaries, newest first (favourite news: oldest
// first). Identity fields are compared by their "%@" text form, exactly, so
// that an identifier stored as a number still matches its text; entries that
// are not dictionaries never match. A stored value of the wrong type reads as
// an empty list, and the next save under that key replaces it.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Value.h"

namespace PublicMethod {

// ---- Store wrapper

// Writes value under key and saves; nil removes the key.
void setObject(foundation::Value value, const std::string& key);
// The stored value, or nil.
foundation::Value getObjectForKey(const std::string& key);
// The stamp of the value stored under key: a number that names that value
// alone, so that one who read a value of megabytes tells whether it still is
// the one stored without reading it again (foundation::UserDefaults::stampOf).
std::uint64_t storedStamp(const std::string& key);
// A reading of the value stored under key, with its stamp, to run later on
// any thread: it reads the store open now, even once another has opened.
std::function<foundation::Value(std::uint64_t& stamp)> storedValueReader(const std::string& key);
// Removes key (when present) and saves.
void removeObjectForKey(const std::string& key);

// ---- Settings

// The stored value; when absent the number 30 for "RefreshInterval", 1000 for
// "set_faiwei", nil for any other key.
foundation::Value getSetData(const std::string& key);
void setSetData(const std::string& key, const foundation::Value& data);

// The boolean under "IsHideNewsBar"; NO when absent.
void setHideNewsBar(bool flag);
bool getHideNewsBar();

// ---- "RouteStationHistory": identity RouteID + SegmentID + StationID, newest first, at most 10.

void saveRouteStationHistory(const std::string& routeID, const std::string& routeName, const std::string& segmentID,
                             const std::string& segmentName, const std::string& stationID,
                             const std::string& stationName);
// A whole-line entry: empty StationID and StationName.
void saveRouteHistory(const std::string& routeID, const std::string& routeName, const std::string& segmentID,
                      const std::string& segmentName);
foundation::Value getRouteStationHistory();
// Removes the first entry with that RouteID, whatever its direction and station.
foundation::Value deleteRouteHistory(const std::string& routeID);

// ---- "StationHistory": identity StationID, newest first, at most 10.

void saveStationHistory(const std::string& stationID, const std::string& stationName, const std::string& name);
foundation::Value getStationHistory();
foundation::Value deleteStationHistory(const std::string& stationID);

// ---- "BusHistory": entries {idString}, identity idString, newest first, at most 10.

void saveBusHistory(const std::string& busName);
foundation::Value getBusHistory();

// ---- "RoadWayHistory": entries {name, startPoint, stopPoint}; no identity
// (every save adds an entry), newest first, at most 10.

void saveRoadWayHistory(const foundation::Value& startPoint, const foundation::Value& overPoint,
                        const std::string& name);
foundation::Value getRoadWayHistory();
// Removes the entry at index; an index outside the list changes nothing.
foundation::Value deleteRoadWayHistory(long index);

// ---- "FavouriteRouteStation": name is "开往" + segmentName; identity
// RouteID + SegmentID + StationID, newest first, no cap.

void saveFavouriteRouteStation(const std::string& routeID, const std::string& routeName,
                               const std::string& segmentID, const std::string& segmentName,
                               const std::string& stationID, const std::string& stationName);
// A whole-line favourite: empty StationID and StationName.
void saveFavouriteRoute(const std::string& routeID, const std::string& routeName, const std::string& segmentID,
                        const std::string& segmentName);
foundation::Value getFavouriteRouteStation();
foundation::Value deleteFavouriteRouteStation(const std::string& routeID, const std::string& segmentID,
                                              const std::string& stationID);
// Removes the first whole-line favourite (empty StationID) of the line.
foundation::Value deleteFavouriteRoute(const std::string& routeID);
bool isFavouriteRouteStation(const std::string& routeID, const std::string& segmentID, const std::string& stationID);
// YES when the line is a whole-line favourite in either direction.
bool isFavouriteRoute(const std::string& routeID);

// ---- "FavouriteStation": a copy of the station record plus name; identity
// StationID, newest first, no cap.

void saveFavouriteStation(const std::string& name, const foundation::Value& dictStation);
foundation::Value getFavouriteStation();
foundation::Value deleteFavouriteStation(const std::string& stationID);
bool isFavouriteStation(const std::string& stationID);

// ---- "FavouriteRoadWayPlan": a copy of the plan record plus name; identity
// name + detail, newest first, no cap.

void saveFavouriteRoadWayPlan(const std::string& name, const foundation::Value& dicPlan);
foundation::Value getFavouriteRoadWayPlan();
foundation::Value deleteFavouriteRoadWayPlan(const std::string& name, const std::string& detail);
bool isFavouriteRoadWayPlan(const std::string& name, const std::string& detail);

// ---- "FavouriteNews": the news record unchanged; identity ID (a record
// without an ID is identified by the whole record); a save appends (oldest
// first), no cap. By ID text, "" finds nothing.

void saveNews(const foundation::Value& newsItem);
foundation::Value getFavouriteNews();
foundation::Value deleteFavouriteNews(const std::string& newsID);
foundation::Value deleteFavouriteNewsItem(const foundation::Value& newsItem);
bool isFavouriteNews(const std::string& newsID);
bool isFavouriteNewsItem(const foundation::Value& newsItem);

// ---- "ReadNews": a dictionary mapping news IDs to "1"; marks are never
// removed. An item without an ID ("") is never marked read.

void setNewsRead(const std::string& newsID);
bool getNewsRead(const std::string& newsID);

}  // namespace PublicMethod
