#include "NetworkEngine.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "HttpRequest.h"
#include "foundation/Clock.h"

namespace net::detail {

namespace {

// A reply larger than this is cut off as an error rather than filling memory.
constexpr std::size_t kMaxBodyInMemory = HttpRequest::kMaxBody;

// Handles kept for reuse between transfers.
constexpr std::size_t kMaxIdleHandles = 8;

// The longest single sleep of the network thread; any event ends it sooner.
constexpr long kIdleWaitMs = 24L * 3600 * 1000;

// How long the network thread looks for a next transfer after one ended.
constexpr auto kLinger = std::chrono::microseconds(300);

std::mutex& heldMutex() {
    static std::mutex m;
    return m;
}

std::function<bool(int)>& heldTest() {
    static std::function<bool(int)> test;
    return test;
}

std::int64_t ticks(foundation::TimePoint t) { return t.time_since_epoch().count(); }

}  // namespace

struct NetworkEngine::Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;  // the network thread's, or a synchronous caller's own
    TransferSpec spec;
    std::atomic<std::int64_t> deadline{0};
    // With a low-speed limit: when the bytes counted since it was last met are due.
    std::atomic<std::int64_t> slowDeadline{std::numeric_limits<std::int64_t>::max()};
    std::size_t slowBytes = 0;
    std::atomic<int> localPort{0};
    bool added = false;
    bool cancelling = false;  // guarded by the engine's mutex
    bool bodyTooLarge = false;
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    void touch() {
        deadline = ticks(foundation::AppClock::now() + foundation::seconds(spec.timeout));
    }

    // The low-speed window starts again from now.
    void meetSpeed() {
        slowBytes = 0;
        if (spec.lowSpeedBytes > 0) {
            slowDeadline = ticks(foundation::AppClock::now() + foundation::seconds(spec.lowSpeedSeconds));
        }
    }

    void received(std::size_t n) {
        if (spec.idleTimeout) touch();
        if (spec.lowSpeedBytes == 0) return;
        // The reply's first bytes start the count: a host slow to begin is the time-out's.
        if (slowDeadline.load() == std::numeric_limits<std::int64_t>::max()) meetSpeed();
        slowBytes += n;
        if (slowBytes >= spec.lowSpeedBytes) meetSpeed();
    }

    // The earlier of the time-out and the low-speed limit.
    std::int64_t due() const { return std::min(deadline.load(), slowDeadline.load()); }
};

NetworkEngine& NetworkEngine::shared() {
    static NetworkEngine engine;
    return engine;
}

NetworkEngine::NetworkEngine() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    foundation::activity::addParticipant(this);
    thread_ = std::thread([this] { loop(); });
}

NetworkEngine::~NetworkEngine() {
    foundation::activity::removeParticipant(this);
    quit_ = true;
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    for (auto& [id, t] : transfers_) {
        if (t->added) curl_multi_remove_handle(t->multi, t->easy);
        curl_easy_cleanup(t->easy);
    }
    transfers_.clear();
    for (CURL* easy : idleHandles_) curl_easy_cleanup(easy);
    idleHandles_.clear();
    curl_multi_cleanup(multi_);
}

void NetworkEngine::setHeldConnectionTest(std::function<bool(int)> test) {
    std::lock_guard lock(heldMutex());
    heldTest() = std::move(test);
}

std::size_t NetworkEngine::writeCallback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->received(n);
    if (t->spec.onData) return t->spec.onData(data, n) ? n : 0;
    if (t->body.empty()) {
        // A reply that says how long it is: one that says too long ends
        // before it is read, and the body is given its room at once (grown
        // by doubling it would need half as much again while it moves).
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
            if (std::uint64_t(length) > kMaxBodyInMemory) {
                t->bodyTooLarge = true;
                return 0;
            }
            t->body.reserve(std::size_t(length));
        }
    }
    if (t->body.size() + n > kMaxBodyInMemory) {
        t->bodyTooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

std::size_t NetworkEngine::headerCallback(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    t->received(n);
    if (t->spec.onHeader) {
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        t->spec.onHeader(line);
    }
    return n;
}

int NetworkEngine::prereqCallback(void* user, char*, char*, int, int localPort) {
    static_cast<Transfer*>(user)->localPort = localPort;
    foundation::activity::changed();
    return CURL_PREREQFUNC_OK;
}

std::unique_ptr<NetworkEngine::Transfer> NetworkEngine::makeTransfer(TransferSpec spec) {
    auto t = std::make_unique<Transfer>();
    t->spec = std::move(spec);
    {
        // A handle that served an earlier transfer starts faster than a new one.
        std::lock_guard lock(mutex_);
        if (!idleHandles_.empty()) {
            t->easy = idleHandles_.back();
            idleHandles_.pop_back();
        }
    }
    if (!t->easy) t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->spec.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &NetworkEngine::writeCallback);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &NetworkEngine::headerCallback);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &NetworkEngine::prereqCallback);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (t->spec.post) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, long(t->spec.postBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->spec.postBody.c_str());
    }
    if (!t->spec.range.empty()) curl_easy_setopt(e, CURLOPT_RANGE, t->spec.range.c_str());
    t->touch();
    return t;
}

