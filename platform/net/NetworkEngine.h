#pragma once

// The network thread: every transfer of the HTTP client and the file
// downloader runs here, on libcurl's multi interface. Time-outs are read off
// the application clock, so a test that moves its clock sees them fire.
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
    // Return false to abort the transfer (it then ends with an error).
    std::function<bool(const char* data, std::size_t size)> onData;
    // Each header line of the final response, status line included.
    std::function<void(const std::string& line)> onHeader;
    std::function<void(const TransferResult&)> onDone;
};

class NetworkEngine : public foundation::activity::Participant {
public:
    static NetworkEngine& shared();

    // Starts a transfer; returns its id. onDone runs exactly once, on the
    // network thread (also for a cancelled transfer).
    std::uint64_t start(TransferSpec spec);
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
    void loop();
    void finish(Transfer& t, TransferResult result);
    static std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* user);
    static int prereqCallback(void* user, char*, char*, int, int localPort);

    mutable std::mutex mutex_;
    CURLM* multi_ = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;  // guarded by mutex_
    std::vector<std::uint64_t> toAdd_;
    std::vector<std::uint64_t> toCancel_;
    std::uint64_t nextId_ = 1;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

}  // namespace net::detail
