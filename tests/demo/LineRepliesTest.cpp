// The line, station and vehicle replies of the demo server, read through the
// app's own client and JSON reader: their shapes, the buses moving on the
// server's clock, the end of the day, and the replies agreeing with each other.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>

#include "net/HttpRequest.h"
#include "net/Json.h"
#include "support/DemoServerFixture.h"

namespace {

using foundation::Value;
using std::chrono::system_clock;
using testsupport::cityTime;

struct Fetched {
    int status = 0;
    std::string body;
};

// Each test talks to the fixture's demo server over HTTP, with targets given as paths relative to
// server_->base(). Replies that depend on the time are fixed by calling setTime before the
// request, which moves the server's clock.
class LineRepliesTest : public testsupport::DemoServerFixture {
protected:
    // Blocks until the reply arrives, so a test's requests run strictly in order and each one sees
    // the clock set just before it.
    Fetched get(const std::string& target) {
        auto request = net::HttpRequest::make(server_->base() + target);
        request->setTimeout(10);
        // The server's own replies are looked at, error replies too.
        request->setTakesAnyStatus(true);
        request->startSynchronous();
        return Fetched{request->statusCode(), request->responseString()};
    }

    // A status other than 200 fails the test, but the body is still parsed so that later checks
    // can report their own mismatches. A body that is not JSON gives an empty Value instead of
    // stopping the test here.
    Value json(const std::string& target) {
        const Fetched got = get(target);
        EXPECT_EQ(got.status, 200) << target << ": " << got.body;
        auto value = net::parseJson(got.body);
        if (!value) {
            ADD_FAILURE() << target << " is not JSON: " << got.body;
            return Value();
        }
        return *value;
    }

