/*
 * Reads the items of a nearby server search from their JSON. A table gives the keys of kinds 0 to
 * 2, and small readers turn the values under those keys into optional texts and map points. rowsOf
 * turns a whole reply either into one shared item list or into kit place records. A value of the
 * wrong shape reads as nothing or as the default point.
 */
#include "trip/NearbyItem.h"

#include "lines/MapPositions.h"
#include "net/Json.h"

namespace NearbyItem {

namespace {
// Indexed by kind, each row lists its keys in the field order of Keys; stations use their memo key
// as the address as well.
constexpr Keys kKinds[] = {
    {"公交站点", "StationName", "StationMemo", "StationMemo", "StationPostion"},
    {"IC卡充值点", "ICPosName", "ICMemos", "Address", "ICPosition"},
    {"自行车租赁", "HireCycleName", "HireCycleMemo", "Address", "HireCyclePosition"},
};
}  // namespace

const Keys* keysOf(std::int64_t kind) {
    // Checked before indexing, so kind 3 or -1 gives nullptr, and callers then leave their texts
    // as they were.
    if (kind < 0 || kind > 2) return nullptr;
    return &kKinds[kind];
}

std::optional<std::string> textOf(const foundation::Value& item, const char* key) {
    const auto& v = item[key];
    if (v.isText() || v.isNumber()) return v.stringValue();
    return std::nullopt;
}

mapkit::MapPoint positionOf(const foundation::Value& item, const char* key) {
    const auto& position = item[key];
    // A missing or non-object position gives the default point.
    if (!position.isDictionary()) return {};
    return lines::mapPointOf(position["Longitude"], position["Latitude"]);
}

foundation::Value itemsOf(const foundation::Value& reply) { return net::records(reply); }

mapkit::MBPoiRecord placeRecordOf(const foundation::Value& place) {
    mapkit::MBPoiRecord record;
    record.name = textOf(place, "PosName").value_or("");
    record.address = textOf(place, "Memos");
    // intValue reads a text by its leading digits and never throws.
    record.distance = place["Distance"].intValue();
    record.position = positionOf(place, "Position");
    return record;
}

Rows rowsOf(foundation::Value reply, bool asPlaces, std::size_t placeRoom) {
    Rows rows;
    // The reply is moved in, and records keeps only its object entries.
    auto items = net::records(std::move(reply));
    if (!asPlaces) {
        // The items are wrapped once in a shared const block that the list page can hold; places
        // stays empty.
        rows.items = std::make_shared<const foundation::Value>(foundation::Value(std::move(items)));
        return rows;
    }
    // With 300 server places and placeRoom 20 this reserves 320, so that the kit's page can be
    // appended without growing the vector.
    rows.places.reserve(items.size() + placeRoom);
    for (const auto& place : items) rows.places.push_back(placeRecordOf(place));
    return rows;
}

}  // namespace NearbyItem
