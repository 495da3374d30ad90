#pragma once

// The network thread: the transfers of the HTTP client and the file
// downloader run here, on libcurl's multi interface; a synchronous request
// on the program's own clock runs on its calling thread instead (runHere),
// with the same options and bookkeeping. Time-outs are read off the
// application clock, so a test that moves its clock sees them fire.
// Internal to the net layer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Activity.h"

typedef void CURL;
typedef void CURLM;

namespace net::detail {

struct TransferResult {
    bool ok = false;          // the exchange completed with an HTTP response
    bool timedOut = false;
    bool cancelled = false;
    std::string error;        // the transport error when !ok
    long status = 0;
    std::string body;         // unless the transfer streams it to onData
    std::string contentType;  // the reply's Content-Type, "" without one
};

// What a transfer asks of the engine. The callbacks run on the network thread.
struct TransferSpec {
    std::string url;
    bool post = false;
    std::string postBody;
    std::string range;        // "123-" asks for the rest from byte 123
    // Fixed time-out from the start (seconds), or, with idleTimeout, the time
    // allowed without any byte arriving.
    double timeout = 10;
    bool idleTimeout = false;
    // With lowSpeedBytes above 0, the transfer times out when, once the
    // reply has begun, fewer bytes than that arrive within lowSpeedSeconds
    // of its first byte or of the last time they did.
    std::size_t lowSpeedBytes = 0;
    double lowSpeedSeconds = 0;
    // Return false to abort the transfer (it then ends with an error).
    std::function<bool(const char* data, std::size_t size)> onData;
    // Each header line of the final response, status line included.
    std::function<void(const std::string& line)> onHeader;
    // The result's body may be moved out: it is not used after.
    std::function<void(TransferResult&)> onDone;
};

class NetworkEngine : public foundation::activity::Participant {
public:
    static NetworkEngine& shared();

    // Starts a transfer; returns its id. onDone runs exactly once, on the
    // network thread (also for a cancelled transfer).
    std::uint64_t start(TransferSpec spec);
    // Runs a transfer on the calling thread, on a multi handle of the thread's
    // own (no hop to the network thread and back), returning after onDone has
    // run there. started() gets the id first, for cancel() from other threads.
    // The time-out is read off the application clock, but only the test clock's
    // own thread moves that clock: under a test clock use start().
    void runHere(TransferSpec spec, const std::function<void(std::uint64_t)>& started);
    void cancel(std::uint64_t id);

    // The test harness says which connections its server holds on purpose
    // (by the client's local port), so that a settling clock does not wait
    // for them.
    static void setHeldConnectionTest(std::function<bool(int localPort)> test);

    foundation::TimePoint nextEvent() const override;
    bool settled() const override;
    void clockMoved() override;

    ~NetworkEngine() override;

private:
    NetworkEngine();
    struct Transfer;
    std::unique_ptr<Transfer> makeTransfer(TransferSpec spec);
    void loop();
    // One round of work on a multi handle; returns how long it may then sleep
    // (ms), and through finished whether a transfer ended in it.
    long pump(CURLM* multi, bool* finished = nullptr);
    // After a transfer ended with nothing else in flight the network thread
    // looks (yielding) for the next one for a moment before it sleeps: a
    // caller that reacts to a reply by asking again would otherwise wait for
    // the thread to wake. Returns whether a transfer was handed over meanwhile.
    bool linger();
    // Tells the network thread that there is new work for it.
    void handOver();
    void finish(Transfer& t, TransferResult result);
    static std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* user);
    static int prereqCallback(void* user, char*, char*, int, int localPort);

    mutable std::mutex mutex_;
    CURLM* multi_ = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;  // guarded by mutex_
    std::vector<CURL*> idleHandles_;  // guarded by mutex_
    std::vector<std::uint64_t> toAdd_;
    std::vector<std::uint64_t> toCancel_;
    std::uint64_t nextId_ = 1;
    std::atomic<bool> quit_{false};
    std::atomic<std::uint64_t> handedOver_{0};  // bumped by start() and cancel()
    std::atomic<bool> lingering_{false};        // the network thread looks at handedOver_
    std::thread thread_;
};

}  // namespace net::detail
