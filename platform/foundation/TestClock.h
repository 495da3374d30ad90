#pragma once

// The clock that tests move. Installed, it replaces the steady clock for
// every timer, delay, animation and request time-out. advance() fires what
// falls due in time order, each timer on its own run loop, and returns only
// when every run loop is idle, every thread waits and every request has
// settled, so tests never sleep and never race. Call from the main thread.

#include <functional>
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

    // For a wait that blocks the main thread (a synchronous request): returns
    // once done() holds. Whenever every other thread and run loop is at rest
    // and every request waits on a held reply, the clock moves on to the next
    // deadline (a time-out, a timer on another thread's loop, a timed release
    // of the test's server), firing what falls due there, as real time would
    // have passed; a reply that arrives first wins. The main loop's own work
    // waits until the caller returns, as it would on a blocked thread; the
    // window's wait hook (see MainThreadWait.h) runs as it would. Returns
    // false when nothing can end the wait.
    static bool waitOnMainThread(const std::function<bool()>& done);

    static std::optional<TimePoint> currentTime();
    static std::optional<double> currentWallTime();
};

}  // namespace foundation
