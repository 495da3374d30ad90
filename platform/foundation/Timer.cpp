/*
 * Runs timers for a run loop. The fire date is an atomic tick count, so it can be read and moved
 * from any thread. The loop the timer is on is a weak pointer guarded by loopMutex_, which lets
 * setFireDate wake that loop and lets invalidate take the timer off it. The run loop calls fire on
 * its own thread when the date is due.
 */
#include "Timer.h"

#include "Activity.h"

namespace foundation {

namespace {
// A repeating timer with no period would spin its loop.
constexpr Duration kMinimumInterval = std::chrono::microseconds(100);
}  // namespace

// The first date counts from construction, not from scheduling.
Timer::Timer(Duration interval, bool repeats, Callback callback)
    : interval_(interval < kMinimumInterval ? kMinimumInterval : interval),
      repeats_(repeats),
      callback_(std::move(callback)),
      fireDate_((AppClock::now() + interval_).time_since_epoch().count()) {}

std::shared_ptr<Timer> Timer::make(double intervalSeconds, bool repeats, Callback callback) {
    return std::shared_ptr<Timer>(new Timer(seconds(intervalSeconds), repeats, std::move(callback)));
}

std::shared_ptr<Timer> Timer::scheduled(double intervalSeconds, bool repeats, Callback callback) {
    auto timer = make(intervalSeconds, repeats, std::move(callback));
    RunLoop::current()->addTimer(timer);
    return timer;
}

void Timer::setFireDate(TimePoint date) {
    fireDate_.store(date.time_since_epoch().count());
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(loopMutex_);
        loop = loop_.lock();
    }
    // The woken loop recomputes its wait. activity::changed lets a settling test clock see the new
    // date.
    if (loop) loop->wake();
    activity::changed();
}

TimePoint Timer::fireDate() const { return TimePoint(Duration(fireDate_.load())); }

void Timer::invalidate() {
    // Only the first of concurrent calls removes the timer.
    if (!valid_.exchange(false)) return;
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(loopMutex_);
        loop = loop_.lock();
        loop_.reset();
    }
    if (loop) loop->removeTimer(this);
    activity::changed();
}

void Timer::fire(TimePoint now) {
    if (!valid_.load()) return;
    // Once its target is gone, the timer stops without calling back.
    if (hasTarget_ && target_.expired()) {
        invalidate();
        return;
    }
    if (repeats_) {
        TimePoint next = fireDate() + interval_;
        // Example: interval 1 s, date 10, now 13.5. 11 is already past, so the next date is 14.5,
        // and missed periods do not fire in a burst.
        if (next <= now) next = now + interval_;
        fireDate_.store(next.time_since_epoch().count());
    }
    // Keep ourselves alive through the callback even if it drops the last reference.
    auto self = shared_from_this();
    if (!repeats_) {
        callback_(*this);
        invalidate();
        return;
    }
    callback_(*this);
}

}  // namespace foundation
