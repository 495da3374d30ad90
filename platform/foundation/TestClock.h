#pragma once

// The clock that tests move. Installed, it replaces the steady clock for
// every timer, delay, animation and request time-out. advance() fires what
// falls due in time order, each timer on its own run loop, and returns only
// when every run loop is idle, every thread waits and every request has
// settled, so tests never sleep and never race. Call from the main thread.

#include <optional>

#include "Clock.h"

namespace foundation {

class TestClock {
public:
    // wallStart: the wall-clock time (seconds since the Unix epoch) at which the test starts.
    static void install(double wallStart = 1772323200.0 /* 2026-03-01 00:00 UTC */);
    static void uninstall();
    static bool installed();

    static void advance(double seconds);
    // Runs everything that is due now and waits until the app is at rest.
    static void settle();

    static std::optional<TimePoint> currentTime();
    static std::optional<double> currentWallTime();
};

}  // namespace foundation
