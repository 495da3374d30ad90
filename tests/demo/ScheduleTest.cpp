// Where the buses are at a given second: the demo server's clock model.

#include <gtest/gtest.h>

#include "demo/Schedule.h"

namespace {

using demo::Bus;
using demo::Schedule;

// Line 7: four stations, a bus every 10 minutes from 06:00 to 06:30, 60 s
// from station to station of which 20 s at the station: a trip takes 200 s.
struct SmallCity {
    SmallCity() {
        data.dwellSeconds = 20;
        for (int i = 0; i < 4; ++i)
            data.stops.push_back({std::to_string(100 + i), "站" + std::to_string(i), "", 120.0 + i * 0.01, 31.0});
        line.routeId = "7";
        line.hopSeconds = 60;
        line.directions.push_back(demo::Direction{"71", {0, 1, 2, 3}, 6 * 60, 6 * 60 + 30, 10});
    }
    demo::CityData data;
    demo::Line line;
};

int at(int h, int m, int s) {
    return h * 3600 + m * 60 + s;
}

// "station@" stands there, "station>" has left it; "*" the day's last bus.
std::string describe(const std::vector<Bus>& buses) {
    std::string out;
    for (const Bus& b : buses) {
        if (!out.empty()) out += " ";
        out += std::to_string(b.station) + (b.atStation ? "@" : ">") + (b.lastOfDay ? "*" : "");
    }
    return out;
}

TEST(Schedule, BusesKeepTheirTimetable) {
    SmallCity city;
    const Schedule s(city.data, city.line, 0);
    EXPECT_EQ(s.departures(), 4);
    EXPECT_EQ(s.tripSeconds(), 200);
    const std::pair<int, const char*> cases[] = {
        {at(5, 59, 59), ""},    {at(6, 0, 0), "0@"},    {at(6, 0, 19), "0@"}, {at(6, 0, 20), "0>"},
        {at(6, 1, 0), "1@"},    {at(6, 3, 19), "3@"},   {at(6, 3, 20), ""},   {at(6, 10, 0), "0@"},
        {at(6, 30, 30), "0>*"}, {at(6, 33, 10), "3@*"}, {at(6, 33, 20), ""},
    };
    for (const auto& [second, expected] : cases) EXPECT_EQ(describe(s.busesAt(second)), expected) << second;
    // Two trips on the road at once, the one further along first.
    SmallCity busy;
    busy.line.directions[0].interval = 2;
    EXPECT_EQ(describe(Schedule(busy.data, busy.line, 0).busesAt(at(6, 2, 30))), "2> 0>");
}

TEST(Schedule, ServiceEndsWithTheLastTrip) {
    SmallCity city;
    const Schedule s(city.data, city.line, 0);
    EXPECT_FALSE(s.serviceEnded(at(5, 0, 0)));
    EXPECT_FALSE(s.serviceEnded(at(6, 33, 19)));
    EXPECT_TRUE(s.serviceEnded(at(6, 33, 20)));
    EXPECT_TRUE(s.serviceEnded(at(23, 59, 59)));
}

TEST(Schedule, ArrivalsAndPositionsFollowTheBus) {
    SmallCity city;
    const Schedule s(city.data, city.line, 0);
    const Bus bus = s.busesAt(at(6, 0, 40)).at(0);  // halfway from station 0 to 1
    EXPECT_EQ(s.secondsUntil(bus, 0), -40);
    EXPECT_EQ(s.secondsUntil(bus, 1), 20);
    EXPECT_EQ(s.secondsUntil(bus, 3), 140);
    const auto [lon, lat] = s.position(bus);
    EXPECT_DOUBLE_EQ(lon, 120.005);
    EXPECT_DOUBLE_EQ(lat, 31.0);
    const Bus standing = s.busesAt(at(6, 1, 10)).at(0);
    EXPECT_EQ(s.secondsUntil(standing, 1), 0);
    EXPECT_EQ(s.position(standing).first, 120.01);
}

// A vehicle runs its trip and waits up to an hour at the first station
// before its next one: seven vehicles take turns on a trip of 200 s every
// 10 minutes, and the one waiting for a departure is on no trip meanwhile.
TEST(Schedule, VehiclesTakeTurnsAndCarryTheirLine) {
    SmallCity city;
    city.line.directions[0].lastDeparture = 8 * 60;
    const Schedule s(city.data, city.line, 0);
    EXPECT_EQ(s.fleetSize(), 7);
    EXPECT_EQ(s.busesAt(at(6, 10, 0)).at(0).vehicle, 1);
    EXPECT_EQ(s.busesAt(at(6, 20, 0)).at(0).vehicle, 2);
    EXPECT_EQ(s.busesAt(at(7, 10, 0)).at(0).vehicle, 0);
    for (int second = at(5, 0, 0); second < at(8, 5, 0); second += 10) {
        for (int k = 0; k < s.departures(); ++k) {
            if (!s.waiting(k, second)) continue;
            for (const Bus& bus : s.busesAt(second)) EXPECT_NE(bus.vehicle, k % s.fleetSize()) << second << " " << k;
        }
    }
    EXPECT_TRUE(s.waiting(1, at(5, 10, 0)));
    EXPECT_FALSE(s.waiting(1, at(5, 9, 59)));
    EXPECT_FALSE(s.waiting(1, at(6, 10, 0)));
    EXPECT_EQ(s.vehicleNumber(1), "701");
    EXPECT_EQ(Schedule::plate("701"), "柯A701");
    EXPECT_EQ(s.vehicleOf("701"), 1);
    EXPECT_EQ(s.vehicleOf("751"), std::nullopt);  // the down direction's
}

TEST(Schedule, LocalTimeIsTheCitysClock) {
    using namespace std::chrono;
    const std::tuple<system_clock::time_point, int, const char*> cases[] = {
        {system_clock::time_point{}, 8 * 3600, "1970-01-01 08:00"},
        {sys_days{year{2025} / June / 3} + hours{15} + minutes{59}, 8 * 3600, "2025-06-03 23:59"},
        {sys_days{year{2025} / June / 3} + hours{16}, 8 * 3600, "2025-06-04 00:00"},
        {sys_days{year{2025} / June / 3} + hours{16}, 5 * 3600 + 45 * 60, "2025-06-03 21:45"},
        {system_clock::time_point{} - seconds{1}, 0, "1969-12-31 23:59"},
    };
    for (const auto& [t, offset, text] : cases) EXPECT_EQ(demo::dateTimeText(demo::localTime(t, offset)), text);
    EXPECT_EQ(demo::localTime(system_clock::time_point{} - seconds{1}, 0).second, 86399);
}

}  // namespace