    // 1路, up direction: 13 stations, a bus every 8 minutes from 06:00, 90 s
    // from station to station of which 20 s at the station.
    Value upStations() {
        // Element [0] is the single line record, and SegmentList[0] is its up direction, the
        // segment the other tests call 1011.
        return json("BusService/Require_RouteStatData/?RouteID=101")[0]["SegmentList"][0]["StationList"];
    }
};

// The JSON kinds a field may take in these replies. TextOrNull covers fields that are null where
// the operator has no data.
enum class JsonKind { Text, Number, Null, TextOrNull, Array, Object };

// Number accepts integers and reals alike, since the checks only need the field to be numeric.
bool is(const Value& v, JsonKind kind) {
    switch (kind) {
    case JsonKind::Text: return v.isText();
    case JsonKind::Number: return v.isInteger() || v.isReal();
    case JsonKind::Null: return v.isNull();
    case JsonKind::TextOrNull: return v.isText() || v.isNull();
    case JsonKind::Array: return v.isArray();
    case JsonKind::Object: return v.isDictionary();
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// Stops at a record that is not a dictionary, because every field lookup after that would fail
// anyway. Each missing or mistyped field is reported on its own, with its key.
void expectShape(const Value& record, std::initializer_list<std::pair<const char*, JsonKind>> fields,
                 const std::string& what) {
    ASSERT_TRUE(record.isDictionary()) << what;
    for (const auto& [key, kind] : fields) EXPECT_TRUE(is(record[key], kind)) << what << ": " << key;
}

// The clock is set to 08:00 so that buses are running and the count, forecast, position and
// vehicle replies are not empty.
TEST_F(LineRepliesTest, EveryReplyHasTheShapeThePagesRead) {
    setTime(cityTime(8, 0));
    const Value line = json("BusService/Require_RouteStatData/?RouteID=101");
    ASSERT_EQ(line.count(), 1u);
    expectShape(line[0], {{"RouteName", JsonKind::Text}, {"SegmentList", JsonKind::Array}}, "line");
    const Value& up = line[0]["SegmentList"][0];
    expectShape(up,
                {{"SegmentID", JsonKind::Number},
                 {"SegmentName", JsonKind::Text},
                 {"FirtLastShiftInfo", JsonKind::Text},
                 {"RoutePrice", JsonKind::Text},
                 {"StationList", JsonKind::Array}},
                "direction");
    expectShape(up["StationList"][0],
                {{"StationID", JsonKind::Text}, {"StationName", JsonKind::Text}, {"StationPostion", JsonKind::Object}}, "station");
    // Station 7 lies mid-line, so at 08:00 buses are on their way to it and both the forecast and
    // reminder replies have content.
    const std::string station = up["StationList"][7]["StationID"].stringValue();

    const Value counts = json("BusService/Query_ByRouteID/?RouteID=101&Segmentid=1011");
    expectShape(counts, {{"IsEnd", JsonKind::Text}, {"RStaRealTInfoList", JsonKind::Array}}, "counts");
    // Asserted because element [0] is read on the next line.
    ASSERT_GT(counts["RStaRealTInfoList"].count(), 0u);
    expectShape(counts["RStaRealTInfoList"][0],
                {{"RStanum", JsonKind::Text}, {"ExpArriveBusStaNum", JsonKind::Text}, {"StopBusStaNum", JsonKind::Text}}, "count");

    // RouteID -1 asks for every line calling at the station, and 101 asks for that line alone.
    // Both must give records of the same shape.
    for (const std::string routeId : {"101", "-1"}) {
        const Value entries = json("BusService/Query_ByStationID/?RouteID=" + routeId + "&StationID=" + station);
        ASSERT_GT(entries.count(), 0u) << routeId;
        for (const auto& e : entries.arrayItems()) {
            expectShape(e,
                        {{"RouteID", JsonKind::Text},
                         {"RouteName", JsonKind::Text},
                         {"StationID", JsonKind::Text},
                         {"StationName", JsonKind::Text},
                         {"EndStaInfo", JsonKind::Text},
                         {"FirtLastShiftInfo", JsonKind::Text},
                         {"FirtLastShiftInfo2", JsonKind::TextOrNull},
                         {"RealtimeInfoList", JsonKind::Array}},
                        "station route " + e["RouteName"].stringValue());
            // A station record carries at most the next two buses of its line.
            EXPECT_LE(e["RealtimeInfoList"].count(), 2u);
            // The full date and time; hour and minute stand at 11.
            EXPECT_EQ(e["FirstTime"].stringValue().substr(0, 11), "2025-06-03 ");
            for (const auto& f : e["RealtimeInfoList"].arrayItems())
                expectShape(f,
                            {{"ArriveStaName", JsonKind::Text},
                             {"ForeCastInfo1", JsonKind::Text},
                             {"ForeCastInfo2", JsonKind::Text},
                             {"BusName", JsonKind::Text},
                             {"BusID", JsonKind::Text},
                             {"StationID", JsonKind::Text}},
                            "forecast");
        }
    }

    // Looking the station up by the ID taken from the line reply must give the same station, which
    // is checked through its name below.
    const Value code = json("BusService/Query_StaByStationCode/?StationCode=" + station);
    // Kept in a variable because the station-by-name search below checks the same fields.
    const std::initializer_list<std::pair<const char*, JsonKind>> stationInfo = {{"StationID", JsonKind::Text},
                                                                             {"StationName", JsonKind::Text},
                                                                             {"StationMemo", JsonKind::TextOrNull},
                                                                             {"Longitude", JsonKind::Text},
                                                                             {"Latitude", JsonKind::Text}};
    expectShape(code, stationInfo, "station by code");
    EXPECT_EQ(code["StationName"], up["StationList"][7]["StationName"]);

    // Two stations ahead: at 08:00 the 07:52 bus is two stations short of station 7, so the
    // reply's fields are filled in.
    expectShape(json("BusService/Require_BusPosition/?RouteID=101&StationID=" + station + "&PreStaNum=2&Busselfid="),
                {{"BusID", JsonKind::Text}, {"BusName", JsonKind::Text}, {"ExpInfo", JsonKind::Text}}, "reminder poll");

    const Value shape = json("BusService/Require_RouteLine/?RouteID=101");
    // One shape entry for each direction of 1路.
    ASSERT_EQ(shape.count(), 2u);
    expectShape(shape[0]["StaLl"][0], {{"StationID", JsonKind::Text}, {"LineStr", JsonKind::Text}}, "stretch");
    const Value detail = json("BusService/QueryDetail_ByRouteID/?RouteID=101&Segmentid=1011");
    ASSERT_GT(detail["BusPosList"].count(), 0u);
    expectShape(detail["BusPosList"][0],
                {{"BusPostion", JsonKind::Object}, {"BusName", JsonKind::Text}, {"NextStaInfo", JsonKind::Text}}, "bus position");
    EXPECT_TRUE(detail["StalineCon"][0].isText());
    // Looks up a vehicle by the BusID that the detail reply gives, so both replies must use the
    // same identifiers.
    const Value bus = json("BusService/Require_BusState/?Busname=" + detail["BusPosList"][0]["BusID"].stringValue());
    expectShape(bus,
                {{"Busid", JsonKind::Text},
                 {"BusName", JsonKind::Text},
                 {"Routename", JsonKind::Text},
                 {"CurrShiftInfo", JsonKind::Text},
                 {"NextShiftInfo", JsonKind::TextOrNull},
                 {"OnoffworkInfo", JsonKind::Text},
                 {"Rundirtion", JsonKind::Text},
                 {"Longitude", JsonKind::Number},
                 {"Latitude", JsonKind::Number}},
                "vehicle");
    // A loop line runs in one direction only, so its down-direction description and list are null
    // rather than empty.
    const Value timetable = json("BusService/Query_LinemomentNP/?RouteID=501");  // a loop line
    expectShape(timetable,
                {{"SegmomentUpDescript", JsonKind::Text},
                 {"SegupmList", JsonKind::Array},
                 {"SegmomentDownDescript", JsonKind::Null},
                 {"SegdownmList", JsonKind::Null}},
                "timetable");

    // The station search: memos are texts, or null where the operator has
    // none (西山苑, one side of 岚湖公园).
    const std::pair<const char*, int> searches[] = {{"%E8%A5%BF%E5%B1%B1%E8%8B%91", 2},
                                                    {"%E5%B2%9A%E6%B9%96%E5%85%AC%E5%9B%AD", 1}};
    // Each name must match at least two stations, and the number of null memos must equal the
    // operator data named above: two for the first name, one for the second.
    for (const auto& [name, nulls] : searches) {
        const Value found = json(std::string("BusService/Query_StaByStationNameOri/?StationName=") + name);
        ASSERT_GE(found.count(), 2u) << name;
        int nullMemos = 0;
        for (const auto& s : found.arrayItems()) {
            expectShape(s, stationInfo, "station by name");
            nullMemos += s["StationMemo"].isNull();
        }
        EXPECT_EQ(nullMemos, nulls) << name;
    }
}

TEST_F(LineRepliesTest, ForecastsFollowTheBusesAsTheyMove) {
    // Station 7 of 1路 up; the bus that left at 07:52 is the first to come.
    const Value stations = upStations();
    const std::string station = stations[7]["StationID"].stringValue();
    auto name = [&](int i) { return stations[i]["StationName"].stringValue(); };
    struct Case {
        system_clock::time_point at;
        std::string where, info1, info2;
    };
    // A station is reached every 90 s and the bus stays there for the first 20 s. At 08:00 the
    // 07:52 bus is 480 s out: past station 5 (450–470 s) and due at station 7 at 630 s, 150 s
    // away, which is shown as about 3 minutes. At 08:02:40 it is 640 s out, inside its stop at
    // station 7. At 08:03 the 08:00 bus is 180 s out, at station 2, with 450 s to go: about 8
    // minutes.
    const Case cases[] = {
        {cityTime(8, 0), name(5), "还有2站", "约3分钟后到站"},
        {cityTime(8, 2), name(6), "还有1站", "即将到站"},
        {cityTime(8, 2, 40), name(7), "已到站", "车辆已到站"},
        // It has passed: the 08:00 bus comes next, and the 08:08 one still
        // waits at the first station.
        {cityTime(8, 3), name(2), "还有5站", "约8分钟后到站"},
    };
    std::string lastBus;
    for (const auto& c : cases) {
        setTime(c.at);
        const Value coming =
            json("BusService/Query_ByStationID/?RouteID=101&StationID=" + station)[0]["RealtimeInfoList"];
        // Every case needs a second forecast, since the second bus is kept for the check after the
        // loop.
        ASSERT_EQ(coming.count(), 2u);
        EXPECT_EQ(coming[0]["ArriveStaName"].stringValue(), c.where);
        EXPECT_EQ(coming[0]["ForeCastInfo1"].stringValue(), c.info1);
        EXPECT_EQ(coming[0]["ForeCastInfo2"].stringValue(), c.info2);
        // Only the last case's value survives the loop. At 08:03 the second bus is the 08:08 one,
        // still at the first station: 300 s until it leaves plus 630 s to station 7 makes 930 s,
        // 15.5 minutes, shown as about 16.
        lastBus = coming[1]["ForeCastInfo1"].stringValue() + coming[1]["ForeCastInfo2"].stringValue();
    }
    EXPECT_EQ(lastBus, "待发车约16分钟后到站");

    // The first station between two departures: the next ones wait there.
    setTime(cityTime(8, 0, 30));
    const Value first =
        json("BusService/Query_ByStationID/?RouteID=101&StationID=" + stations[0]["StationID"].stringValue());
    const Value& waiting = first[0]["RealtimeInfoList"];
    ASSERT_EQ(waiting.count(), 2u);
    EXPECT_EQ(waiting[0]["ForeCastInfo2"].stringValue(), "约8分钟后发车");
    EXPECT_EQ(waiting[1]["ForeCastInfo2"].stringValue(), "约16分钟后发车");
    // The two waiting departures must be different vehicles.
    EXPECT_NE(waiting[0]["BusID"], waiting[1]["BusID"]);
}

// Refreshes 30 s apart are shorter than the 90 s between stations, so the body need not change at
// every step. Four changes among the nine compared pairs is the bar.
TEST_F(LineRepliesTest, LiveCountsChangeFromOneRefreshToTheNext) {
    const std::string live = "BusService/Query_ByRouteID/?RouteID=102&Segmentid=1021";
    int changes = 0;
    std::string previous;
    for (int step = 0; step < 10; ++step) {  // ten refreshes of 30 s
        setTime(cityTime(9, 0, 0) + std::chrono::seconds(30 * step));
        const std::string body = get(live).body;
        // The first refresh has nothing to compare with, and each changed body adds the bool's
        // one.
        changes += step > 0 && body != previous;
        previous = body;
    }
    // Buses reach and leave stations every few dozen seconds.
    EXPECT_GE(changes, 4);

    // The line map's stretch conditions hold for ten minutes at a time and
    // change over the hour.
    const std::string detail = "BusService/QueryDetail_ByRouteID/?RouteID=102&Segmentid=1021";
    std::set<std::string> seen;
    // Six ten-minute slots from 17:00 to 17:50. The first and last second of each slot, start and
    // start + 599 s, must give the same conditions.
    for (int slot = 0; slot < 6; ++slot) {
        const auto start = cityTime(17, 10 * slot);
        setTime(start);
        const Value conditions = json(detail)["StalineCon"];
        setTime(start + std::chrono::seconds(599));
        EXPECT_EQ(json(detail)["StalineCon"], conditions) << slot;
        // The text form serves as a set key so that equal condition lists count once. At least
        // three distinct lists must turn up among the six slots.
        seen.insert(conditions.description());
    }
    EXPECT_GE(seen.size(), 3u);
}

// Walks every line and every direction, checking at noon and at 23:50.
TEST_F(LineRepliesTest, EveryLineEndsItsDay) {
    const Value routes = json("BusService/Require_AllRouteData/?TimeStamp=123")["RouteList"];
    for (const auto& route : routes.arrayItems()) {
        const std::string id = route["RouteID"].stringValue();
        const Value line = json("BusService/Require_RouteStatData/?RouteID=" + id);
        for (const auto& segment : line[0]["SegmentList"].arrayItems()) {
            const std::string live =
                "BusService/Query_ByRouteID/?RouteID=" + id + "&Segmentid=" + segment["SegmentID"].stringValue();
            const Value& stations = segment["StationList"];
            // The middle station of each direction is used, a stop that buses would still be
            // heading for if the line were running.
            const std::string middle = stations[stations.count() / 2]["StationID"].stringValue();
            const std::string forecasts = "BusService/Query_ByStationID/?RouteID=" + id + "&StationID=" + middle;
            setTime(cityTime(12, 0));  // the night line has not begun yet
            EXPECT_EQ(json(live)["IsEnd"].stringValue(), "0") << id;
            // At 23:50 every line, the night line included, must report its day as over, with no
            // live counts and no forecasts left.
            setTime(cityTime(23, 50));
            const Value late = json(live);
            EXPECT_EQ(late["IsEnd"].stringValue(), "1") << id;
            EXPECT_EQ(late["RStaRealTInfoList"].count(), 0u) << id;
            EXPECT_EQ(json(forecasts)[0]["RealtimeInfoList"].count(), 0u) << id;
        }
    }
}

TEST_F(LineRepliesTest, TheLineRepliesAgreeWithEachOther) {
    const Value routes = json("BusService/Require_AllRouteData/?TimeStamp=123")["RouteList"];
    // At least twelve lines must be listed, so that the walk below covers the demo data and cannot
    // pass on an empty list.
    ASSERT_GE(routes.count(), 12u);
    for (const auto& route : routes.arrayItems()) {
        const std::string id = route["RouteID"].stringValue();
        const Value line = json("BusService/Require_RouteStatData/?RouteID=" + id);
        // The single-line reply must name the line as the full route list does.
        EXPECT_EQ(line[0]["RouteName"], route["RouteName"]);
        const Value shape = json("BusService/Require_RouteLine/?RouteID=" + id);
        // One shape entry per direction, in the same order as SegmentList, since both are indexed
        // by d below.
        ASSERT_EQ(shape.count(), line[0]["SegmentList"].count()) << id;
        for (std::size_t d = 0; d < shape.count(); ++d) {
            const Value& segment = line[0]["SegmentList"][d];
            const Value& stations = segment["StationList"];
            EXPECT_EQ(shape[d]["SegmentID"], segment["SegmentID"]);
            // A shape has one stretch for each pair of neighbouring stations, so n stations give n
            // − 1 stretches. Stretch p starts at station p, which is why the last station is
            // skipped below.
            ASSERT_EQ(shape[d]["StaLl"].count() + 1, stations.count()) << id;
            for (std::size_t p = 0; p < stations.count(); ++p) {
                const std::string station = stations[p]["StationID"].stringValue();
                if (p + 1 < stations.count()) {
                    EXPECT_EQ(shape[d]["StaLl"][p]["StationID"].stringValue(), station);
                }
                // The board of the station lists the line once, with this direction.
                const Value board = json("BusService/Query_ByStationID/?RouteID=-1&StationID=" + station);
                // Holds this line's board entry. Finding a second one fails the check above,
                // because the board must list the line only once.
                std::optional<Value> here;
                for (const auto& e : board.arrayItems()) {
                    if (e["RouteID"].stringValue() != id) continue;
                    EXPECT_FALSE(here) << id << " " << station;
                    here = e;
                }
                // Asserted because the entry is dereferenced on the lines below.
                ASSERT_TRUE(here) << id << " " << station;
                EXPECT_EQ((*here)["RouteName"], route["RouteName"]);
                EXPECT_EQ((*here)["StationName"], stations[p]["StationName"]);
                // The board's terminus text must equal the direction's name, which ties the entry
                // to this direction and not the other.
                EXPECT_EQ((*here)["EndStaInfo"], segment["SegmentName"]);
                // The line's own forecast reply is the same record.
                if (p == stations.count() / 2) {
                    EXPECT_EQ(json("BusService/Query_ByStationID/?RouteID=" + id + "&StationID=" + station),
                              Value::array({*here}));
                }
            }
        }
    }
}

// Polls with PreStaNum 0, so only a bus standing at station 7 makes the reply non-null.
TEST_F(LineRepliesTest, AnArrivalReminderFiresWhenTheBusComes) {
    const Value stations = upStations();
    const std::string station = stations[7]["StationID"].stringValue();
    const std::string atTheStation =
        "BusService/Require_BusPosition/?RouteID=101&StationID=" + station + "&PreStaNum=0&Busselfid=";
    auto t = cityTime(8, 0);
    setTime(t);
    // At 08:00 no bus is at station 7: the 07:52 bus is still two stations away.
    EXPECT_TRUE(json(atTheStation)["BusID"].isNull());
    // Polled every 5 s, as the reminder does: the bus two stations away
    // stands at the station 150 s later.
    int polls = 0;
    Value fired;
    while (polls < 100) {
        ++polls;
        setTime(t += std::chrono::seconds(5));
        fired = json(atTheStation);
        if (!fired["BusID"].isNull()) break;
    }
    // Thirty polls of 5 s make 150 s. The 07:52 bus reaches station 7 630 s after leaving, at
    // 08:02:30, on the 30th poll.
    EXPECT_EQ(polls, 30);
    EXPECT_EQ(fired["ExpInfo"].stringValue(), "已到达" + stations[7]["StationName"].stringValue());

    setTime(cityTime(8, 0));
    const Value early =
        json("BusService/Require_BusPosition/?RouteID=101&StationID=" + station + "&PreStaNum=2&Busselfid=");
    // With PreStaNum 2, the same 08:00 moment already fires, with a text that counts the stations
    // left.
    EXPECT_EQ(early["ExpInfo"].stringValue(), "距" + stations[7]["StationName"].stringValue() + "还有2站");
    // Waiting for one bus only: the others do not count.
    EXPECT_TRUE(json("BusService/Require_BusPosition/?RouteID=101&StationID=" + station +
                     "&PreStaNum=2&Busselfid=" + early["BusID"].stringValue() + "9")["BusID"]
                    .isNull());
    EXPECT_FALSE(json("BusService/Require_BusPosition/?RouteID=101&StationID=" + station +
                      "&PreStaNum=2&Busselfid=" + early["BusID"].stringValue())["BusID"]
                     .isNull());
}

TEST_F(LineRepliesTest, TheVehiclePictureIsAnEscapedAddressOfThisServer) {
    const Value stations = upStations();
    const std::string station = stations[7]["StationID"].stringValue();
    const Value coming = json("BusService/Query_ByStationID/?RouteID=101&StationID=" + station)[0]["RealtimeInfoList"];
    const std::string picture = "BusService/Query_GetPic/?RouteID=101&Segmentid=1011&StaionId=" +
                                coming[0]["StationID"].stringValue() + "&Busid=" + coming[0]["BusID"].stringValue();
    const Fetched got = get(picture);
    EXPECT_EQ(got.status, 200);
    EXPECT_TRUE(got.body.starts_with("\"http:\\/\\/")) << got.body;
    // What the picture page does with it: drop backslashes and quotes.
    std::string address;
    for (char c : got.body)
        if (c != '\\' && c != '"') address += c;
    // The stripped address must lead back to this server's own pictures path, which the request
    // below then fetches.
    ASSERT_TRUE(address.starts_with(server_->base() + "pictures/bus-view-")) << address;
    // The picture is read as raw data through responseData rather than as a text reply.
    auto photo = net::HttpRequest::make(address);
    photo->setTakesAnyBytes(true);
    photo->startSynchronous();
    EXPECT_EQ(photo->statusCode(), 200);
    // Only the first three bytes of the image data are compared.
    EXPECT_TRUE(photo->responseData().starts_with("\xFF\xD8\xFF"));
    // Asking again with the clock unchanged must give the very same address.
    EXPECT_EQ(get(picture).body, got.body);  // the same bus at the same time
}

// Unknown lines, stations, segments and vehicles still get status 200. Each reply is the empty
// form of what a found one would be: an empty array or object, an object with empty lists, a
// record of nulls, or an empty JSON string.
TEST_F(LineRepliesTest, UnknownLinesStationsAndVehiclesGetEmptyReplies) {
    const std::pair<const char*, const char*> cases[] = {
        {"Require_RouteStatData/?RouteID=999", "[]"},
        {"Require_RouteStatData/?RouteID=%E4%B8%80%E8%B7%AF", "[]"},  // a name typed as a line number
        {"Require_RouteStatData/?RouteID=..%2F..%2Fetc%2Fpasswd", "[]"},
        {"Query_ByRouteID/?RouteID=101&Segmentid=1", R"({"IsEnd":"0","RStaRealTInfoList":[]})"},
        {"Query_ByRouteID/?RouteID=999&Segmentid=1011", R"({"IsEnd":"0","RStaRealTInfoList":[]})"},
        {"QueryDetail_ByRouteID/?RouteID=101&Segmentid=1", R"({"BusPosList":[],"StalineCon":[]})"},
        {"Require_RouteLine/?RouteID=999", "[]"},
        {"Query_ByStationID/?RouteID=999&StationID=20681", "[]"},
        {"Query_ByStationID/?RouteID=102&StationID=20681", "[]"},  // 2路 does not call there
        {"Query_ByStationID/?RouteID=-1&StationID=1", "[]"},
        {"Query_StaByStationCode/?StationCode=1", "{}"},
        {"Query_StaByStationNameOri/?StationName=%E6%B2%A1%E6%9C%89", "[]"},
        {"Require_BusPosition/?RouteID=999&StationID=20681&PreStaNum=0&Busselfid=",
         R"({"BusID":null,"BusName":null,"ExpInfo":null})"},
        {"Require_BusPosition/?RouteID=102&StationID=20681&PreStaNum=5&Busselfid=",
         R"({"BusID":null,"BusName":null,"ExpInfo":null})"},
        {"Require_BusState/?Busname=%E6%9F%AFB00000", "{}"},
        {"Query_LinemomentNP/?RouteID=999", "{}"},
        {"Query_GetPic/?RouteID=101&Segmentid=1011&StaionId=20681&Busid=99999", R"("")"},
        {"Query_GetPic/?RouteID=102&Segmentid=1021&StaionId=20681&Busid=10100", R"("")"},  // another line's bus
    };
    // The whole body is compared as text, so field order and spacing are fixed as well as the
    // values.
    for (const auto& [target, body] : cases) {
        const Fetched got = get(std::string("BusService/") + target);
        // Each case is named in its failure message, so one mismatch does not hide the others.
        EXPECT_EQ(got.status, 200) << target;
        EXPECT_EQ(got.body, body) << target;
    }
    // Malformed queries are refused with a short text.
    for (const char* target : {"Query_ByRouteID/?RouteID=101", "Query_GetPic/?RouteID=101&Segmentid=1011",
                               "Require_BusPosition/?RouteID=101&StationID=20681&PreStaNum=abc&Busselfid=",
                               "Query_ByStationID/?StationID=20681"})
        EXPECT_EQ(get(std::string("BusService/") + target).status, 400) << target;
}

}  // namespace
