#include "LoopbackServer.h"

#include <httplib.h>

#include <algorithm>

#include "foundation/Activity.h"
#include "net/NetworkEngine.h"

namespace testsupport {

namespace {

// Every live server, so that the network engine can ask whether a
// connection it waits on is one that a test holds on purpose.
std::mutex gServersMutex;
// Removal in the destructor takes gServersMutex, so it waits for any running engine check that
// could still call holdsPort on this server.
std::vector<LoopbackServer*> gServers;

// call_once installs the engine's callback once per process, however many servers are built. The
// callback answers true when any live server holds a request from that client port.
void registerHeldTest() {
    static std::once_flag once;
    std::call_once(once, [] {
        net::detail::NetworkEngine::setHeldConnectionTest([](int localPort) {
            std::lock_guard lock(gServersMutex);
            for (auto* s : gServers) {
                if (s->holdsPort(localPort)) return true;
            }
            return false;
        });
    });
}

}  // namespace

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    registerHeldTest();
    auto route = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    server_->Get(".*", route);
    server_->Post(".*", route);
    server_->Put(".*", route);
    server_->Delete(".*", route);
    // One request per connection: a stopping server never waits out an idle keep-alive.
    server_->set_keep_alive_max_count(1);
    // A result of zero or less means no port could be bound.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback server could not bind a port");
    // The thread captures this, so the destructor must stop the server and join it before any
    // member is destroyed.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing to a server that has not started listening yet.
    while (!server_->is_running()) std::this_thread::yield();
    {
        std::lock_guard lock(gServersMutex);
        gServers.push_back(this);
    }
    foundation::activity::addParticipant(this);
}

// The server leaves the clock's activity and the engine's registry first, so neither queries it
// during teardown. stopping_ is set under the mutex, so every waiting predicate turns true when
// notified. Only then is httplib stopped and its thread joined.
LoopbackServer::~LoopbackServer() {
    foundation::activity::removeParticipant(this);
    {
        std::lock_guard lock(gServersMutex);
        gServers.erase(std::remove(gServers.begin(), gServers.end(), this), gServers.end());
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    heldCv_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void LoopbackServer::handleOthers(std::function<Reply(const ReceivedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    others_ = std::move(handler);
}

void LoopbackServer::reply(const std::string& path, Reply r) {
    // The lambda keeps its own copy of r, so every request to the path gets the same reply.
    handle(path, [r](const ReceivedRequest&) { return r; });
}

void LoopbackServer::reply(const std::string& path, int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    reply(path, std::move(r));
}

void LoopbackServer::handle(const std::string& path, std::function<Reply(const ReceivedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    // This replaces any earlier handler, and reply() passes through here, so the last reply or
    // handle for a path wins. dispatch looks handlers up by path, without the query.
    handlers_[path] = std::move(handler);
}

void LoopbackServer::serveFile(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    // In dispatch a file takes precedence over a handler on the same path.
    files_[path] = std::move(bytes);
}

void LoopbackServer::hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    heldPaths_.insert(path);
}

void LoopbackServer::stall(const std::string& path, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    stalledPaths_[path] = bytes;
}

void LoopbackServer::waitHeld(std::unique_lock<std::mutex>& lock, const std::string& path, int port) {
    // Each wait gets its own increasing id, so two requests on one path are tracked apart. wait
    // releases mutex_ while blocked. The erase afterwards covers a wake caused by stopping_, when
    // the entry is still present.
    const auto id = nextHeld_++;
    held_[id] = Held{path, port};
    foundation::activity::changed();
    heldCv_.wait(lock, [&] { return stopping_ || !held_.count(id); });
    held_.erase(id);
}

// The caller holds mutex_. Erasing every held_ entry for the path is what makes its waiters'
// predicate true at the next notify.
void LoopbackServer::releaseLocked(const std::string& path) {
    heldPaths_.erase(path);
    stalledPaths_.erase(path);
    releaseAt_.erase(path);
    for (auto it = held_.begin(); it != held_.end();) {
        it = it->second.path == path ? held_.erase(it) : std::next(it);
    }
}

void LoopbackServer::release(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        releaseLocked(path);
    }
    // The notify comes after the lock is dropped, so woken waiters can take mutex_ at once.
    heldCv_.notify_all();
    foundation::activity::changed();
}

void LoopbackServer::releaseAfter(const std::string& path, double seconds) {
    {
        std::lock_guard lock(mutex_);
        // A later call for the same path replaces the earlier deadline.
        releaseAt_[path] = foundation::AppClock::now() + foundation::seconds(seconds);
    }
    foundation::activity::changed();
}

foundation::TimePoint LoopbackServer::nextEvent() const {
    std::lock_guard lock(mutex_);
    // This is the earliest pending deadline: releases due at now+1 s and now+3 s give now+1 s.
    // With no deadlines it is distantFuture.
    foundation::TimePoint next = foundation::distantFuture();
    for (const auto& [path, at] : releaseAt_) next = std::min(next, at);
    return next;
}

void LoopbackServer::clockMoved() {
    const auto now = foundation::AppClock::now();
    bool released = false;
    {
        std::lock_guard lock(mutex_);
        // Due paths are collected first, because releaseLocked erases from releaseAt_ and would
        // invalidate the loop's iterator.
        std::vector<std::string> due;
        for (const auto& [path, at] : releaseAt_) {
            if (at <= now) due.push_back(path);
        }
        for (const auto& path : due) releaseLocked(path);
        released = !due.empty();
    }
    if (released) heldCv_.notify_all();
}

std::size_t LoopbackServer::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

// The engine callback calls this while holding gServersMutex, so the lock order is gServersMutex,
// then mutex_.
bool LoopbackServer::holdsPort(int port) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, h] : held_) {
        if (h.port == port) return true;
    }
    return false;
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackServer::targets() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : requests_) out.push_back(r.target);
    return out;
}

