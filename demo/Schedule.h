#pragma once

// Where the buses of one direction of a line are at a given moment. Buses
// keep their timetable exactly: bus k of the day leaves the first station at
// First + k × IntervalMinutes, takes HopSeconds from one station to the next
// of which it stands the first DwellSeconds at the station, and leaves
// service after standing at the terminal. Before a departure its vehicle
// waits at the first station for up to kWaitingSeconds. Everything here is a
// pure function of the time, so that counts and forecasts move with the
// server's clock and two requests at the same second agree; every time a page
// shows (the line's first and last bus, a station's, the timetable, a
// vehicle's shifts) comes from these departures.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CityData.h"

namespace demo {

// Seconds east of UTC of the time zone this machine keeps now.
int machineUtcOffset();

// The local calendar day and second of the day of a moment.
struct LocalTime {
    std::int64_t day = 0;  // days since 1970-01-01
    int second = 0;        // 0 .. 86399
};
LocalTime localTime(std::chrono::system_clock::time_point t, int utcOffsetSeconds);
// "HH:MM" of a second of the day.
std::string clockText(int secondOfDay);
// "YYYY-MM-DD HH:MM" of a local moment.
std::string dateTimeText(LocalTime t);

// How busy something (a vehicle, a stretch of road) is: 1 light, 2 middling,
// 3 heavy. A draw of 0..9 from key and the slot of slotSeconds that now falls
// in, so the same all through the slot; below light gives 1, below middle 2.
// The rush hours (07-09, 17-19) take rushLight and rushMiddle instead.
int busyLevel(std::uint64_t key, LocalTime now, int slotSeconds, int light, int middle, int rushLight, int rushMiddle);

struct Bus {
    int departure = 0;       // index of its trip among the day's departures
    int station = 0;         // the station it stands at or has just left
    bool atStation = false;  // stands at `station`; otherwise runs to station + 1
    int secondsOnTrip = 0;   // since it left the first station
    int vehicle = 0;         // number within the direction's fleet
    bool lastOfDay = false;  // the day's last departure
};

class Schedule {
public:
    // How long before its departure a vehicle stands at the first station.
    static constexpr int kWaitingSeconds = 3600;
    // Vehicles a direction needs: each finishes its trip and stands its wait
    // before its next departure, so that no vehicle waits at the first
    // station while it still runs, nor runs two trips at once.
    static int fleetSize(int tripSeconds, int intervalMinutes);

    Schedule(const CityData& data, const Line& line, std::size_t direction);

    const Line& line() const { return line_; }
    const Direction& direction() const { return line_.directions[direction_]; }
    std::size_t directionIndex() const { return direction_; }
    int stations() const { return int(direction().stops.size()); }
    const Stop& stop(int position) const { return data_.stops[direction().stops[std::size_t(position)]]; }
    const Stop& terminal() const { return stop(stations() - 1); }

    int departures() const;
    int departureSecond(int departure) const;
    int tripSeconds() const;
    // Seconds of the day at which a trip reaches a station.
    int arrivalSecond(int departure, int position) const {
        return departureSecond(departure) + position * line_.hopSeconds;
    }
    // Vehicles of the direction; a vehicle runs every fleetSize()-th trip.
    int fleetSize() const;
    // After the day's last trip has ended (until midnight).
    bool serviceEnded(int secondOfDay) const;
    // The buses on the road, furthest along first.
    std::vector<Bus> busesAt(int secondOfDay) const;
    // Whether a departure's vehicle stands waiting at the first station.
    bool waiting(int departure, int secondOfDay) const {
        const int wait = departureSecond(departure) - secondOfDay;
        return wait > 0 && wait <= kWaitingSeconds;
    }
    // Seconds until the bus stands at the station: 0 while it stands there,
    // negative once it has left it.
    int secondsUntil(const Bus& bus, int position) const;
    // The bus's position in decimal degrees, between the stations it runs.
    std::pair<double, double> position(const Bus& bus) const;

    // A vehicle's number, the digits of its plate "柯A" + number: the RouteID,
    // then the direction and the vehicle in two digits.
    std::string vehicleNumber(int vehicle) const;
    static std::string plate(const std::string& vehicleNumber) { return "柯A" + vehicleNumber; }
    // The vehicle that a number names, if it is one of this direction's.
    std::optional<int> vehicleOf(const std::string& vehicleNumber) const;

private:
    const CityData& data_;
    const Line& line_;
    std::size_t direction_;
};

}  // namespace demo
