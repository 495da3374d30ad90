/*
 * Each reading asks the TestClock first and uses the real clock only when it gives nothing: steady
 * time for AppClock, system time in seconds for wallNow.
 */
#include "Clock.h"

#include "TestClock.h"

namespace foundation {

AppClock::time_point AppClock::now() {
    if (auto t = TestClock::currentTime()) return *t;
    return time_point(std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
}

double wallNow() {
    if (auto w = TestClock::currentWallTime()) return *w;
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool usingTestClock() { return TestClock::installed(); }

}  // namespace foundation
