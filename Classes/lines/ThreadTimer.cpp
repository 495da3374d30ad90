/*
 * Runs a repeating tick on a detached thread of its own. start makes the object and hands a strong
 * reference to that thread. The thread's body schedules the timer on its own run loop and then
 * runs the loop. pause, resume and stop may come from other threads, and they meet the body only
 * through mutex_, the two flags and timer_.
 */
#include "lines/ThreadTimer.h"

#include "foundation/Log.h"
#include "foundation/Thread.h"

ThreadTimer::ThreadTimer(double periodSeconds, Tick tick)
    : period_(periodSeconds >= 1 ? periodSeconds : 1), tick_(std::move(tick)) {}

std::shared_ptr<ThreadTimer> ThreadTimer::start(double periodSeconds, Tick tick, std::string threadName) {
    auto t = std::make_shared<ThreadTimer>(periodSeconds, std::move(tick));
    foundation::Thread::detach([t] { t->threadBody(); }, std::move(threadName));
    return t;
}

void ThreadTimer::threadBody() {
    auto loop = foundation::RunLoop::current();
    // Weak, because timer_ holds this closure: a strong capture would keep the object alive in a
    // cycle.
    std::weak_ptr<ThreadTimer> weak = shared_from_this();
    auto timer = foundation::Timer::make(period_, true, [weak](foundation::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            if (self->stopped_) return;
        }
        self->tick_();
    });
    {
        std::lock_guard lock(mutex_);
        // A stop that comes before this point ends the thread without scheduling anything.
        if (stopped_) {
            foundation::log("多线程结束");
            return;
        }
        if (paused_) timer->setFireDate(foundation::distantFuture());
        timer_ = timer;
        loop_ = loop;
        loop->addTimer(timer);
    }
    loop->run();
    foundation::log("多线程结束");
}

void ThreadTimer::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
    if (timer_) timer_->setFireDate(foundation::distantFuture());
}

void ThreadTimer::resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    if (timer_) timer_->setFireDate(foundation::distantPast());
}

void ThreadTimer::stop() {
    std::shared_ptr<foundation::Timer> timer;
    std::shared_ptr<foundation::RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        // Moved out, so hasTimer reports false once stopped.
        timer = std::move(timer_);
        loop = loop_.lock();
    }
    if (!timer) return;
    if (loop) {
        loop->perform([timer] { timer->invalidate(); });
    } else {
        timer->invalidate();
    }
}

bool ThreadTimer::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool ThreadTimer::hasTimer() const {
    std::lock_guard lock(mutex_);
    return timer_ != nullptr;
}
