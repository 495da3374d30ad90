#pragma once

// The transfer-plan service's XML reply and the plans it holds.
//
// A reply reads into four parallel lists, entry k of each belonging to plan
// k: item records (texts by field name: "line", "station", "distance",
// "detail", ...), walk lists, line lists and point lists; the attributes of
// the "bus" element are shared by all plans. A plan's bus leg j is the j-th
// ":"-part of the item's "line", the j-th ":"-group of its "station", line
// record j and point record j; walk record j leads to the boarding station
// of leg j, or to the destination past the last leg.
//
// Replies come from outside: every reader here is total. A missing list,
// group, part, token or field reads as empty, never past an end.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

namespace net {
class XmlDocument;
}

namespace plans {

struct PlanLists {
    foundation::Value BusDict = foundation::Value::dictionary();
    foundation::Value::Array itemDict;
    foundation::Value::Array walkArray;
    foundation::Value::Array lineArray;
    foundation::Value::Array linePointArray;

    void clear();
};

// Appends the plans of doc to lists (doc may be null: a reply that is not
// XML). Returns whether the reply has any "linedetails" element: without one
// the page tells the rider "暂无线路信息".
//
// The item records and walk lists are read once, and only when the reply has
// at least one "bus" element, however many it has: read once per "bus"
// element they would no longer line up with the line and point lists.
bool readPlanReply(const net::XmlDocument* doc, PlanLists& lists);

// A reply's plans as the plan list makes them where the reply is read, and
// as the plan list, the plan detail and the plan map share them: made once,
// never copied, and let go of on a reply reader (freeing a reply of
// thousands of plans is work in proportion to it).
struct PlanReply {
    std::shared_ptr<const PlanLists> lists = std::make_shared<const PlanLists>();
    // Whether the reply had a "linedetails" element (see readPlanReply).
    bool hasLines = false;
};
// Reads doc (null: a reply that is not XML) into a new PlanReply.
PlanReply makePlanReply(const net::XmlDocument* doc);
// Lets go of lists on a reply reader (the last holder frees it there), and
// leaves it pointing at no plans.
void letGo(std::shared_ptr<const PlanLists>& lists);

// Entry k of a list, or nil past its end.
const foundation::Value& entry(const foundation::Value::Array& list, std::size_t k);

// Splits at every occurrence of sep; an empty text gives one empty part.
std::vector<std::string> split(std::string_view text, std::string_view sep);
// The text before the first "(" (the whole text when it has none).
std::string legName(std::string_view part);

// The item's "line" trimmed of white space and line breaks and split at ":"
// into one part per bus leg. cutAtTwoBlanks keeps only the text before the
// first two blanks ("  "), where the service adds the plan's time.
std::vector<std::string> lineParts(const foundation::Value& item, bool cutAtTwoBlanks);
// The leg names of lineParts joined by "→".
std::string legsText(const foundation::Value& item, bool cutAtTwoBlanks);

// The item's "station" split at ":", one group per bus leg.
std::vector<std::string> stationGroups(const foundation::Value& item);
// A group's station tokens: trimmed of white space and line breaks, then of
// "(", ")" and '"' at both ends, split at "\",\"".
std::vector<std::string> stationTokens(std::string_view group);
// Stations ridden on all legs: per group, the separators "\",\"" it holds.
int stationCount(const foundation::Value& item);
// Metres walked: the sum of each walk record's "distance" as a whole number,
// held at the ends of the range.
long long walkMetres(const foundation::Value& walks);
// The item's "distance" trimmed of white space and line breaks.
std::string distanceText(const foundation::Value& item);

// One station of a leg: its name and StationID.
struct LegStation {
    std::string name;
    std::string stationID;
};
// The first (boarding) or last (alighting) station of bus leg `leg` of the
// item; nothing when the group, the token or the fields are missing.
std::optional<LegStation> legStation(const foundation::Value& item, std::size_t leg, bool last);

// The "%@" text of the item's "detail": with the start and end names it
// identifies a saved plan. A plan without one is "(null)", on both sides of
// every comparison, so that saving it twice finds the first.
std::string detailText(const foundation::Value& item);

}  // namespace plans