std::vector<ReceivedRequest> LoopbackServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& r : requests_) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

std::vector<std::string> LoopbackServer::targets(const std::string& path) const {
    std::vector<std::string> out;
    // requestsTo takes the lock itself, so none is taken here.
    for (const auto& r : requestsTo(path)) out.push_back(r.target);
    return out;
}

std::size_t LoopbackServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // This compares path, not target, so requests that differ only in their query all count.
    return std::size_t(std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) { return r.path == path; }));
}

void LoopbackServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void LoopbackServer::dispatch(const httplib::Request& req, httplib::Response& res) {
    ReceivedRequest received;
    received.method = req.method;
    received.target = req.target;
    received.path = req.path;
    received.body = req.body;
    for (const auto& [name, value] : req.headers) {
        std::string lower = name;
        // Header names are lower-cased. Of two headers that then share a name, the later one in
        // iteration order is kept.
        for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        received.headers[lower] = value;
    }

    std::function<Reply(const ReceivedRequest&)> handler;
    bool isFile = false;
    {
        std::unique_lock lock(mutex_);
        // The request is recorded before any wait, so a held request already shows in requests().
        requests_.push_back(received);
        // A hold on the exact target wins over one on the bare path. For "/x/?a=1", a hold on
        // "/x/?a=1" is used if set, otherwise a hold on "/x/".
        const std::string& heldAs = heldPaths_.count(req.target) ? req.target : req.path;
        if (heldPaths_.count(heldAs) && !stopping_) waitHeld(lock, heldAs, req.remote_port);
        // Files and handlers are looked up after the wait, so one set while the request was held
        // is used.
        auto file = files_.find(req.path);
        if (file != files_.end()) {
            isFile = true;
            // httplib answers a Range request on its own (206 with Content-Range).
            res.set_content(file->second, "application/octet-stream");
        } else {
            auto it = handlers_.find(req.path);
            // The handler is copied so it can run outside mutex_ and may itself call this server's
            // methods.
            handler = it != handlers_.end() ? it->second : others_;
        }
    }
    foundation::activity::changed();
    if (isFile) return;
    // Replies of the test's own stand exactly as set, whatever Range was asked.
    const_cast<httplib::Request&>(req).ranges.clear();
    if (!handler) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    // This runs without mutex_.
    Reply r = handler(received);
    res.status = r.status;
    for (const auto& [name, value] : r.headers) res.set_header(name, value);
    std::size_t stallAt = 0;
    {
        std::lock_guard lock(mutex_);
        auto stalled = stalledPaths_.find(req.path);
        if (stalled == stalledPaths_.end() || stopping_) {
            res.set_content(r.body, r.contentType);
            return;
        }
        // The stall point is clamped to the body size: stall("/a", 10) with a 4-byte body gives 4.
        stallAt = std::min(stalled->second, r.body.size());
    }
    // The first bytes, then a wait until the path is released, then the rest.
    const std::string path = req.path;
    const int port = req.remote_port;
    res.set_content_provider(
        r.body.size(), r.contentType,
        [this, body = std::move(r.body), stallAt, path, port](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // With stallAt 5 and a 12-byte body, the call at offset 0 writes 5 bytes. The next
            // call, at offset 5, waits, then writes the remaining 7.
            if (offset < stallAt) return sink.write(body.data() + offset, stallAt - offset);
            if (offset == stallAt) {
                std::unique_lock lock(mutex_);
                // The wait is registered under the path, so release(path) wakes it and holdsPort
                // sees its port.
                if (!stopping_) waitHeld(lock, path, port);
            }
            return sink.write(body.data() + offset, body.size() - offset);
        });
}

}  // namespace testsupport
