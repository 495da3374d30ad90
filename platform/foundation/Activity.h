#pragma once

// Bookkeeping that lets a test clock know when the app has come to rest:
// which threads are busy, which run loops and clients still have work, and
// what they wait for on the application clock. Used by the platform layers
// (run loops, threads, the HTTP client); the app's own code never calls it.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Clock.h"

namespace foundation::activity {

// Something that a settling test clock waits on besides run loops and threads
// (the HTTP client's transfers).
class Participant {
public:
    virtual ~Participant() = default;
    // The earliest point on the application clock at which it has something to do
    // (a time-out), or distantFuture().
    virtual TimePoint nextEvent() const = 0;
    // True when nothing it runs can still produce work without the clock moving.
    virtual bool settled() const = 0;
    // The test clock moved: look at the time again.
    virtual void clockMoved() = 0;
};

void addParticipant(Participant* p);
void removeParticipant(Participant* p);

// Every change that could end or start work bumps the generation and wakes a
// settling clock.
void changed();

// Busy threads: every foundation::Thread counts as busy from the moment it is
// started until it ends, except while it waits (Waiter below).
void markCurrentThreadTracked();
bool currentThreadTracked();
void addBusy();
void removeBusy();

// A one-shot wait of the calling thread that a waker ends. While it waits the
// thread is not busy; wake() counts it busy again before it signals, so that
// there is no moment in which the woken thread looks idle.
class Waiter {
public:
    Waiter();
    // Blocks until wake(), or until the real-time limit (steady clock) passes;
    // returns false on the limit.
    bool wait(std::chrono::steady_clock::duration realLimit);
    void wake();
    bool woken();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    bool waiting_ = false;
    bool tracked_;
};

// For the test clock: snapshot of the state.
struct Snapshot {
    std::uint64_t generation;
    int busy;
};
Snapshot snapshot();
// Waits until the generation differs from the given one or the real-time limit passes.
void waitForChange(std::uint64_t generation, std::chrono::steady_clock::duration limit);
bool participantsSettled();
TimePoint participantsNextEvent();
void notifyClockMoved();

}  // namespace foundation::activity
