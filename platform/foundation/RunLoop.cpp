/*
 * Keeps one run loop per thread plus a main loop, each with a queue of blocks and a list of timers
 * guarded by its mutex. Other threads hand over work with perform or addTimer, and notify bumps a
 * counter, wakes the condition variable and calls an optional wake hook. The owning thread drains
 * work with run, runUntil or runPending; each step runs one block, or else the earliest due timer,
 * with the lock released. Between steps waitLocked sleeps until the next fire date, may first spin
 * after expectWorkWithin, and drops the thread from the busy count while asleep.
 */
#include "RunLoop.h"

#include <algorithm>

#include "Activity.h"
#include "Timer.h"

namespace foundation {

namespace {

// Process-wide list of loops, held weakly so loops of ended threads drop out, plus the main loop
// and its thread.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<RunLoop>> loops;
    std::shared_ptr<RunLoop> main;
    std::thread::id mainThread;
};

Registry& registry() {
    // Never freed, so loops can still reach it during static destruction.
    static Registry* r = new Registry;
    return *r;
}

// The loop of a non-main thread, made on first use by current and dropped by currentThreadEnding.
thread_local std::shared_ptr<RunLoop> tCurrent;

std::chrono::steady_clock::time_point toSteady(TimePoint t) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(t.time_since_epoch()));
}

}  // namespace

RunLoop::RunLoop(std::thread::id thread) : thread_(thread) {}

RunLoop::~RunLoop() = default;

std::shared_ptr<RunLoop> RunLoop::make(std::thread::id thread) {
    std::shared_ptr<RunLoop> loop(new RunLoop(thread));
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto& loops = r.loops;
    // Expired entries are pruned on each make, so the list grows only with live loops.
    loops.erase(std::remove_if(loops.begin(), loops.end(), [](const auto& w) { return w.expired(); }), loops.end());
    loops.push_back(loop);
    return loop;
}

std::shared_ptr<RunLoop> RunLoop::current() {
    // The main thread always gets the registry's main loop, never a thread_local one.
    if (isMainThread()) return main();
    if (!tCurrent) tCurrent = make(std::this_thread::get_id());
    return tCurrent;
}

std::shared_ptr<RunLoop> RunLoop::main() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.main) {
        // Nobody declared a main thread: the first caller's thread is taken as it.
        r.mainThread = std::this_thread::get_id();
        r.main.reset(new RunLoop(r.mainThread));
        r.loops.push_back(r.main);
    }
    return r.main;
}

void RunLoop::setMainThread() {
    auto& r = registry();
    std::shared_ptr<RunLoop> old;
    {
        std::lock_guard lock(r.mutex);
        // The previous main loop is swapped out under the registry lock; its timers and blocks are
        // cleared afterwards under its own lock.
        old = std::move(r.main);
        r.mainThread = std::this_thread::get_id();
        r.main.reset(new RunLoop(r.mainThread));
        r.loops.push_back(r.main);
    }
    if (old) {
        // Timers of the old loop must not hold their targets any longer.
        std::vector<Entry> timers;
        {
            std::lock_guard lock(old->mutex_);
            timers.swap(old->timers_);
            old->blocks_.clear();
        }
        for (auto& e : timers) e.timer->valid_ = false;
    }
    activity::changed();
}

void RunLoop::currentThreadEnding() {
    if (!tCurrent) return;
    std::vector<Entry> timers;
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard lock(tCurrent->mutex_);
        // Later perform and addTimer calls see orphaned_ and drop their work instead of queuing it
        // on a loop nobody runs.
        tCurrent->orphaned_ = true;
        timers.swap(tCurrent->timers_);
        blocks.swap(tCurrent->blocks_);
    }
    // The dropped timers and blocks are released when this function returns, outside the lock.
    for (auto& e : timers) e.timer->valid_ = false;
    tCurrent.reset();
    activity::changed();
}

bool RunLoop::isMainThread() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.main && r.mainThread == std::this_thread::get_id();
}

std::vector<std::shared_ptr<RunLoop>> RunLoop::all() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::shared_ptr<RunLoop>> out;
    for (auto& w : r.loops) {
        if (auto l = w.lock()) out.push_back(std::move(l));
    }
    return out;
}

