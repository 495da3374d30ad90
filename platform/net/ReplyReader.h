#pragma once

// Reads big replies into values, and makes a page's rows of them, off the
// main thread, on a few reader threads that run while there is a job and end
// when none is left, so that the test clock sees them like any other thread
// of the app. Jobs are taken in the order they came, by whichever reader is
// free: one slow read holds one reader, never the replies behind it.
//
// Three kinds of job:
// - a read: a finished request's reply, parsed (and its rows made, see
//   HttpRequest::setRowMaker) and then handed to the main run loop. Every
//   request is read on its own: two requests for one address are two owners'
//   and each gets its own reply. A reply nobody waits for any more (its
//   request cancelled or its callbacks cleared) is passed over at its turn,
//   or given up part way;
// - work: what a page makes off the main thread, passed over at its turn
//   once the page (its owner) has gone;
// - a value let go of: a big value a page no longer needs, freed here so
//   that the main thread does not spend its time freeing it.
// What waits is bounded: at most kMostWaiting jobs and kMostWaitingBytes of
// reply bodies. A read that finds no room makes its request fail, work that
// finds none is refused, and a value finds room always (it is freed where it
// was let go of once the queue is full).
//
// A synchronous request's reply is read on a thread of its own while its
// caller waits (HttpRequest does that), never behind another page's read.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Activity.h"

namespace net {

class HttpRequest;

class ReplyReader {
public:
    // Readers at most, reading at the same time.
    static constexpr std::size_t kReaders = 3;
    // Jobs waiting for a reader, at most.
    static constexpr std::size_t kMostWaiting = 64;
    // Bytes of reply bodies waiting for a reader, at most: eight replies
    // at the size cap.
    static constexpr std::size_t kMostWaitingBytes = std::size_t(64) << 20;

    static ReplyReader& shared();

    // Reads request's finished reply on a reader and then hands it to the
    // main run loop; false (nothing queued) when too many replies wait already.
    bool read(std::shared_ptr<HttpRequest> request);
    // Runs job on a reader unless owner has gone by its turn; false (nothing
    // queued) when too many jobs wait already.
    bool work(std::weak_ptr<const void> owner, std::function<void()> job);
    // Lets go of value on a reader (its destructor runs there).
    template <class T>
    void letGo(T value) {
        enqueueLetGo(Job::holding(std::move(value)));
    }

    // What has been done so far, for tests.
    struct Record {
        std::thread::id lastThread;  // the thread of the last reply read whole or work run
        std::size_t read = 0;        // replies read whole and handed on
        std::size_t dropped = 0;     // reads passed over or given up part way
        std::size_t refused = 0;     // reads and work that found no room
        std::size_t parsed = 0;      // reply bodies parsed whole, on any thread (see HttpRequest)
        std::size_t worked = 0;      // work jobs run
        std::size_t workDropped = 0; // work jobs passed over, their owner gone
        std::size_t mostReading = 0; // the most readers that ran at once
    };
    Record record() const;
    // For tests: while held, no reader takes a further job; readers wait (as
    // idle threads to the test clock), so that a test can act while a reply
    // waits for its turn.
    void holdForTesting(bool held);

    // For HttpRequest: a reply body was parsed whole; a synchronous
    // request's reply was read whole on a thread of its own.
    void countParse();
    void countRead();

private:
    // A move-only job; run() is called at most once, and what it holds is
    // destroyed on the thread that ran or dropped it.
    class Job {
    public:
        enum class Kind { Read, Work, LetGo };
        Job() = default;
        template <class T>
        static Job holding(T value) {
            Job job;
            job.kind = Kind::LetGo;
            job.held_ = std::make_unique<Held<T>>(std::move(value));
            return job;
        }
        Kind kind = Kind::Work;
        std::shared_ptr<HttpRequest> request;  // a read's
        std::size_t bytes = 0;                 // a read's body
        std::weak_ptr<const void> owner;       // work's
        std::function<void()> work;

    private:
        struct HeldBase {
            virtual ~HeldBase() = default;
        };
        template <class T>
        struct Held final : HeldBase {
            explicit Held(T v) : value(std::move(v)) {}
            T value;
        };
        std::unique_ptr<HeldBase> held_;
    };

    ReplyReader() = default;
    // Queues job, unless there is no room (then false and job is left with
    // the caller); starts a reader when none is free.
    bool enqueue(Job& job);
    void enqueueLetGo(Job job);
    // A reader's loop: takes the jobs in order until none is left.
    void serveJobs();
    // Runs one job; whether a read was handed on.
    void runJob(Job& job);
    // Drops queued reads nobody waits for and work whose owner has gone. With mutex_ held.
    void dropUnwantedLocked(std::vector<Job>& dropped);

    mutable std::mutex mutex_;
    std::vector<Job> waiting_;  // in order of arrival
    std::size_t waitingBytes_ = 0;
    std::size_t readers_ = 0;   // reader threads running
    std::size_t busyReaders_ = 0;
    Record record_;
    bool held_ = false;
    std::vector<std::shared_ptr<foundation::activity::Waiter>> heldReaders_;
};

}  // namespace net
