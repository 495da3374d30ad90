/*
 * Checks the lines record helpers against hand-written JSON replies. parseReply turns a body into
 * a Value, and the other helpers read routes, segments, live counts, forecasts and identifiers
 * from that Value; each helper gives nil or an empty result for a body it cannot use. Most cases
 * are tables run through one loop, and the body is streamed into each failure message so a failing
 * case names itself. The mark cases set the places and images of a station's live counts. The last
 * test checks that QQList sections share one station array.
 */
#include <gtest/gtest.h>

#include "lines/LineRecords.h"
#include "shell/QQList.h"

using foundation::Value;
using namespace lines;

TEST(LineRecordsTest, RepliesReadByTheSharedRules) {
    // Empty and unparsable bodies are empty replies.
    for (const char* body : {"", "   ", "{", "<html>oops</html>", "[1,", "\xff\xfe"}) {
        EXPECT_TRUE(parseReply(body).isNil()) << body;
        EXPECT_TRUE(routeStationData(parseReply(body)).isNil()) << body;
        EXPECT_TRUE(realTimeList(parseReply(body)).empty()) << body;
        EXPECT_TRUE(forecasts(parseReply(body)).empty()) << body;
    }
    // Identifiers as texts, numbers by their digits; absent and null are no identifier.
    struct IdCase {
        const char* json;
        const char* text;
    };
    // idText keeps a string exactly as written, so "012" keeps its zero. It turns a number into
    // its digits and gives an empty text for null, absence and any other type, such as an array.
    for (const IdCase& c : std::vector<IdCase>{{R"({"v":12})", "12"},
                                               {R"({"v":"12"})", "12"},
                                               {R"({"v":"012"})", "012"},
                                               {R"({"v":null})", ""},
                                               {R"({})", ""},
                                               {R"({"v":[1]})", ""}}) {
        EXPECT_EQ(idText(parseReply(c.json)["v"]), c.text) << c.json;
    }
    // The integer-value rule.
    struct IntCase {
        const char* json;
        std::int64_t value;
    };
    // intOf reads the leading digits after any spaces. For " 2x" reading stops at the x, which
    // gives 2; "x2" gives 0 because no digit comes first; a missing or null value is 0.
    for (const IntCase& c : std::vector<IntCase>{{R"({"v":"03"})", 3},
                                                 {R"({"v":" 2x"})", 2},
                                                 {R"({"v":"x2"})", 0},
                                                 {R"({"v":7})", 7},
                                                 {R"({})", 0},
                                                 {R"({"v":null})", 0}}) {
        EXPECT_EQ(intOf(parseReply(c.json)["v"]), c.value) << c.json;
    }
}

TEST(LineRecordsTest, LineReplyUsesTheFirstElementAndTwoDirections) {
    // routeStationData needs an array whose first element is an object. An empty array, an object
    // reply and an array that starts with a string all give nil.
    EXPECT_TRUE(routeStationData(parseReply("[]")).isNil());
    EXPECT_TRUE(routeStationData(parseReply("{}")).isNil());
    EXPECT_TRUE(routeStationData(parseReply("[\"x\"]")).isNil());
    // Only the first route is read, so the second route, 2路, never shows up.
    Value line = routeStationData(parseReply(
        R"([{"RouteName":"1路","SegmentList":[{"SegmentID":1,"StationList":[{"StationID":"5"},{"StationID":"6"}]},
            {"SegmentID":2},{"SegmentID":3}]},{"RouteName":"2路"}])"));
    EXPECT_EQ(line["RouteName"].stringValue(), "1路");
    // takeSegments keeps two of the three segments, one for each direction. The second segment has
    // no StationList, and stationList reads that as empty.
    const auto segs = takeSegments(line);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(idText(segs[1]["SegmentID"]), "2");
    EXPECT_TRUE(stationList(segs[1]).empty());
    // stationPosition compares StationID as text. "6" is found at index 1, but "06" matches
    // nothing and gives -1.
    EXPECT_EQ(stationPosition(segs[0], "6"), 1);
    EXPECT_EQ(stationPosition(segs[0], "06"), -1);
}

