#pragma once

// One-shot and repeating timers on a run loop, read off the application clock.
// A fire date in the distant future pauses a timer; one in the distant past
// makes it fire at once and then every period. A timer may be invalidated
// from any thread. A timer made with a weak target never keeps that target
// alive: it stops itself once the target is gone.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "Clock.h"
#include "RunLoop.h"

namespace foundation {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // A timer not yet scheduled; its first fire date is now + interval.
    static std::shared_ptr<Timer> make(double intervalSeconds, bool repeats, Callback callback);
    // The same, calling method on target while the target lives.
    template <class T>
    static std::shared_ptr<Timer> make(double intervalSeconds, bool repeats, const std::shared_ptr<T>& target,
                                       void (T::*method)(Timer&)) {
        std::weak_ptr<T> weak = target;
        auto timer = make(intervalSeconds, repeats, [weak, method](Timer& t) {
            if (auto strong = weak.lock()) ((*strong).*method)(t);
        });
        timer->target_ = std::weak_ptr<void>(weak);
        timer->hasTarget_ = true;
        return timer;
    }

    // Made and scheduled on the calling thread's run loop in the default mode.
    static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats, Callback callback);
    template <class T>
    static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats, const std::shared_ptr<T>& target,
                                            void (T::*method)(Timer&)) {
        auto timer = make(intervalSeconds, repeats, target, method);
        RunLoop::current()->addTimer(timer);
        return timer;
    }

    void setFireDate(TimePoint date);
    TimePoint fireDate() const;
    Duration interval() const { return interval_; }
    bool repeats() const { return repeats_; }

    // Stops the timer for good and removes it from its run loop.
    void invalidate();
    bool isValid() const { return valid_.load(); }

private:
    friend class RunLoop;
    Timer(Duration interval, bool repeats, Callback callback);
    // Called by the run loop on its thread when the timer is due.
    void fire(TimePoint now);

    Duration interval_;
    bool repeats_;
    Callback callback_;
    std::weak_ptr<void> target_;
    bool hasTarget_ = false;
    std::atomic<std::int64_t> fireDate_;
    std::atomic<bool> valid_{true};
    std::mutex loopMutex_;
    std::weak_ptr<RunLoop> loop_;
};

}  // namespace foundation
