#pragma once

// A repeating timer on a thread of its own: the thread makes its run loop,
// schedules the timer there and runs the loop until the timer is stopped,
// then logs "多线程结束" and ends. The tick runs on that thread; it must only
// read state that is safe to share and hand screen work to the main thread.
//
// Every use of the timer is serialised: pause, resume and stop may come from
// any thread at any time, also before the thread has scheduled its timer.
// Stop is for good: the timer is invalidated on its own thread (whose run
// loop then has nothing left and returns), and a stop that comes before the
// thread scheduled its timer still ends the thread. A paused timer that is
// resumed fires at once and then keeps its period.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

class ThreadTimer : public std::enable_shared_from_this<ThreadTimer> {
public:
    using Tick = std::function<void()>;

    // Starts the thread; the first tick comes one period after it scheduled the timer.
    static std::shared_ptr<ThreadTimer> start(double periodSeconds, Tick tick, std::string threadName);

    void pause();
    void resume();
    void stop();

    bool isStopped() const;
    // Whether the thread has scheduled its timer and it was not stopped yet.
    bool hasTimer() const;

    explicit ThreadTimer(double periodSeconds, Tick tick);

private:
    void threadBody();

    mutable std::mutex mutex_;
    const double period_;
    const Tick tick_;
    bool stopped_ = false;
    bool paused_ = false;
    std::shared_ptr<foundation::Timer> timer_;
    std::weak_ptr<foundation::RunLoop> loop_;
};