TEST(LineRecordsTest, LiveCountsAndTheirMarks) {
    // Only the string "1" marks the end of service; the number 1, "0", null and absence do not.
    EXPECT_TRUE(isEndOfService(parseReply(R"({"IsEnd":"1"})")));
    for (const char* body : {R"({"IsEnd":"0"})", R"({})", R"({"IsEnd":1})", R"({"IsEnd":null})"}) {
        EXPECT_FALSE(isEndOfService(parseReply(body))) << body;
    }
    struct MarkCase {
        const char* entry;
        std::vector<CountMark> marks;
    };
    // Each case is one entry for station 1. A leaving count (ExpArriveBusStaNum) alone takes x 250
    // with the green image, and a stopped count alone takes x 250 with the red image. When both
    // counts are nonzero, or both are zero, the leaving mark sits at 250 and the stopped mark at
    // 220. BusType 1 or 2 picks a last_bus image, but "3" does not. Labels keep the count text as
    // given, so "03" shows as 03.
    const std::vector<MarkCase> cases = {
        {R"({"RStanum":"1","ExpArriveBusStaNum":"2","StopBusStaNum":"0"})", {{250, "bus_greed.png", "2辆离站"}}},
        {R"({"RStanum":1,"ExpArriveBusStaNum":"0","StopBusStaNum":"1","BusType":2})",
         {{250, "last_bus_red_1.png", "1辆到站"}}},
        {R"({"RStanum":"1","ExpArriveBusStaNum":"1","StopBusStaNum":"1"})",
         {{250, "bus_greed.png", "1辆离站"}, {220, "bus_red.png", "1辆到站"}}},
        {R"({"RStanum":"1","ExpArriveBusStaNum":"0","StopBusStaNum":"0"})",
         {{250, "bus_greed.png", "0辆离站"}, {220, "bus_red.png", "0辆到站"}}},
        {R"({"RStanum":"1","ExpArriveBusStaNum":"03","StopBusStaNum":0,"BusType":1})",
         {{250, "last_bus_greed_1.png", "03辆离站"}}},
        {R"({"RStanum":"1","ExpArriveBusStaNum":"2","StopBusStaNum":"0","BusType":"3"})",
         {{250, "bus_greed.png", "2辆离站"}}},
        // Another station's entry marks nothing here.
        {R"({"RStanum":"2","ExpArriveBusStaNum":"2","StopBusStaNum":"0"})", {}},
    };
    for (const auto& c : cases) {
        // Each entry is wrapped in a one-element list and read for station 1; a numeric RStanum
        // matches just as a text one does.
        const Value::Array list{parseReply(c.entry)};
        EXPECT_EQ(countMarks(list, 1), c.marks) << c.entry;
    }
    // Absent RStanum is position 0. Of two entries of one station the later
    // covers the earlier's mark in its place; the other place keeps its mark.
    const Value reply = parseReply(R"({"RStaRealTInfoList":[{"ExpArriveBusStaNum":"1","StopBusStaNum":"3"},
        {"RStanum":"0","ExpArriveBusStaNum":"0","StopBusStaNum":"2"}]})");
    // Worked trace. The first entry (counts 1 and 3) gives 250 green 1辆离站 and 220 red 3辆到站. The
    // second entry (counts 0 and 2) gives 250 red 2辆到站; this replaces the first entry's 250 mark
    // and comes after the kept 220 mark.
    const auto marks = countMarks(realTimeList(reply), 0);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], (CountMark{220, "bus_red.png", "3辆到站"}));
    EXPECT_EQ(marks[1], (CountMark{250, "bus_red.png", "2辆到站"}));
    // An absent RStanum counts as 0, not -1, so position -1 has no marks.
    EXPECT_TRUE(countMarks(realTimeList(reply), -1).empty());
}

