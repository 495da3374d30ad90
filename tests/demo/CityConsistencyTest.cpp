// The demo city is one city: what one reply says another does not gainsay.
// A line's first and last bus are its timetable's; a vehicle that a forecast
// names is one the vehicle query places, and never one that runs elsewhere
// meanwhile; the operator's hotline is one number; and the server keeps the
// time zone of the machine it runs on, as the app there does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <cctype>
#include <set>

#include "demo/Schedule.h"
#include "net/HttpRequest.h"
#include "net/Json.h"
#include "support/DemoServerFixture.h"

namespace {

using foundation::Value;
using testsupport::cityTime;

// Percent-escapes every byte but ASCII letters and digits.
std::string escaped(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 0x80) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class CityConsistencyTest : public testsupport::DemoServerFixture {
protected:
    Value json(const std::string& target) {
        auto request = net::HttpRequest::make(server_->base() + target);
        request->setTimeout(10);
        request->startSynchronous();
        EXPECT_EQ(request->statusCode(), 200) << target;
        auto value = net::parseJson(request->responseString());
        EXPECT_TRUE(value) << target;
        return value ? *value : Value();
    }
    const demo::CityData& city() { return server_->data(); }
};

TEST_F(CityConsistencyTest, EveryLinesFirstAndLastBusAreThoseOfItsTimetable) {
    for (const auto& line : city().lines) {
        SCOPED_TRACE(line.name);
        const Value reply = json("BusService/Require_RouteStatData/?RouteID=" + line.routeId);
        const Value timetable = json("BusService/Query_LinemomentNP/?RouteID=" + line.routeId);
        const char* lists[] = {"SegupmList", "SegdownmList"};
        const Value& segments = reply[0]["SegmentList"];
        ASSERT_EQ(segments.count(), line.directions.size());
        for (std::size_t d = 0; d < line.directions.size(); ++d) {
            const Value& times = timetable[lists[d]];
            ASSERT_GT(times.count(), 1u);
            const std::string first = times[0]["SendTime"].stringValue();
            const std::string last = times[times.count() - 1]["SendTime"].stringValue();
            EXPECT_EQ(segments[d]["FirtLastShiftInfo"].stringValue(), "早班：" + first + " 末班：" + last);
            // The station at the start of the line says the same.
            const std::string firstStop = segments[d]["StationList"][0]["StationID"].stringValue();
            const Value board = json("BusService/Query_ByStationID/?RouteID=" + line.routeId + "&StationID=" + firstStop);
            bool found = false;
            for (const auto& entry : board.arrayItems()) {
                if (entry["EndStaInfo"] != segments[d]["SegmentName"]) continue;
                found = true;
                EXPECT_EQ(entry["FirtLastShiftInfo"].stringValue(), "首班" + first + " 末班" + last);
            }
            EXPECT_TRUE(found);
        }
    }
}

// Through the day, at the first stations of every direction (where buses
// waiting to leave are named) and further along: the vehicle of every
// forecast is placed by the vehicle query; a waiting one stands at its first
// station on the trip the forecast gives, and is not on the road meanwhile.
TEST_F(CityConsistencyTest, AVehicleAForecastNamesIsOneTheVehicleQueryPlaces) {
    std::size_t checked = 0, waiting = 0;
    for (const auto& at : {cityTime(5, 50), cityTime(6, 2), cityTime(8, 0), cityTime(12, 31), cityTime(17, 55),
                           cityTime(20, 40), cityTime(21, 35), cityTime(23, 0)}) {
        setTime(at);
        std::set<std::string> onTheRoad;
        for (const auto& line : city().lines) {
            for (const auto& dir : line.directions) {
                const Value live = json("BusService/QueryDetail_ByRouteID/?RouteID=" + line.routeId +
                                        "&Segmentid=" + dir.segmentId);
                for (const auto& bus : live["BusPosList"].arrayItems()) onTheRoad.insert(bus["BusName"].stringValue());
            }
        }
        for (const auto& line : city().lines) {
            for (const auto& dir : line.directions) {
                for (std::size_t position : {std::size_t(0), std::size_t(1), dir.stops.size() / 2}) {
                    const auto& stop = city().stops[dir.stops[position]];
                    const Value board =
                        json("BusService/Query_ByStationID/?RouteID=" + line.routeId + "&StationID=" + stop.id);
                    for (const auto& entry : board.arrayItems()) {
                        for (const auto& forecast : entry["RealtimeInfoList"].arrayItems()) {
                            const std::string plate = forecast["BusName"].stringValue();
                            SCOPED_TRACE(line.name + " " + stop.name + " " + plate);
                            const Value state = json("BusService/Require_BusState/?Busname=" + escaped(plate));
                            ASSERT_TRUE(state.contains("Busid"));
                            EXPECT_NE(state["Longitude"].doubleValue(), 0.0);
                            EXPECT_EQ(state["Routename"].stringValue(), line.name);
                            ++checked;
                            if (forecast["ForeCastInfo1"].stringValue() != "待发车") continue;
                            ++waiting;
                            EXPECT_EQ(onTheRoad.count(plate), 0u);
                            const auto& first = city().stops[dir.stops[0]];
                            EXPECT_NEAR(state["Longitude"].doubleValue(), first.longitude, 1e-6);
                            EXPECT_NEAR(state["Latitude"].doubleValue(), first.latitude, 1e-6);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 100u);
    EXPECT_GT(waiting, 10u);
}

// The numbers a text gives right after "热线" (a few characters such as "变更为" between).
std::vector<std::string> hotlines(const std::string& text) {
    std::vector<std::string> numbers;
    const std::string word = "热线";
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        std::size_t i = at + word.size();
        const std::size_t limit = std::min(text.size(), i + 12);
        while (i < limit && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t end = i;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
        if (end > i) numbers.push_back(text.substr(i, end - i));
    }
    return numbers;
}

TEST_F(CityConsistencyTest, TheOperatorHasOneHotline) {
    std::size_t found = 0;
    for (const auto& item : city().news) {
        for (const char* field : {"Title", "Content", "ContentHtml"}) {
            const std::string text = item.value(field, "");
            for (const auto& number : hotlines(text)) {
                EXPECT_EQ(number, "0000-12345678") << text;
                ++found;
            }
        }
    }
    EXPECT_GT(found, 0u);
    // The operator's own advert calls the same number.
    EXPECT_EQ(city().homeAdverts[0]["tel"], "0000-12345678");
}

// The server's local time is the machine's, also in a zone not a whole hour off.
TEST(DemoServerTimeZone, FollowsTheMachine) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    struct Case {
        const char* zone;
        int offset;
    };
    for (const auto& c : {Case{"UTC0", 0}, Case{"CST-8", 8 * 3600}, Case{"NPT-5:45", 5 * 3600 + 45 * 60}}) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(demo::machineUtcOffset(), c.offset) << c.zone;
        // A moment reads as that zone's time of day.
        const auto t = std::chrono::sys_days{std::chrono::year{2025} / 6 / 3} + std::chrono::hours{1};
        EXPECT_EQ(demo::localTime(t, demo::machineUtcOffset()).second, 3600 + c.offset) << c.zone;
    }
    if (before) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