void RunLoop::perform(std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        if (orphaned_) return;
        blocks_.push_back(std::move(block));
    }
    notify();
    activity::changed();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, bool commonModes) {
    if (!timer || !timer->isValid()) return;
    {
        std::lock_guard timerLock(timer->loopMutex_);
        timer->loop_ = weak_from_this();
    }
    {
        std::lock_guard lock(mutex_);
        if (orphaned_) return;
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Entry& e) { return e.timer == timer; });
        // Adding a timer already listed only wakes the loop.
        if (it == timers_.end()) timers_.push_back({timer, commonModes});
    }
    notify();
    activity::changed();
}

void RunLoop::removeTimer(const Timer* timer) {
    {
        std::lock_guard lock(mutex_);
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [&](const Entry& e) { return e.timer.get() == timer; }),
                      timers_.end());
    }
    notify();
    activity::changed();
}

bool RunLoop::dueLocked(TimePoint now) const {
    // Queued blocks or a pending stop count as due at once.
    if (!blocks_.empty() || stop_) return true;
    // A loop in run() with nothing left is about to return: still work to do.
    if (inRun_ &&
        std::none_of(timers_.begin(), timers_.end(), [](const Entry& e) { return e.timer->isValid(); })) {
        return true;
    }
    for (const auto& e : timers_) {
        if (!e.timer->isValid()) continue;
        // In Tracking mode only timers added for common modes count.
        if (mode_ == RunLoopMode::Tracking && !e.common) continue;
        if (e.timer->fireDate() <= now) return true;
    }
    return false;
}

TimePoint RunLoop::nextFireDateLocked() const {
    TimePoint next = distantFuture();
    for (const auto& e : timers_) {
        if (!e.timer->isValid()) continue;
        if (mode_ == RunLoopMode::Tracking && !e.common) continue;
        next = std::min(next, e.timer->fireDate());
    }
    return next;
}

bool RunLoop::step(std::unique_lock<std::mutex>& lock) {
    // The observer, if set, is told before and after each piece of work, with the lock released.
    const PassObserver observe = passObserver_.load(std::memory_order_relaxed);
    if (!blocks_.empty()) {
        // One block per step, oldest first; blocks always go before timers.
        auto block = std::move(blocks_.front());
        blocks_.pop_front();
        lock.unlock();
        if (observe) observe(true);
        block();
        block = nullptr;  // destroy captures outside the lock
        if (observe) observe(false);
        lock.lock();
        return true;
    }
    const TimePoint now = AppClock::now();
    std::shared_ptr<Timer> due;
    TimePoint dueDate = distantFuture();
    for (const auto& e : timers_) {
        if (!e.timer->isValid()) continue;
        if (mode_ == RunLoopMode::Tracking && !e.common) continue;
        const TimePoint d = e.timer->fireDate();
        // The due timer with the earliest fire date wins: with dates 2 and 3 both past at time 4,
        // date 2 fires now and date 3 on the next step.
        if (d <= now && (!due || d < dueDate)) {
            due = e.timer;
            dueDate = d;
        }
    }
    if (!due) return false;
    lock.unlock();
    if (observe) observe(true);
    due->fire(now);
    due.reset();
    if (observe) observe(false);
    lock.lock();
    return true;
}

void RunLoop::expectWorkWithin(std::chrono::steady_clock::duration window) {
    const std::int64_t until = (std::chrono::steady_clock::now() + window).time_since_epoch().count();
    std::int64_t seen = spinUntil_.load(std::memory_order_relaxed);
    // The compare-and-swap only moves the deadline later; a shorter window never cuts an earlier
    // one short.
    while (seen < until && !spinUntil_.compare_exchange_weak(seen, until, std::memory_order_relaxed)) {
    }
}

