#pragma once

// The application clock. Every timer, delay, animation and request time-out
// reads it. The program runs on the steady clock; tests install a TestClock
// and move time themselves (see TestClock.h).

#include <chrono>
#include <cstdint>

namespace foundation {

struct AppClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<AppClock, duration>;
    static constexpr bool is_steady = true;
    static time_point now();
};

using Duration = AppClock::duration;
using TimePoint = AppClock::time_point;

// Far enough from any real time that arithmetic with a few periods never overflows.
constexpr TimePoint distantPast() { return TimePoint(Duration(-(std::int64_t(1) << 61))); }
constexpr TimePoint distantFuture() { return TimePoint(Duration(std::int64_t(1) << 61)); }

// Rounded to the nearest nanosecond, so that 0.3 + 0.7 seconds make exactly one.
constexpr Duration seconds(double s) { return Duration(static_cast<std::int64_t>(s * 1e9 + (s >= 0 ? 0.5 : -0.5))); }
constexpr double toSeconds(Duration d) { return static_cast<double>(d.count()) / 1e9; }

// Wall-clock time (seconds since the Unix epoch) as the application sees it:
// the system's in the program, a fixed start that moves with the test clock in tests.
double wallNow();

// True while a TestClock is installed.
bool usingTestClock();

}  // namespace foundation
