#pragma once

// One result of a nearby server search, a JSON object read by key. Four
// shapes: bus stations, card (IC) top-up outlets, hire-bike points (the
// kinds 0, 1, 2 of the nearby page) and places of the keyword search.
// Positions are objects of "Longitude" and "Latitude" in decimal degrees,
// texts or numbers; an unreadable one reads (0, 0).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "mapkit/MBPoiQuery.h"
#include "mapkit/MapPoint.h"

namespace NearbyItem {

// The keys of one server kind.
struct Keys {
    const char* label;     // the kind as the share text names it
    const char* name;
    const char* memo;      // the list row's second line
    const char* address;   // the marker's subtitle and the share text's address
    const char* position;
};

// Kinds 0, 1 and 2; nothing for any other kind.
const Keys* keysOf(std::int64_t kind);

// What a memo or address shows when the server sent JSON null (or nothing).
inline constexpr const char* kNoMemo = "暂无简介";
inline constexpr const char* kNoInfo = "暂无信息";

// The text under key: a text as sent, a number in its text form; nothing for
// null, a missing key or any other value.
std::optional<std::string> textOf(const foundation::Value& item, const char* key);
// The position object under key as a map point.
mapkit::MapPoint positionOf(const foundation::Value& item, const char* key);

// A reply as a list of items: the objects of a JSON array in their order;
// anything else is an empty list.
foundation::Value itemsOf(const foundation::Value& reply);

// A place of the keyword search ("PosName", "Memos", "Distance", "Position")
// as a kit place record: a null or missing "Memos" gives no address,
// "Distance" reads by its leading digits (0 when it has none).
mapkit::MBPoiRecord placeRecordOf(const foundation::Value& place);

// What the nearby page keeps of a server search's reply, made where the
// reply is read (a reply reader for one over 64 KB): the items of kinds 0 to
// 2, shared with the list that shows them; or the places of the keyword
// search as kit place records, with room after them for a page of the kit's
// own places (placeRoom), which the list shows after the server's.
struct Rows {
    std::shared_ptr<const foundation::Value> items = std::make_shared<const foundation::Value>(foundation::Value::array());
    std::vector<mapkit::MBPoiRecord> places;
};
Rows rowsOf(foundation::Value reply, bool asPlaces, std::size_t placeRoom);

}  // namespace NearbyItem