bool RunLoop::spinForWork(std::uint64_t seen, std::chrono::steady_clock::time_point until) {
    for (unsigned n = 0;; ++n) {
        // Any notify since seen ends the spin with work found.
        if (notified_.load() != seen) return true;
        // The clock is read only now and then: it costs more than a look at the counter.
        if ((n & 7) == 0 && std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
}

void RunLoop::waitLocked(std::unique_lock<std::mutex>& lock, TimePoint until) {
    // Spinning happens only on the real clock and only before the deadline set by
    // expectWorkWithin.
    if (!usingTestClock()) {
        const auto spinEnd = std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(spinUntil_.load(std::memory_order_relaxed)));
        if (spinEnd > std::chrono::steady_clock::now()) {
            // Whatever is handed over from here on bumps the counter after it is
            // queued: seen again under the lock, or its notify ends the wait below.
            const std::uint64_t seen = notified_.load();
            lock.unlock();
            // The spin stops at the spin deadline or the next fire date, whichever is sooner.
            spinForWork(seen, until >= distantFuture() ? spinEnd : std::min(spinEnd, toSteady(until)));
            lock.lock();
            // Work arrived during the spin: return without sleeping so the caller steps again.
            if (notified_.load() != seen) return;
        }
    }
    const bool tracked = activity::currentThreadTracked();
    // The thread leaves the busy count while asleep and rejoins it on waking.
    if (tracked) activity::removeBusy();
    if (usingTestClock() || until >= distantFuture()) {
        // The test clock wakes every loop when it moves.
        cv_.wait(lock);
    } else {
        // Sleeps until the next fire date; a notify ends the sleep sooner.
        cv_.wait_until(lock, toSteady(until));
    }
    if (tracked) activity::addBusy();
}

void RunLoop::run() {
    std::unique_lock lock(mutex_);
    inRun_ = true;
    for (;;) {
        if (stop_) {
            stop_ = false;
            break;
        }
        if (step(lock)) continue;
        const bool anyTimer =
            std::any_of(timers_.begin(), timers_.end(), [](const Entry& e) { return e.timer->isValid(); });
        // run returns when neither blocks nor valid timers are left, or after stop.
        if (!anyTimer && blocks_.empty()) break;
        // The clock may have moved since step read it; a timer due by now is taken by looping
        // instead of sleeping.
        if (dueLocked(AppClock::now())) continue;
        waitLocked(lock, nextFireDateLocked());
    }
    inRun_ = false;
}

void RunLoop::runUntil(TimePoint limit) { runUntil(limit, {}); }

void RunLoop::runUntil(TimePoint limit, const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) {
            stop_ = false;
            return;
        }
        // done is called with the lock released so it may queue work on this loop.
        if (done) {
            lock.unlock();
            const bool finished = done();
            lock.lock();
            if (finished) return;
        }
        if (step(lock)) continue;
        const TimePoint now = AppClock::now();
        // Returns once the limit has passed, even with later timers left.
        if (now >= limit) return;
        if (dueLocked(now)) continue;
        if (usingTestClock()) return;  // time only moves when the test moves it
        // Sleeps no later than the limit or the next fire date.
        waitLocked(lock, std::min(limit, nextFireDateLocked()));
    }
}

bool RunLoop::runPending() {
    std::unique_lock lock(mutex_);
    stop_ = false;  // only a loop inside run() can be stopped
    bool ran = false;
    while (step(lock)) ran = true;
    return ran;
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    notify();
}

void RunLoop::setMode(RunLoopMode mode) {
    {
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }
    notify();
    activity::changed();
}

RunLoopMode RunLoop::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

std::size_t RunLoop::timerCount() const {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(timers_.begin(), timers_.end(), [](const Entry& e) { return e.timer->isValid(); }));
}

bool RunLoop::hasDueWork() const {
    std::lock_guard lock(mutex_);
    return dueLocked(AppClock::now());
}

TimePoint RunLoop::nextFireDate() const {
    std::lock_guard lock(mutex_);
    return nextFireDateLocked();
}

void RunLoop::setWakeHook(std::function<void()> hook) {
    // Held by shared_ptr so notify can call its copy outside hookMutex_ while setWakeHook replaces
    // it.
    auto shared = hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
    std::lock_guard lock(hookMutex_);
    wakeHook_ = std::move(shared);
}

void RunLoop::notify() {
    // The counter moves before the wakeups so a spinning waiter sees it.
    notified_.fetch_add(1);
    cv_.notify_all();
    std::shared_ptr<std::function<void()>> hook;
    {
        std::lock_guard lock(hookMutex_);
        hook = wakeHook_;
    }
    if (hook) (*hook)();
}

void RunLoop::wake() {
    { std::lock_guard lock(mutex_); }
    // Unlike notify, wake calls no wake hook and reports no activity change.
    notified_.fetch_add(1);
    cv_.notify_all();
}

}  // namespace foundation
