/*
 * Reads the transfer-plan XML into parallel value lists and cuts a plan's item texts into legs,
 * stations and distances. readPlanReply fills a PlanLists, makePlanReply wraps it in a shared
 * const block, and letGo hands that block to the reply reader. The text helpers build on split,
 * which always returns at least one part, so taking the front or back of its result stays in
 * range.
 */
#include "trip/PlanReply.h"

#include <limits>
#include <utility>

#include "foundation/TextUtil.h"
#include "net/ReplyReader.h"
#include "net/Xml.h"

using foundation::Value;

namespace plans {

namespace {

// A record of each element child of a walk list: its attributes, then its
// own name mapped to its text (so the text wins over an attribute of that name).
Value walkRecord(const net::XmlElement& child) {
    Value record = Value::dictionary();
    // For <walk distance="120">x</walk> the record is {distance: "120", walk: "x"}.
    for (const auto& [name, value] : child.attributes()) record.set(name, value);
    record.set(child.name(), child.textContent());
    return record;
}

// A line or point record: the child's name mapped to its text, then its
// attributes (an attribute wins over the text).
Value courseRecord(const net::XmlElement& child) {
    Value record = Value::dictionary();
    record.set(child.name(), child.textContent());
    for (const auto& [name, value] : child.attributes()) record.set(name, value);
    return record;
}

template <class MakeRecord>
Value recordList(const net::XmlElement& element, MakeRecord make) {
    Value list = Value::array();
    // One record for each element child, in document order.
    for (const auto& child : element.children()) list.append(make(child));
    return list;
}

std::string trimEnds(std::string_view text, std::string_view chars) {
    const auto first = text.find_first_not_of(chars);
    // A text that is empty, or made only of chars, trims to an empty string.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(chars);
    // Here last is at least first: "(ab)" trimmed of "()" gives first 1 and last 2, which is "ab".
    return std::string(text.substr(first, last - first + 1));
}

std::size_t occurrences(std::string_view text, std::string_view sep) {
    std::size_t n = 0;
    // Each search resumes after the previous match, so matches never overlap: ",," occurs once in
    // "a,,,b".
    for (auto at = text.find(sep); at != std::string_view::npos; at = text.find(sep, at + sep.size())) ++n;
    return n;
}

}  // namespace

void PlanLists::clear() {
    BusDict = Value::dictionary();
    itemDict.clear();
    walkArray.clear();
    lineArray.clear();
    linePointArray.clear();
}

bool readPlanReply(const net::XmlDocument* doc, PlanLists& lists) {
    if (!doc) return false;
    const auto buses = doc->select("//bus");
    for (const auto& bus : buses) {
        // The attributes of every bus element merge into one dictionary, and a later bus
        // overwrites an attribute of the same name.
        for (const auto& [name, value] : bus.attributes()) lists.BusDict.set(name, value);
    }
    if (!buses.empty()) {
        for (const auto& item : doc->select("//item")) {
            Value record = Value::dictionary();
            // Children keyed by name: when a name repeats, the last child's text is the one kept.
            for (const auto& child : item.children()) record.set(child.name(), child.textContent());
            lists.itemDict.push_back(std::move(record));
        }
        for (const auto& walks : doc->select("//walkroutes")) lists.walkArray.push_back(recordList(walks, walkRecord));
    }
    const auto lines = doc->select("//linedetails");
    // Each linedetails element becomes one plan's line list, in document order.
    for (const auto& line : lines) lists.lineArray.push_back(recordList(line, courseRecord));
    for (const auto& points : doc->select("//routelatlons"))
        lists.linePointArray.push_back(recordList(points, courseRecord));
    // The result depends only on linedetails, so a reply with bus items but no linedetails still
    // fills the item lists yet returns false.
    return !lines.empty();
}

PlanReply makePlanReply(const net::XmlDocument* doc) {
    // Filled through a non-const pointer, then held as const by the reply.
    auto lists = std::make_shared<PlanLists>();
    PlanReply reply;
    reply.hasLines = readPlanReply(doc, *lists);
    reply.lists = std::move(lists);
    return reply;
}

void letGo(std::shared_ptr<const PlanLists>& lists) {
    // The old block goes to the reader, and lists is left at a fresh empty PlanLists, never null.
    net::ReplyReader::shared().letGo(std::exchange(lists, std::make_shared<const PlanLists>()));
}

const Value& entry(const Value::Array& list, std::size_t k) {
    // nil is static, so the returned reference stays valid after the call.
    static const Value nil;
    return k < list.size() ? list[k] : nil;
}

std::vector<std::string> split(std::string_view text, std::string_view sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (auto at = text.find(sep); at != std::string_view::npos; at = text.find(sep, from)) {
        parts.emplace_back(text.substr(from, at - from));
        from = at + sep.size();
    }
    // The tail after the last separator is always added: "a:b:" split at ":" gives "a", "b" and
    // "".
    parts.emplace_back(text.substr(from));
    return parts;
}

// When there is no "(", npos makes substr take the whole part.
std::string legName(std::string_view part) { return std::string(part.substr(0, part.find('('))); }

std::vector<std::string> lineParts(const Value& item, bool cutAtTwoBlanks) {
    std::string line = foundation::trimWhitespaceAndNewlines(item["line"].stringValue());
    // When there are no two blanks, find returns npos and the whole line is kept.
    if (cutAtTwoBlanks) line = line.substr(0, line.find("  "));
    return split(line, ":");
}

std::string legsText(const Value& item, bool cutAtTwoBlanks) {
    std::string text;
    bool first = true;
    for (const auto& part : lineParts(item, cutAtTwoBlanks)) {
        // Parts "12(x)" and "34" join as "12→34".
        if (!first) text += "→";
        text += legName(part);
        first = false;
    }
    return text;
}

std::vector<std::string> stationGroups(const Value& item) { return split(item["station"].stringValue(), ":"); }

std::vector<std::string> stationTokens(std::string_view group) {
    // White space is trimmed first, so the quotes and parentheses that it hides are trimmed too.
    const std::string trimmed = trimEnds(foundation::trimWhitespaceAndNewlines(group), "()\"");
    return split(trimmed, "\",\"");
}

int stationCount(const Value& item) {
    std::size_t n = 0;
    // The group ("A","B","C") holds two separators and so counts 2, one fewer than its three
    // tokens.
    for (const auto& group : stationGroups(item)) n += occurrences(group, "\",\"");
    return int(n);
}

long long walkMetres(const Value& walks) {
    // Distances a hostile reply makes absurd are held at the ends of the
    // range, never wrapped round into a small or negative walk.
    long long metres = 0;
    for (const auto& walk : walks.arrayItems()) {
        const long long d = walk["distance"].intValue();
        if (__builtin_add_overflow(metres, d, &metres)) {
            // On overflow the wrapped sum is replaced by the end of the range on the side of d's
            // sign, and later walks keep adding from there.
            metres = d > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
        }
    }
    return metres;
}

std::string distanceText(const Value& item) {
    return foundation::trimWhitespaceAndNewlines(item["distance"].stringValue());
}

std::optional<LegStation> legStation(const Value& item, std::size_t leg, bool last) {
    const auto groups = stationGroups(item);
    if (leg >= groups.size()) return std::nullopt;
    const auto tokens = stationTokens(groups[leg]);
    // tokens is never empty, since split returns at least one part, so front and back are in
    // range.
    const auto fields = split(last ? tokens.back() : tokens.front(), ";");
    // The text "X;1;S9" gives the name X and the StationID S9; fewer than three fields, or an
    // empty name or ID, gives nothing.
    if (fields.size() < 3 || fields[0].empty() || fields[2].empty()) return std::nullopt;
    return LegStation{fields[0], fields[2]};
}

std::string detailText(const Value& item) { return item["detail"].description(); }

}  // namespace plans
