/*
 * Time helpers and the timetable arithmetic behind Schedule. localTime splits a moment into a
 * local day and a second of the day, which clockText and dateTimeText format. Schedule derives
 * every departure from the direction's firstDeparture, lastDeparture and interval (in minutes) and
 * from the line's hopSeconds. busesAt, secondsUntil and position build on departureSecond and
 * tripSeconds. busyLevel turns a key and a time slot into a repeatable level from 1 to 3.
 */
#include "Schedule.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace demo {

int machineUtcOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r and tm_gmtoff are POSIX and BSD extensions; the offset includes any daylight
    // saving in force at this moment.
    localtime_r(&now, &local);
    return int(local.tm_gmtoff);
}

LocalTime localTime(std::chrono::system_clock::time_point t, int utcOffsetSeconds) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count() + utcOffsetSeconds;
    // Floor division: moments before 1970 still fall on the right day.
    std::int64_t day = seconds / 86400;
    // Seconds -1 gives day 0 and rest -1, corrected below to day -1 and rest 86399.
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --day;
    }
    return LocalTime{day, int(rest)};
}

std::string clockText(int secondOfDay) {
    char text[16];
    // The % 24 wraps arrivals after midnight: second 90000 shows as 01:00.
    std::snprintf(text, sizeof text, "%02d:%02d", secondOfDay / 3600 % 24, secondOfDay / 60 % 60);
    return text;
}

std::string dateTimeText(LocalTime t) {
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{t.day}}};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %s", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), clockText(t.second).c_str());
    return text;
}

Schedule::Schedule(const CityData& data, const Line& line, std::size_t direction)
    : data_(data), line_(line), direction_(direction) {}

int Schedule::departures() const {
    const auto& d = direction();
    // Departures are counted inclusively: first 360, last 1380 and interval 15 give 69. A last
    // departure that is off the grid is dropped by the integer division.
    return (d.lastDeparture - d.firstDeparture) / d.interval + 1;
}

int Schedule::departureSecond(int departure) const {
    // firstDeparture and interval are in minutes of the day; the result is in seconds.
    return (direction().firstDeparture + departure * direction().interval) * 60;
}

int Schedule::tripSeconds() const {
    // Every station after the first adds one hop, and the dwell at the terminal ends the trip.
    // Eleven stations with hop 120 and dwell 30 take 1230 s.
    return (stations() - 1) * line_.hopSeconds + data_.dwellSeconds;
}

int Schedule::fleetSize(int tripSeconds, int intervalMinutes) {
    const int interval = intervalMinutes * 60;
    // Ceiling of (trip + wait) / interval. A trip of 1230 s, a wait of 3600 s and an interval of
    // 600 s need 4830 / 600, rounded up to 9 vehicles.
    return (tripSeconds + kWaitingSeconds + interval - 1) / interval;
}

int Schedule::fleetSize() const { return fleetSize(tripSeconds(), direction().interval); }

bool Schedule::serviceEnded(int secondOfDay) const {
    return secondOfDay >= departureSecond(departures() - 1) + tripSeconds();
}

std::vector<Bus> Schedule::busesAt(int secondOfDay) const {
    std::vector<Bus> buses;
    const int interval = direction().interval * 60;
    const int trip = tripSeconds();
    const int first = departureSecond(0);
    if (secondOfDay < first) return buses;
    // Only the trips that left within the last trip time can be on the road.
    const int newest = std::min(departures() - 1, (secondOfDay - first) / interval);
    // This is a lower bound; the onTrip test below drops any trip that has already finished.
    const int oldest = std::max(0, (secondOfDay - first - trip) / interval);
    for (int k = oldest; k <= newest; ++k) {
        const int onTrip = secondOfDay - departureSecond(k);
        if (onTrip < 0 || onTrip >= trip) continue;
        Bus bus;
        bus.departure = k;
        bus.secondsOnTrip = onTrip;
        // The clamp keeps a bus standing its terminal dwell at the last station.
        bus.station = std::min(onTrip / line_.hopSeconds, stations() - 1);
        // The first dwellSeconds of each hop are spent standing at the station.
        bus.atStation = onTrip - bus.station * line_.hopSeconds < data_.dwellSeconds;
        // Vehicles take the departures in turn: with a fleet of 9, departures 2, 11 and 20 share
        // vehicle 2.
        bus.vehicle = k % fleetSize();
        bus.lastOfDay = k == departures() - 1;
        buses.push_back(bus);
    }
    return buses;
}

int Schedule::secondsUntil(const Bus& bus, int position) const {
    const int arrival = position * line_.hopSeconds;
    if (bus.secondsOnTrip >= arrival && bus.secondsOnTrip < arrival + data_.dwellSeconds) return 0;
    return arrival - bus.secondsOnTrip;
}

std::pair<double, double> Schedule::position(const Bus& bus) const {
    const Stop& from = stop(bus.station);
    if (bus.atStation || bus.station + 1 >= stations()) return {from.longitude, from.latitude};
    const Stop& to = stop(bus.station + 1);
    const double running = line_.hopSeconds - data_.dwellSeconds;
    // Fraction of the running time between the stations. With hop 120 and dwell 30, a bus 75 s
    // past its arrival at a station gives 45 / 90 = 0.5, halfway.
    const double f = (bus.secondsOnTrip - bus.station * line_.hopSeconds - data_.dwellSeconds) / running;
    return {from.longitude + (to.longitude - from.longitude) * f, from.latitude + (to.latitude - from.latitude) * f};
}

std::string Schedule::vehicleNumber(int vehicle) const {
    // routeId "12", direction 1 and vehicle 3 give 1253.
    return std::to_string(std::stoi(line_.routeId) * 100 + int(direction_) * 50 + vehicle);
}

std::optional<int> Schedule::vehicleOf(const std::string& vehicleNumber) const {
    // Linear search over the fleet, comparing each generated number.
    for (int v = 0; v < fleetSize(); ++v) {
        if (this->vehicleNumber(v) == vehicleNumber) return v;
    }
    return std::nullopt;
}

int busyLevel(std::uint64_t key, LocalTime now, int slotSeconds, int light, int middle, int rushLight, int rushMiddle) {
    std::uint64_t h = key * 0x9e3779b97f4a7c15ULL ^
                      std::uint64_t(now.day * (86400 / slotSeconds) + now.second / slotSeconds);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
    const int roll = int(h % 10);
    const int hour = now.second / 3600;
    if ((hour >= 7 && hour < 9) || (hour >= 17 && hour < 19)) {
        light = rushLight;
        middle = rushMiddle;
    }
    // With light 6 and middle 9, rolls 0–5 give 1, rolls 6–8 give 2 and roll 9 gives 3.
    return roll < light ? 1 : roll < middle ? 2 : 3;
}

}  // namespace demo
