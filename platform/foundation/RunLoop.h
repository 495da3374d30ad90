#pragma once

// Run loops: one per thread, created on first use. The main thread's loop
// runs all screen work; a foundation::Thread may run a loop of its own with
// its own timers (the refresh threads do).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Clock.h"

namespace foundation {

class Timer;

enum class RunLoopMode {
    Default,   // ordinary running
    Tracking,  // while the rider drags a scroll view: default-mode timers wait
};

class RunLoop : public std::enable_shared_from_this<RunLoop> {
public:
    ~RunLoop();

    // The calling thread's run loop (the main loop on the main thread).
    static std::shared_ptr<RunLoop> current();
    static std::shared_ptr<RunLoop> main();
    // Makes the calling thread the main thread, with a new, empty main run loop.
    static void setMainThread();
    static bool isMainThread();
    // Called as a foundation::Thread ends: its loop will never run again, so
    // whatever is left on it is dropped.
    static void currentThreadEnding();

    // Hands a block to this loop's thread; thread-safe.
    void perform(std::function<void()> block);

    // Schedules a timer here. Common-mode timers also fire while tracking.
    void addTimer(const std::shared_ptr<Timer>& timer, bool commonModes = false);

    // Runs until no timer or block is left, or until stop().
    void run();
    // Runs blocks and due timers, waiting for them, until the application clock reaches limit.
    void runUntil(TimePoint limit);
    // The same, returning also as soon as done() holds; done() is asked before
    // the first wait and after every block or timer, so a loop whose end is
    // decided by its own work sleeps until that work is due.
    void runUntil(TimePoint limit, const std::function<bool()>& done);
    // Runs what is due now, without waiting. Returns whether anything ran.
    bool runPending();
    void stop();

    // Called (on the posting thread, outside the loop's lock) whenever a block,
    // a timer, a mode change or a stop is handed to this loop, so that a
    // thread that sleeps elsewhere than in this loop (the window's event wait)
    // can be woken. Set before the loop is shared with other threads' work.
    void setWakeHook(std::function<void()> hook);

    // Work is expected on this loop within about `window` of real time (the
    // reply of a request to a near server): until then a loop that falls idle
    // keeps looking for what is handed to it, yielding the processor, before
    // it sleeps, as waking a sleeping thread takes longer than such a reply.
    // Past the window it sleeps as ever; under the test clock it never looks.
    void expectWorkWithin(std::chrono::steady_clock::duration window);

    void setMode(RunLoopMode mode);
    RunLoopMode mode() const;

    // Told on the loop's thread as each pass of this loop begins (true) and
    // ends (false); a pass runs one block or one due timer. For measuring how
    // long the loop is held at a stretch; unset, a pass pays one load for it.
    using PassObserver = void (*)(bool began);
    void setPassObserver(PassObserver observer) { passObserver_.store(observer, std::memory_order_relaxed); }

    std::size_t timerCount() const;
    std::thread::id thread() const { return thread_; }

    // For the test clock.
    bool hasDueWork() const;
    TimePoint nextFireDate() const;
    void wake();
    static std::vector<std::shared_ptr<RunLoop>> all();

private:
    friend class Timer;
    explicit RunLoop(std::thread::id thread);
    static std::shared_ptr<RunLoop> make(std::thread::id thread);

    // One step: runs one block or one due timer. Returns false when nothing was due.
    bool step(std::unique_lock<std::mutex>& lock);
    bool dueLocked(TimePoint now) const;
    TimePoint nextFireDateLocked() const;
    void removeTimer(const Timer* timer);
    void waitLocked(std::unique_lock<std::mutex>& lock, TimePoint until);
    // Wakes this loop's wait and the wake hook.
    void notify();
    // Looks (yielding) until notify() has run since the count `seen` (returns
    // true) or until passes (false). Called unlocked.
    bool spinForWork(std::uint64_t seen, std::chrono::steady_clock::time_point until);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> blocks_;
    struct Entry {
        std::shared_ptr<Timer> timer;
        bool common;
    };
    std::vector<Entry> timers_;
    bool stop_ = false;
    bool orphaned_ = false;
    bool inRun_ = false;  // inside run(), which returns once nothing is left
    RunLoopMode mode_ = RunLoopMode::Default;
    std::thread::id thread_;
    std::mutex hookMutex_;
    std::shared_ptr<std::function<void()>> wakeHook_;
    // Bumped by every notify(); read by a spinning wait.
    std::atomic<std::uint64_t> notified_{0};
    // Steady-clock ticks until which a wait spins first.
    std::atomic<std::int64_t> spinUntil_{0};
    std::atomic<PassObserver> passObserver_{nullptr};
};

}  // namespace foundation
