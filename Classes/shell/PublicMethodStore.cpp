/*
 * Persists the app's settings, histories, favourites and read marks in
 * foundation::UserDefaults::standard(), each list stored as one array under a fixed key. Every
 * change reads the whole list, edits a local copy and writes it back whole; nothing is cached, so
 * the last write to a key wins. Entries are matched through Match predicates that compare the text
 * form of chosen fields. Histories keep the newest entry first and are capped at 10. Favourites
 * keep the newest first with no cap, except news, which is appended at the end.
 */
#include "shell/PublicMethodStore.h"

#include <cstddef>
#include <functional>

#include "foundation/UserDefaults.h"

using foundation::Value;

namespace PublicMethod {

namespace {

// Applies only to the four histories; the favourite lists pass 0, which means no cap.
constexpr std::size_t kHistoryCap = 10;

// These strings are the stored key names; renaming one orphans data that was already saved under
// the old name.
constexpr char kRouteStationHistory[] = "RouteStationHistory";
constexpr char kStationHistory[] = "StationHistory";
constexpr char kBusHistory[] = "BusHistory";
constexpr char kRoadWayHistory[] = "RoadWayHistory";
constexpr char kFavouriteRouteStation[] = "FavouriteRouteStation";
constexpr char kFavouriteStation[] = "FavouriteStation";
constexpr char kFavouriteRoadWayPlan[] = "FavouriteRoadWayPlan";
constexpr char kFavouriteNews[] = "FavouriteNews";
constexpr char kReadNews[] = "ReadNews";

using Match = std::function<bool(const Value& entry)>;

// The list under key; empty when absent or not an array.
Value readList(const std::string& key) {
    Value stored = getObjectForKey(key);
    // Because a stored value of the wrong type reads as empty, the next save overwrites it with a
    // fresh list.
    return stored.isArray() ? stored : Value::array();
}

// The "%@" form of entry[field] equals text; never for entries that are not dictionaries.
bool fieldIs(const Value& entry, const char* field, const std::string& text) {
    return entry.isDictionary() && entry[field].description() == text;
}

// Returns the position of the first entry the predicate accepts, or -1 when none does; the lists
// always come from readList, so they are arrays.
std::ptrdiff_t firstMatch(const Value& list, const Match& matches) {
    const auto& items = list.arrayItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (matches(items[i])) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Only the first match is removed; later duplicates stay in the list.
void removeFirst(Value& list, const Match& matches) {
    const std::ptrdiff_t index = firstMatch(list, matches);
    if (index >= 0) list.removeAt(static_cast<std::size_t>(index));
}

// Replaces the first entry equal by identity (when the list has one) with
// entry at the front, trims to cap (0: none) and stores the list.
void saveAtFront(const std::string& key, const Match& sameIdentity, Value entry, std::size_t cap) {
    Value list = readList(key);
    // Example: with 10 entries stored and a new entry not yet present, the insert makes 11 and the
    // trim drops the oldest. If the entry was present, it is removed first and the count stays at
    // 10. A null Match skips this dedupe.
    if (sameIdentity) removeFirst(list, sameIdentity);
    list.insert(0, std::move(entry));
    if (cap > 0) {
        while (list.count() > cap) list.removeAt(list.count() - 1);
    }
    setObject(list, key);
}

// The list is written back even when nothing matched, and the stored list is returned so callers
// can redraw from it.
Value deleteFirst(const std::string& key, const Match& matches) {
    Value list = readList(key);
    removeFirst(list, matches);
    setObject(list, key);
    return list;
}

bool contains(const std::string& key, const Match& matches) { return firstMatch(readList(key), matches) >= 0; }

// Route-only entries store StationID "", so they match only a query that also passes "" for the
// station.
Match sameRouteStation(const std::string& routeID, const std::string& segmentID, const std::string& stationID) {
    return [=](const Value& entry) {
        return fieldIs(entry, "RouteID", routeID) && fieldIs(entry, "SegmentID", segmentID) &&
               fieldIs(entry, "StationID", stationID);
    };
}

Match sameField(const char* field, const std::string& text) {
    return [=](const Value& entry) { return fieldIs(entry, field, text); };
}

// A news record's ID as text: "" when it has none (missing, null or empty).
std::string newsID(const Value& item) {
    const Value& id = item["ID"];
    return id.isNil() || id.isNull() ? std::string() : id.description();
}

// The same news: the same ID; a record without an ID is only ever itself, so
// that two such records never take each other's place.
Match sameNews(const Value& newsItem) {
    const std::string id = newsID(newsItem);
    return [id, newsItem](const Value& entry) {
        if (!entry.isDictionary()) return false;
        if (!id.empty()) return newsID(entry) == id;
        // A record without an ID matches only an identical record that also has no ID.
        return newsID(entry).empty() && entry == newsItem;
    };
}

Match samePlan(const std::string& name, const std::string& detail) {
    return [=](const Value& entry) { return fieldIs(entry, "name", name) && fieldIs(entry, "detail", detail); };
}

// Matches the route-level entry for routeID whatever its SegmentID, so either direction counts;
// delete removes only the first match.
Match wholeLine(const std::string& routeID) {
    return [=](const Value& entry) { return fieldIs(entry, "RouteID", routeID) && fieldIs(entry, "StationID", ""); };
}

Value routeEntry(const std::string& name, const std::string& routeID, const std::string& routeName,
                 const std::string& segmentID, const std::string& segmentName, const std::string& stationID,
                 const std::string& stationName) {
    // The seven keys here are the fields that sameRouteStation, sameField and wholeLine read back.
    return Value::dictionary({{"name", name},
                              {"RouteID", routeID},
                              {"RouteName", routeName},
                              {"SegmentID", segmentID},
                              {"SegmentName", segmentName},
                              {"StationID", stationID},
                              {"StationName", stationName}});
}

}  // namespace

// ---- Store wrapper

void setObject(Value value, const std::string& key) {
    foundation::UserDefaults::standard()->setObject(std::move(value), key);
}

Value getObjectForKey(const std::string& key) { return foundation::UserDefaults::standard()->objectForKey(key); }

// storedStamp and storedValueReader hand the store's per-key stamp to callers; the reader captures
// the store and the key once and passes its stamp argument straight through to objectForKey on
// every call.
std::uint64_t storedStamp(const std::string& key) { return foundation::UserDefaults::standard()->stampOf(key); }

std::function<Value(std::uint64_t&)> storedValueReader(const std::string& key) {
    return [store = foundation::UserDefaults::standard(), key](std::uint64_t& stamp) {
        return store->objectForKey(key, stamp);
    };
}

void removeObjectForKey(const std::string& key) { foundation::UserDefaults::standard()->removeObject(key); }

// ---- Settings

Value getSetData(const std::string& key) {
    // A stored value wins whatever its type; the defaults apply only when nothing is stored and
    // are never written back. Any other unknown key gives a nil Value.
    Value stored = getObjectForKey(key);
    if (!stored.isNil()) return stored;
    if (key == "RefreshInterval") return Value(30);
    if (key == "set_faiwei") return Value(1000);
    return Value();
}

void setSetData(const std::string& key, const Value& data) { setObject(data, key); }

void setHideNewsBar(bool flag) { setObject(Value(flag), "IsHideNewsBar"); }

bool getHideNewsBar() { return getObjectForKey("IsHideNewsBar").boolValue(); }

// ---- "RouteStationHistory"

void saveRouteStationHistory(const std::string& routeID, const std::string& routeName, const std::string& segmentID,
                             const std::string& segmentName, const std::string& stationID,
                             const std::string& stationName) {
    // History entries get an empty name; the favourite variant below adds a direction text.
    saveAtFront(kRouteStationHistory, sameRouteStation(routeID, segmentID, stationID),
                routeEntry("", routeID, routeName, segmentID, segmentName, stationID, stationName), kHistoryCap);
}

void saveRouteHistory(const std::string& routeID, const std::string& routeName, const std::string& segmentID,
                      const std::string& segmentName) {
    // A route is saved as a route-and-station entry with empty station fields, so it is
    // deduplicated by route and segment only.
    saveRouteStationHistory(routeID, routeName, segmentID, segmentName, "", "");
}

Value getRouteStationHistory() { return readList(kRouteStationHistory); }

Value deleteRouteHistory(const std::string& routeID) {
    // This matches any entry with that RouteID, station entries included, and removes only the
    // first one found.
    return deleteFirst(kRouteStationHistory, sameField("RouteID", routeID));
}

// ---- "StationHistory"

void saveStationHistory(const std::string& stationID, const std::string& stationName, const std::string& name) {
    saveAtFront(kStationHistory, sameField("StationID", stationID),
                Value::dictionary({{"name", name}, {"StationID", stationID}, {"StationName", stationName}}),
                kHistoryCap);
}

Value getStationHistory() { return readList(kStationHistory); }

Value deleteStationHistory(const std::string& stationID) {
    return deleteFirst(kStationHistory, sameField("StationID", stationID));
}

// ---- "BusHistory"

void saveBusHistory(const std::string& busName) {
    // The bus name is both the stored content and the key it is deduplicated by.
    saveAtFront(kBusHistory, sameField("idString", busName), Value::dictionary({{"idString", busName}}), kHistoryCap);
}

Value getBusHistory() { return readList(kBusHistory); }

// ---- "RoadWayHistory"

void saveRoadWayHistory(const Value& startPoint, const Value& overPoint, const std::string& name) {
    Value entry = Value::dictionary({{"name", name}});
    entry.set("startPoint", startPoint);
    // The parameter overPoint is stored under "stopPoint".
    entry.set("stopPoint", overPoint);
    // No identity match is used, so repeating the same trip stacks copies up to the cap.
    saveAtFront(kRoadWayHistory, nullptr, std::move(entry), kHistoryCap);
}

Value getRoadWayHistory() { return readList(kRoadWayHistory); }

Value deleteRoadWayHistory(long index) {
    Value list = readList(kRoadWayHistory);
    if (index >= 0) list.removeAt(static_cast<std::size_t>(index));  // out of range: no change
    // The list is written back even when the index was negative or removed nothing.
    setObject(list, kRoadWayHistory);
    return list;
}

// ---- "FavouriteRouteStation"

void saveFavouriteRouteStation(const std::string& routeID, const std::string& routeName,
                               const std::string& segmentID, const std::string& segmentName,
                               const std::string& stationID, const std::string& stationName) {
    saveAtFront(kFavouriteRouteStation, sameRouteStation(routeID, segmentID, stationID),
                routeEntry("开往" + segmentName, routeID, routeName, segmentID, segmentName, stationID, stationName),
                0);
}

void saveFavouriteRoute(const std::string& routeID, const std::string& routeName, const std::string& segmentID,
                        const std::string& segmentName) {
    saveFavouriteRouteStation(routeID, routeName, segmentID, segmentName, "", "");
}

Value getFavouriteRouteStation() { return readList(kFavouriteRouteStation); }

Value deleteFavouriteRouteStation(const std::string& routeID, const std::string& segmentID,
                                  const std::string& stationID) {
    return deleteFirst(kFavouriteRouteStation, sameRouteStation(routeID, segmentID, stationID));
}

Value deleteFavouriteRoute(const std::string& routeID) { return deleteFirst(kFavouriteRouteStation, wholeLine(routeID)); }

bool isFavouriteRouteStation(const std::string& routeID, const std::string& segmentID, const std::string& stationID) {
    return contains(kFavouriteRouteStation, sameRouteStation(routeID, segmentID, stationID));
}

bool isFavouriteRoute(const std::string& routeID) { return contains(kFavouriteRouteStation, wholeLine(routeID)); }

// ---- "FavouriteStation"

void saveFavouriteStation(const std::string& name, const Value& dictStation) {
    Value entry = dictStation;  // a record that is not a dictionary becomes {name}
    entry.set("name", name);
    // The given name replaces any "name" already in the record; identity is taken from the
    // record's StationID.
    saveAtFront(kFavouriteStation, sameField("StationID", dictStation["StationID"].description()), std::move(entry), 0);
}

Value getFavouriteStation() { return readList(kFavouriteStation); }

Value deleteFavouriteStation(const std::string& stationID) {
    return deleteFirst(kFavouriteStation, sameField("StationID", stationID));
}

bool isFavouriteStation(const std::string& stationID) {
    return contains(kFavouriteStation, sameField("StationID", stationID));
}

// ---- "FavouriteRoadWayPlan"

void saveFavouriteRoadWayPlan(const std::string& name, const Value& dicPlan) {
    Value entry = dicPlan;
    entry.set("name", name);
    // Identity is name plus detail, so saving the same plan under a new name keeps both copies.
    saveAtFront(kFavouriteRoadWayPlan, samePlan(name, dicPlan["detail"].description()), std::move(entry), 0);
}

Value getFavouriteRoadWayPlan() { return readList(kFavouriteRoadWayPlan); }

Value deleteFavouriteRoadWayPlan(const std::string& name, const std::string& detail) {
    return deleteFirst(kFavouriteRoadWayPlan, samePlan(name, detail));
}

bool isFavouriteRoadWayPlan(const std::string& name, const std::string& detail) {
    return contains(kFavouriteRoadWayPlan, samePlan(name, detail));
}

// ---- "FavouriteNews"

void saveNews(const Value& newsItem) {
    if (!newsItem.isDictionary()) return;  // nothing to keep
    Value list = readList(kFavouriteNews);
    removeFirst(list, sameNews(newsItem));
    // Unlike the other lists, news goes to the end, and saving an item again moves it there.
    list.append(newsItem);
    setObject(list, kFavouriteNews);
}

Value getFavouriteNews() { return readList(kFavouriteNews); }

Value deleteFavouriteNews(const std::string& newsID) {
    // With an empty ID the list is returned unchanged and nothing is written; records without an
    // ID are removed through deleteFavouriteNewsItem.
    if (newsID.empty()) return readList(kFavouriteNews);
    return deleteFirst(kFavouriteNews, sameField("ID", newsID));
}

Value deleteFavouriteNewsItem(const Value& newsItem) { return deleteFirst(kFavouriteNews, sameNews(newsItem)); }

bool isFavouriteNews(const std::string& newsID) {
    // An empty ID always reads as not a favourite; isFavouriteNewsItem handles records without an
    // ID.
    return !newsID.empty() && contains(kFavouriteNews, sameField("ID", newsID));
}

bool isFavouriteNewsItem(const Value& newsItem) { return contains(kFavouriteNews, sameNews(newsItem)); }

// ---- "ReadNews"

void setNewsRead(const std::string& newsID) {
    // Items without an ID would all share one mark.
    if (newsID.empty()) return;
    Value marks = getObjectForKey(kReadNews);
    if (!marks.isDictionary()) marks = Value::dictionary();
    // Marks map a news ID to "1" in one dictionary, which is rebuilt empty when the stored value
    // is not a dictionary.
    marks.set(newsID, "1");
    setObject(marks, kReadNews);
}

bool getNewsRead(const std::string& newsID) {
    if (newsID.empty()) return false;
    const Value marks = getObjectForKey(kReadNews);
    // A missing mark, or any stored value other than "1", reads as unread.
    return marks.isDictionary() && marks[newsID].description() == "1";
}

}  // namespace PublicMethod
