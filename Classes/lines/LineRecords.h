#pragma once

// The replies of the line and station operations as the pages read them.
// Records stay plain Values read by key; these helpers hold the reading
// rules that every page shares, so that no page reads a field its own way:
// - an empty or unparsable body is an empty reply (nil);
// - identifiers are texts: a number becomes its decimal digits, and texts
//   are compared exactly;
// - counts and positions are read by the integer-value rule (leading digits
//   of a text, 0 for anything that does not start with one or is absent);
// - of the line reply and the one-line forecast reply only element 0 counts;
// - a station's position in its direction's StationList is its only link to
//   the live counts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

namespace lines {

using foundation::Value;

// The parsed body, or nil when it is empty or not one JSON value.
Value parseReply(std::string_view body);

// The "%@" text of an identifier or a shown field that may come as a text or a
// number; "" when it is absent, JSON null or not a plain value.
std::string idText(const Value& v);

// The integer-value rule.
std::int64_t intOf(const Value& v);

// ---- "Require_RouteStatData" (RouteStationData)

// Element 0 of the reply when it is a non-empty array whose first element is
// a record; nil otherwise (the server does not know the line). The record is
// moved out of the reply, not copied.
Value routeStationData(Value reply);
// The line's directions, moved out of its record: SegmentList entries 0 and
// 1 (a loop line has one); further entries are ignored.
std::vector<Value> takeSegments(Value& line);
// The stations of a direction in travel order (empty when absent).
const Value::Array& stationList(const Value& segment);
// The position of the first station whose StationID equals stationID, or -1.
int stationPosition(const Value& segment, const std::string& stationID);
// Whether one of the line's directions has a station: a line that can be shown.
bool showsStations(const Value& line);

// ---- "Query_ByRouteID" (live counts of one direction)

// IsEnd is the text "1" (the number 1 does not count).
bool isEndOfService(const Value& reply);
// The StationRealTimeInfo entries; empty when absent or not a list.
const Value::Array& realTimeList(const Value& reply);

// One count mark of a station header: an icon at (x, 5) and its label at (x, 20).
struct CountMark {
    double x = 0;
    std::string image;
    std::string label;
    bool operator==(const CountMark&) const = default;
};
// The marks that the entries of realTime show on the station at position
// section, in drawing order: a station header has two places for marks, and
// a later entry's mark covers the one in its place, so at most two show.
std::vector<CountMark> countMarks(const Value::Array& realTime, int section);
// The marks of one live-count entry drawn over those a station shows: each
// takes the place of the mark in its place.
void drawCountMarks(const Value& entry, std::vector<CountMark>& shown);
// Of the live-count entries of a direction of `stations` stations, those
// whose marks show, in list order: an entry for a position where no station
// stands draws nothing, and of the entries of one station only those whose
// marks stay uppermost in the header's two places (at most two a station).
Value::Array shownCounts(Value::Array entries, std::size_t stations);

// ---- "Query_ByStationID" for one line (StationRouteInfo, ArrivalForecast)

// RealtimeInfoList of element 0; empty when the reply is not a non-empty
// array or its first element has no list.
Value::Array forecasts(const Value& reply);
// The station panel's height: 220 for exactly two forecasts, else 140.
double panelHeight(std::size_t forecastCount);

}  // namespace lines