TEST(LineRecordsTest, TheCountsKeptAreThoseThatShowOnTheStations) {
    // Four stations; entry n at the position and with the counts given.
    const Value reply = parseReply(R"({"RStaRealTInfoList":[
        {"RStanum":"0","ExpArriveBusStaNum":"1","StopBusStaNum":"1"},
        {"RStanum":"0","ExpArriveBusStaNum":"2","StopBusStaNum":"0"},
        {"RStanum":"0","ExpArriveBusStaNum":"3","StopBusStaNum":"0"},
        {"RStanum":"1","ExpArriveBusStaNum":"1","StopBusStaNum":"0"},
        {"RStanum":"1","ExpArriveBusStaNum":"0","StopBusStaNum":"0"},
        {"RStanum":"4","ExpArriveBusStaNum":"1","StopBusStaNum":"0"},
        {"RStanum":"-1","ExpArriveBusStaNum":"1","StopBusStaNum":"0"},
        {"RStanum":"3","ExpArriveBusStaNum":"5","StopBusStaNum":"0"}]})");
    const Value::Array all = realTimeList(reply);
    // shownCounts keeps only the entries whose marks still show for stations 0 to 3, in their
    // original order, and drops every entry whose places are all covered by later entries.
    const Value::Array kept = shownCounts(all, 4);
    std::vector<std::string> left;
    // Each kept entry is named as station:leaving count, because entries of one station differ
    // only by their counts.
    for (const auto& e : kept) left.push_back(idText(e["RStanum"]) + ":" + idText(e["ExpArriveBusStaNum"]));
    // Station 0: entry 1 keeps the second place, entry 3 the first; station 1:
    // its last entry has both places; positions 4 and -1 hold no station.
    EXPECT_EQ(left, (std::vector<std::string>{"0:1", "0:3", "1:0", "3:5"}));
    // What shows is the same with the entries kept as with all of them.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(countMarks(kept, s), countMarks(all, s)) << s;

    // 100,000 entries of one station keep at most two; none of a line without stations.
    Value::Array many(100000, parseReply(R"({"RStanum":"2","ExpArriveBusStaNum":"1","StopBusStaNum":"0"})"));
    // Every copy fills only place 250 of station 2, so each copy covers the one before it and a
    // single entry is left.
    EXPECT_EQ(shownCounts(many, 4).size(), 1u);
    // With 0 stations no position is in range, so nothing is kept.
    EXPECT_TRUE(shownCounts(all, 0).empty());
}

TEST(LineRecordsTest, ForecastsOfTheFirstEntryAndThePanelHeight) {
    struct Case {
        const char* body;
        std::size_t count;
        double height;
    };
    const std::vector<Case> cases = {
        {"[]", 0, 140},
        {R"([{"RouteID":"7"}])", 0, 140},
        {R"([{"RealtimeInfoList":[]}])", 0, 140},
        {R"([{"RealtimeInfoList":[{"BusName":"A"}]}])", 1, 140},
        {R"([{"RealtimeInfoList":[{"BusName":"A"},{"BusName":"B"}]},{"RealtimeInfoList":[]}])", 2, 220},
        {R"([{"RealtimeInfoList":[{},{},{}]}])", 3, 140},
        {R"({"RealtimeInfoList":[{}]})", 0, 140},
    };
    // forecasts reads RealtimeInfoList from the first array element only; a later element, a
    // missing list or an object reply adds nothing. panelHeight gives 220 for two forecasts, and
    // 140 for 0, 1 and 3 in these cases.
    for (const auto& c : cases) {
        const auto list = forecasts(parseReply(c.body));
        EXPECT_EQ(list.size(), c.count) << c.body;
        EXPECT_EQ(panelHeight(list.size()), c.height) << c.body;
    }
}

TEST(LineRecordsTest, SectionsKeepTheirRecordsAndOpenAtMostOne) {
    auto stations = std::make_shared<const Value::Array>(
        parseReply(R"([{"StationID":"1","StationName":"甲"},{"StationID":"2","StationName":"乙"}])").arrayItems());
    // build makes one section per record, named from each record's StationName field, and opens
    // the section at index 1.
    auto sections = QQList::build(stations, "StationName", 1);
    ASSERT_EQ(sections.size(), 2u);
    // m_nID is the record's index in the array.
    EXPECT_EQ(sections[1]->m_nID(), 1);
    EXPECT_EQ(sections[1]->m_strName(), "乙");
    EXPECT_FALSE(sections[0]->opened());
    EXPECT_TRUE(sections[1]->opened());
    // The opened section lists a single row, row 0 of its own section.
    EXPECT_EQ(sections[1]->indexPaths(), (std::vector<ui::IndexPath>{{1, 0}}));
    // The sections hold their records when the page lets go of its reply.
    const std::weak_ptr<const Value::Array> held = stations;
    // A second build over the same array with index 5 opens nothing, since only indices 0 and 1
    // exist.
    auto again = QQList::build(stations, "StationName", 5);
    stations.reset();
    // The array outlives the test's own pointer because the sections hold it.
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(sections[1]->busInfoArray()["StationName"].stringValue(), "乙");
    EXPECT_EQ(&sections[1]->busInfoArray(), &again[1]->busInfoArray());  // shared, not copied
    // An index beyond the records opens nothing; no records, no sections.
    for (const auto& s : again) EXPECT_FALSE(s->opened());
    EXPECT_TRUE(QQList::build(std::make_shared<const Value::Array>(), "StationName", 0).empty());
    // A null array gives no sections, the same as an empty one.
    EXPECT_TRUE(QQList::build(nullptr, "StationName", 0).empty());
    // A default QQList reads its record as a dictionary, not as nil.
    EXPECT_TRUE(QQList().busInfoArray().isDictionary());
}
