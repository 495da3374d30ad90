/*
 * Keeps the process-wide bookkeeping a settling test clock reads: a generation counter, a count of
 * busy threads and a list of participants, each in objects made once and never freed. Every change
 * bumps the generation under the state mutex and notifies after releasing it, and waitForChange
 * blocks until the generation differs from a snapshot. A Waiter takes its thread out of the busy
 * count only while it blocks. Participants are called under their list's mutex, which is not
 * recursive, so their methods must not add or remove participants.
 */
#include "Activity.h"

#include <algorithm>
#include <vector>

namespace foundation::activity {

namespace {

// The generation only grows; busy is the number of addBusy calls minus removeBusy calls.
struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::uint64_t generation = 0;
    int busy = 0;
};

State& state() {
    static State* s = new State;  // never destroyed: threads may outlive static destruction
    return *s;
}

std::mutex& participantsMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::vector<Participant*>& participants() {
    static auto* p = new std::vector<Participant*>;
    return *p;
}

// Read once, when a Waiter is constructed: a Waiter uses the flag of the thread that made it.
thread_local bool tTracked = false;

}  // namespace

void addParticipant(Participant* p) {
    {
        std::lock_guard lock(participantsMutex());
        participants().push_back(p);
    }
    // Called after the list's lock is released, so these functions never hold both mutexes at
    // once.
    changed();
}

void removeParticipant(Participant* p) {
    {
        std::lock_guard lock(participantsMutex());
        auto& list = participants();
        list.erase(std::remove(list.begin(), list.end(), p), list.end());
    }
    changed();
}

void changed() {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        ++s.generation;
    }
    s.cv.notify_all();
}

void markCurrentThreadTracked() { tTracked = true; }
bool currentThreadTracked() { return tTracked; }

void addBusy() {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        ++s.busy;
        // The generation moves with busy, so a clock in waitForChange also sees the busy count
        // change.
        ++s.generation;
    }
    s.cv.notify_all();
}

void removeBusy() {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        --s.busy;
        ++s.generation;
    }
    s.cv.notify_all();
}

Waiter::Waiter() : tracked_(tTracked) {}

bool Waiter::wait(std::chrono::steady_clock::duration realLimit) {
    std::unique_lock lock(mutex_);
    // A wake that came before the wait returns at once, leaving the busy count as it was.
    if (woken_) return true;
    waiting_ = true;
    if (tracked_) removeBusy();
    const bool ok = cv_.wait_for(lock, realLimit, [&] { return woken_; });
    if (!ok) {
        // Nobody woke us: count ourselves busy again.
        waiting_ = false;
        if (tracked_) addBusy();
    }
    return ok;
}

void Waiter::wake() {
    {
        std::lock_guard lock(mutex_);
        if (woken_) return;
        woken_ = true;
        // Because waiting_ is cleared under the lock, only one side adds the thread back to busy:
        // here, or the waiter's time-out branch, which runs only when woken_ stayed false.
        if (waiting_) {
            waiting_ = false;
            if (tracked_) addBusy();
        }
        cv_.notify_all();
    }
    // A wait that polls woken() (the main thread moving the test clock) must
    // see a change here, or it may take the waker's next step (leaving the
    // transfer list) for "nothing left that could end the wait".
    changed();
}

bool Waiter::woken() {
    std::lock_guard lock(mutex_);
    return woken_;
}

Snapshot snapshot() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Both values are read under one lock, so they belong to the same moment.
    return {s.generation, s.busy};
}

void waitForChange(std::uint64_t generation, std::chrono::steady_clock::duration limit) {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    s.cv.wait_for(lock, limit, [&] { return s.generation != generation; });
}

bool participantsSettled() {
    std::lock_guard lock(participantsMutex());
    for (auto* p : participants()) {
        if (!p->settled()) return false;
    }
    return true;
}

TimePoint participantsNextEvent() {
    std::lock_guard lock(participantsMutex());
    // With no participants the answer is distantFuture(), just as an empty list counts as settled.
    TimePoint next = distantFuture();
    for (auto* p : participants()) next = std::min(next, p->nextEvent());
    return next;
}

void notifyClockMoved() {
    std::lock_guard lock(participantsMutex());
    for (auto* p : participants()) p->clockMoved();
}

}  // namespace foundation::activity
