/*
 * Implements the shared reading rules for line and station replies. It parses bodies, reads
 * identifiers and integers, and takes records out of the line reply. entryMarks turns one
 * live-count entry into icons at x 250 and x 220. drawCountMarks layers marks so that a later one
 * replaces the mark in its place, and countMarks does this for every entry of one station.
 * shownCounts keeps the entries whose marks would still be visible after that layering.
 */
#include "lines/LineRecords.h"

#include <limits>

#include "foundation/Format.h"
#include "net/Json.h"

namespace lines {

Value parseReply(std::string_view body) {
    auto parsed = net::parseJson(body);
    return parsed ? std::move(*parsed) : Value();
}

std::string idText(const Value& v) {
    switch (v.type()) {
    case Value::Type::Text:
    case Value::Type::Integer:
    case Value::Type::Real:
    // Plain values use their description, so the integer 105 gives "105"; null, arrays and
    // dictionaries give "".
    case Value::Type::Bool: return v.description();
    default: return {};
    }
}

std::int64_t intOf(const Value& v) { return v.intValue(); }

Value routeStationData(Value reply) {
    // Checked before indexing, so an empty or non-array reply never reads element 0.
    if (!reply.isArray() || reply.empty() || !reply[0].isDictionary()) return {};
    return std::move(reply.mutableArray()[0]);
}

std::vector<Value> takeSegments(Value& line) {
    std::vector<Value> result;
    if (!line.isDictionary() || !line["SegmentList"].isArray()) return result;
    for (auto& s : line.mutableDictionary()["SegmentList"].mutableArray()) {
        // With three segments, only entries 0 and 1 are taken.
        if (result.size() == 2) break;
        result.push_back(std::move(s));
    }
    return result;
}

const Value::Array& stationList(const Value& segment) { return segment["StationList"].arrayItems(); }

int stationPosition(const Value& segment, const std::string& stationID) {
    const auto& stations = stationList(segment);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        // Compared through idText, so a numeric StationID 105 matches "105".
        if (idText(stations[i]["StationID"]) == stationID) return int(i);
    }
    return -1;
}

bool showsStations(const Value& line) {
    for (const auto& s : line["SegmentList"].arrayItems()) {
        if (!stationList(s).empty()) return true;
    }
    return false;
}

bool isEndOfService(const Value& reply) {
    const Value& end = reply["IsEnd"];
    return end.isText() && end.stringValue() == "1";
}

const Value::Array& realTimeList(const Value& reply) { return reply["RStaRealTInfoList"].arrayItems(); }

namespace {

// The marks of one entry in drawing order: the primary place (x 250) first.
std::vector<CountMark> entryMarks(const Value& e) {
    std::vector<CountMark> marks;
    // Read by the integer rule, so "0", a missing key or non-numeric text all count as none.
    const bool left = intOf(e["ExpArriveBusStaNum"]) != 0;
    const bool at = intOf(e["StopBusStaNum"]) != 0;
    const std::string busType = idText(e["BusType"]);
    auto image = [&](bool leftKind) -> std::string {
        // BusType 1 or 2 gives both marks the same last-bus icon, whatever their kind.
        if (busType == "1") return "last_bus_greed_1.png";
        if (busType == "2") return "last_bus_red_1.png";
        return leftKind ? "bus_greed.png" : "bus_red.png";
    };
    const CountMark leftMark{250, image(true), idText(e["ExpArriveBusStaNum"]) + "辆离站"};
    const CountMark atMark{250, image(false), idText(e["StopBusStaNum"]) + "辆到站"};
    if (left && !at) {
        marks.push_back(leftMark);
    } else if (!left && at) {
        marks.push_back(atMark);
    } else {
        // Both, or neither (the zeros are shown as sent): left first, at beside it.
        marks.push_back(leftMark);
        // Left 2 and at 1 give "2辆离站" at 250 and "1辆到站" at 220; with neither, the two zero labels
        // show.
        marks.push_back({220, atMark.image, atMark.label});
    }
    return marks;
}

// Whether an entry draws a mark in the second place (x 220): with buses
// both left and at the station, or with neither.
bool marksSecondPlace(const Value& e) {
    // True when both counts are non-zero or both are zero.
    return (intOf(e["ExpArriveBusStaNum"]) != 0) == (intOf(e["StopBusStaNum"]) != 0);
}

}  // namespace

void drawCountMarks(const Value& e, std::vector<CountMark>& shown) {
    for (auto& mark : entryMarks(e)) {
        // A mark in the same place is removed and the new one appended: [250 A, 220 B] drawn over
        // by 250 C becomes [220 B, 250 C].
        std::erase_if(shown, [&](const CountMark& under) { return under.x == mark.x; });
        shown.push_back(std::move(mark));
    }
}

std::vector<CountMark> countMarks(const Value::Array& realTime, int section) {
    std::vector<CountMark> marks;
    for (const auto& e : realTime) {
        if (intOf(e["RStanum"]) == section) drawCountMarks(e, marks);
    }
    return marks;
}

Value::Array shownCounts(Value::Array entries, std::size_t stations) {
    // The last entry of each station covers the first place; the last one
    // with a mark in the second place keeps that place.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::pair<std::size_t, std::size_t>> uppermost(stations, {kNone, kNone});
    std::vector<std::size_t> positions(entries.size(), kNone);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::int64_t station = intOf(entries[i]["RStanum"]);
        // Entries whose position is negative or at least stations are skipped and never shown.
        if (station < 0 || std::uint64_t(station) >= stations) continue;
        positions[i] = std::size_t(station);
        auto& [first, second] = uppermost[std::size_t(station)];
        first = i;
        // For one station with entries 0 (both counts), 1 (left only) and 2 (at only), first = 2
        // and second = 0, so entries 0 and 2 show.
        if (marksSecondPlace(entries[i])) second = i;
    }
    Value::Array shown;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (positions[i] == kNone) continue;
        const auto& [first, second] = uppermost[positions[i]];
        // Entries are moved out in list order, keeping an entry once even when it holds both
        // places.
        if (i == first || i == second) shown.push_back(std::move(entries[i]));
    }
    return shown;
}

Value::Array forecasts(const Value& reply) {
    if (!reply.isArray() || reply.empty()) return {};
    return reply[0]["RealtimeInfoList"].arrayItems();
}

// One or three forecasts give 140.
double panelHeight(std::size_t forecastCount) { return forecastCount == 2 ? 220 : 140; }

}  // namespace lines