std::uint64_t NetworkEngine::start(TransferSpec spec) {
    auto t = makeTransfer(std::move(spec));
    t->multi = multi_;
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        t->id = id;
        transfers_.emplace(id, std::move(t));
        toAdd_.push_back(id);
    }
    foundation::activity::changed();
    handOver();
    return id;
}

namespace {

// A thread's own multi handle for its synchronous transfers, kept (with the
// connections it opened) for the thread's next one.
struct CallerMulti {
    CURLM* multi = curl_multi_init();
    ~CallerMulti() { curl_multi_cleanup(multi); }
};

}  // namespace

void NetworkEngine::runHere(TransferSpec spec, const std::function<void(std::uint64_t)>& started) {
    thread_local CallerMulti caller;
    bool done = false;
    auto onDone = std::move(spec.onDone);
    spec.onDone = [&done, &onDone](TransferResult& r) {
        if (onDone) onDone(r);
        done = true;
    };
    auto t = makeTransfer(std::move(spec));
    t->multi = caller.multi;
    Transfer* transfer = t.get();
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        t->id = id;
        transfers_.emplace(id, std::move(t));
    }
    if (started) started(id);
    // Only this thread finishes (and so frees) the transfer.
    curl_multi_add_handle(caller.multi, transfer->easy);
    transfer->added = true;
    while (!done) {
        const long waitMs = pump(caller.multi);
        if (done) break;
        curl_multi_poll(caller.multi, nullptr, 0, int(waitMs), nullptr);
    }
}

void NetworkEngine::cancel(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        it->second->cancelling = true;
        toCancel_.push_back(id);
        // Under the lock: a caller's own multi handle lives while its transfer is listed.
        if (it->second->multi == multi_) {
            handOver();
        } else {
            curl_multi_wakeup(it->second->multi);
        }
    }
    foundation::activity::changed();
}

void NetworkEngine::finish(Transfer& t, TransferResult result) {
    if (t.added) {
        curl_multi_remove_handle(t.multi, t.easy);
        t.added = false;
    }
    // Hand the result over first, then leave the list: a settling test clock
    // must never see the transfer gone before its reply has been posted.
    if (t.spec.onDone) t.spec.onDone(result);
    const std::uint64_t id = t.id;
    CURL* easy = t.easy;
    std::unique_ptr<Transfer> owned;
    {
        std::lock_guard lock(mutex_);
        auto it = transfers_.find(id);
        if (it != transfers_.end()) {
            owned = std::move(it->second);
            transfers_.erase(it);
        }
    }
    // Kept for the next transfer, its options cleared (the connection it used
    // stays in the multi handle's pool either way).
    curl_easy_reset(easy);
    bool kept = false;
    {
        std::lock_guard lock(mutex_);
        if (idleHandles_.size() < kMaxIdleHandles) {
            idleHandles_.push_back(easy);
            kept = true;
        }
    }
    if (!kept) curl_easy_cleanup(easy);
    owned.reset();
    foundation::activity::changed();
}

void NetworkEngine::handOver() {
    // Pairs with linger(): either the lingering thread sees the count move, or
    // this sees it no longer lingering and wakes its poll.
    handedOver_.fetch_add(1);
    if (!lingering_.load()) curl_multi_wakeup(multi_);
}

bool NetworkEngine::linger() {
    const std::uint64_t seen = handedOver_.load();
    lingering_.store(true);
    const auto until = std::chrono::steady_clock::now() + kLinger;
    bool handed = false;
    for (unsigned n = 0; !quit_; ++n) {
        if (handedOver_.load() != seen) {
            handed = true;
            break;
        }
        if ((n & 7) == 0 && std::chrono::steady_clock::now() >= until) break;
        std::this_thread::yield();
    }
    lingering_.store(false);
    // A hand-over that saw the thread lingering did not wake the poll.
    return handed || handedOver_.load() != seen || quit_;
}

