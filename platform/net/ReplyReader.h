#pragma once

// Reads big replies (and other texts of megabytes, such as a stored reply)
// into values off the main thread, one at a time, on a thread that runs
// while there is something to read and ends when nothing is left, so that
// the test clock sees it like any other thread of the app. What waits for
// its turn is bounded by construction: one read per key (a request's address,
// a stored value's key) waits at most, the newer taking the older one's place.
// A read that nobody waits for any more is passed over, or given up part way.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace foundation::activity {
class Waiter;
}

namespace net {

class HttpRequest;

class ReplyReader {
public:
    static ReplyReader& shared();

    // Runs read on the reader's thread once the reads before it are done,
    // unless a newer read of the same key takes its place first. read returns
    // whether it read and handed on its value (false: given up, unwanted);
    // then, once the read is counted, runs done there (if given).
    void read(std::string key, std::function<bool()> read, std::function<void()> done = {});
    // Reads request's reply into values, then hands it to the main run loop.
    void read(std::shared_ptr<HttpRequest> request);
    // Runs work on the reader's thread once the reads before it are done,
    // never replaced and not counted as a read: what a page makes of a reply
    // it took (its rows' models), or a big value let go of, so that neither
    // costs the main thread.
    void run(std::function<void()> work);

    // What has been read so far, for tests.
    struct Record {
        std::thread::id lastThread;  // the thread of the last value read whole
        std::size_t read = 0;        // values read whole and handed on
        std::size_t dropped = 0;     // reads replaced, passed over or given up part way
    };
    Record record() const;
    // For tests: while held, the reader takes no further read and waits (as
    // an idle thread to the test clock), so that a test can act while a
    // reply waits for its turn.
    void holdForTesting(bool held);

private:
    struct Job {
        std::string key;  // empty: work run, never replaced
        std::function<bool()> read;
        std::function<void()> done;
    };
    void enqueue(Job job);
    void run();

    mutable std::mutex mutex_;
    std::deque<Job> waiting_;
    bool running_ = false;
    Record record_;
    bool held_ = false;
    std::shared_ptr<foundation::activity::Waiter> release_;
};

}  // namespace net
