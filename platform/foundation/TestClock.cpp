#include "TestClock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Activity.h"
#include "MainThreadWait.h"
#include "RunLoop.h"

namespace foundation {

namespace {

// Virtual time starts well away from zero so "now - interval" stays meaningful.
constexpr std::int64_t kStart = std::int64_t(1000) * 1000000000;

std::atomic<bool> gInstalled{false};
std::atomic<std::int64_t> gNow{kStart};
std::atomic<double> gWallStart{0};

// How long (real time) settling may take before the test is declared stuck.
constexpr auto kSettleLimit = std::chrono::seconds(60);

void setNow(TimePoint t) {
    gNow.store(t.time_since_epoch().count());
    for (auto& loop : RunLoop::all()) loop->wake();
    activity::notifyClockMoved();
    activity::changed();
}

// `except`: a loop that cannot run now (the main loop while its thread is blocked).
bool loopsAtRest(const RunLoop* except = nullptr) {
    for (auto& loop : RunLoop::all()) {
        if (loop.get() != except && loop->hasDueWork()) return false;
    }
    return true;
}

TimePoint nextEvent(const RunLoop* except = nullptr) {
    TimePoint next = activity::participantsNextEvent();
    for (auto& loop : RunLoop::all()) {
        if (loop.get() != except) next = std::min(next, loop->nextFireDate());
    }
    return next;
}

}  // namespace

void TestClock::install(double wallStart) {
    gNow.store(kStart);
    gWallStart.store(wallStart);
    gInstalled.store(true);
}

void TestClock::uninstall() { gInstalled.store(false); }

bool TestClock::installed() { return gInstalled.load(); }

std::optional<TimePoint> TestClock::currentTime() {
    if (!gInstalled.load(std::memory_order_relaxed)) return std::nullopt;
    return TimePoint(Duration(gNow.load()));
}

std::optional<double> TestClock::currentWallTime() {
    if (!gInstalled.load(std::memory_order_relaxed)) return std::nullopt;
    return gWallStart.load() + double(gNow.load() - kStart) / 1e9;
}

void TestClock::settle() {
    const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
    auto main = RunLoop::main();
    for (;;) {
        if (main->runPending()) continue;
        const auto before = activity::snapshot();
        const bool atRest = before.busy == 0 && loopsAtRest() && activity::participantsSettled();
        const auto after = activity::snapshot();
        if (atRest && before.generation == after.generation) return;
        if (std::chrono::steady_clock::now() > limit) {
            std::fprintf(stderr, "TestClock: the app did not come to rest within %lld s (busy threads: %d)\n",
                         static_cast<long long>(kSettleLimit.count()), after.busy);
            std::abort();
        }
        if (!main->hasDueWork()) activity::waitForChange(after.generation, std::chrono::milliseconds(20));
    }
}

bool TestClock::waitOnMainThread(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
    const auto main = RunLoop::main();
    for (;;) {
        // The window draws meanwhile, as it does while a real clock waits.
        runMainThreadWaitHook();
        // The generation is read before done(): whatever ends the wait after
        // this point also bumps it, so the wait below cannot miss it.
        const auto before = activity::snapshot();
        if (done()) return true;
        const bool atRest = before.busy == 0 && loopsAtRest(main.get()) && activity::participantsSettled();
        const auto after = activity::snapshot();
        if (atRest && before.generation == after.generation) {
            const TimePoint now = AppClock::now();
            const TimePoint next = nextEvent(main.get());
            if (next > now && next < distantFuture()) {
                setNow(next);
                continue;
            }
            if (next >= distantFuture()) return done();  // nothing is left that could end it
        }
        if (std::chrono::steady_clock::now() > limit) return false;
        activity::waitForChange(after.generation, std::chrono::milliseconds(20));
    }
}

void TestClock::advance(double s) {
    settle();
    const TimePoint target = AppClock::now() + seconds(s);
    for (;;) {
        const TimePoint now = AppClock::now();
        const TimePoint next = nextEvent();
        if (next > target || next <= now) break;
        setNow(next);
        settle();
    }
    if (AppClock::now() < target) setNow(target);
    settle();
}

}  // namespace foundation