void NetworkEngine::loop() {
    while (!quit_) {
        bool finished = false;
        const long waitMs = pump(multi_, &finished);
        if (waitMs <= 0) continue;
        if (finished && !foundation::usingTestClock()) {
            bool idle;
            {
                std::lock_guard lock(mutex_);
                idle = toAdd_.empty() && std::none_of(transfers_.begin(), transfers_.end(), [&](const auto& entry) {
                    return entry.second->multi == multi_;
                });
            }
            if (idle && linger()) continue;
        }
        curl_multi_poll(multi_, nullptr, 0, int(waitMs), nullptr);
    }
}

long NetworkEngine::pump(CURLM* multi, bool* finished) {
    std::vector<Transfer*> cancelled;
    {
        std::lock_guard lock(mutex_);
        auto mine = [&](std::uint64_t id) {
            auto it = transfers_.find(id);
            return it != transfers_.end() && it->second->multi == multi ? it->second.get() : nullptr;
        };
        std::erase_if(toAdd_, [&](std::uint64_t id) {
            auto* t = mine(id);
            if (!t) return false;
            curl_multi_add_handle(multi, t->easy);
            t->added = true;
            return true;
        });
        std::erase_if(toCancel_, [&](std::uint64_t id) {
            auto it = transfers_.find(id);
            if (it == transfers_.end()) return true;  // already over
            if (it->second->multi != multi) return false;
            cancelled.push_back(it->second.get());
            return true;
        });
    }
    // Transfers leave the map only on the thread that drives their multi
    // handle, so the pointers stay valid.
    for (auto* t : cancelled) {
        TransferResult r;
        r.cancelled = true;
        r.error = "cancelled";
        finish(*t, std::move(r));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        if (finished) *finished = true;
        TransferResult r;
        const CURLcode code = msg->data.result;
        if (code == CURLE_OK) {
            r.ok = true;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
            r.body = std::move(t->body);
            char* type = nullptr;
            curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &type);
            if (type) r.contentType = type;
        } else if (t->bodyTooLarge) {
            r.error = "the reply is too large";
        } else {
            r.error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
        }
        finish(*t, std::move(r));
    }

    const auto now = ticks(foundation::AppClock::now());
    std::vector<Transfer*> expired;
    std::int64_t nearest = ticks(foundation::distantFuture());
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, t] : transfers_) {
            if (t->multi != multi || !t->added) continue;
            const auto d = t->due();
            if (d <= now) {
                expired.push_back(t.get());
            } else {
                nearest = std::min(nearest, d);
            }
        }
    }
    for (auto* t : expired) {
        TransferResult r;
        r.timedOut = true;
        r.error = "The request timed out";
        finish(*t, std::move(r));
    }
    if (!expired.empty()) return 0;

    // Sleep until a socket is ready, libcurl's own next timer, the nearest
    // time-out, or a wake-up (a transfer added or cancelled, the test clock
    // moved); with nothing in flight that is as long as nothing happens.
    long curlWait = -1;
    curl_multi_timeout(multi, &curlWait);
    long waitMs = kIdleWaitMs;
    if (curlWait >= 0) waitMs = std::min(waitMs, curlWait);
    if (!foundation::usingTestClock() && nearest < ticks(foundation::distantFuture())) {
        const long untilDeadline = long((nearest - now) / 1000000) + 1;
        waitMs = std::min(waitMs, std::max(0L, untilDeadline));
    }
    return waitMs;
}

foundation::TimePoint NetworkEngine::nextEvent() const {
    std::lock_guard lock(mutex_);
    std::int64_t nearest = ticks(foundation::distantFuture());
    for (auto& [id, t] : transfers_) nearest = std::min(nearest, t->due());
    return foundation::TimePoint(foundation::Duration(nearest));
}

bool NetworkEngine::settled() const {
    std::function<bool(int)> held;
    {
        std::lock_guard lock(heldMutex());
        held = heldTest();
    }
    const auto now = ticks(foundation::AppClock::now());
    std::lock_guard lock(mutex_);
    if (!toAdd_.empty() || !toCancel_.empty()) return false;
    for (auto& [id, t] : transfers_) {
        if (t->cancelling || t->due() <= now) return false;
        const int port = t->localPort.load();
        if (port == 0 || !held || !held(port)) return false;
    }
    return true;
}

void NetworkEngine::clockMoved() { handOver(); }

}  // namespace net::detail
