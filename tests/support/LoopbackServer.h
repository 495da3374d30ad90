#pragma once

// A real HTTP server on 127.0.0.1 that a test starts, for the app to talk to.
// The test sets the reply of each path, can hold requests of a path until it
// releases them (to see time-outs fire on the test clock), and reads back
// every request that arrived.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Activity.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace testsupport {

struct ReceivedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::map<std::string, std::string> headers;
};

class LoopbackServer : private foundation::activity::Participant {
public:
    LoopbackServer();
    ~LoopbackServer() override;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    std::string base() const;
    // An address where nobody listens, and nobody can start to: a port that
    // a stopped server freed may be taken at once by a test running beside.
    static std::string refusingBase() { return "http://127.0.0.1:1/"; }

    // The reply to every request of this path (the query does not matter).
    void reply(const std::string& path, Reply reply);
    void reply(const std::string& path, int status, std::string body);
    // A handler of the test's own.
    void handle(const std::string& path, std::function<Reply(const ReceivedRequest&)> handler);
    // The handler of every path that has no reply, handler or file of its own
    // (without one such a path is answered 404).
    void handleOthers(std::function<Reply(const ReceivedRequest&)> handler);
    // Serves bytes as a file, answering Range requests with 206 as a file host does.
    void serveFile(const std::string& path, std::string bytes);

    // Requests of this path wait until release() (or the server stops). A
    // path with its query, as sent ("/x/?a=%E5%8D%97"), holds that one
    // request alone, so that a test can answer requests out of order.
    void hold(const std::string& path);
    // Requests of this path get the reply's headers and its first `bytes`,
    // then wait as held ones do until release() (a host that stalls midway).
    void stall(const std::string& path, std::size_t bytes);
    void release(const std::string& path);
    // Releases the path once the test clock has moved on by this many seconds
    // from now (as a slow server would answer), whoever moves it: the test, or
    // a synchronous request that blocks the main thread.
    void releaseAfter(const std::string& path, double seconds);
    // How many requests wait in hold() now.
    std::size_t heldCount() const;
    // Whether the connection from this client port waits in hold().
    bool holdsPort(int port) const;

    std::vector<ReceivedRequest> requests() const;
    std::vector<std::string> targets() const;  // target of each request, in order
    // The requests to one path, and their targets, in order.
    std::vector<ReceivedRequest> requestsTo(const std::string& path) const;
    std::vector<std::string> targets(const std::string& path) const;
    std::size_t requestCount(const std::string& path) const;
    void clearRequests();

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);
    void releaseLocked(const std::string& path);
    // Registers a held connection and waits, mutex_ held by lock, until it is released.
    void waitHeld(std::unique_lock<std::mutex>& lock, const std::string& path, int port);

    // The test clock's view of the timed releases.
    foundation::TimePoint nextEvent() const override;
    bool settled() const override { return true; }
    void clockMoved() override;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable heldCv_;
    std::map<std::string, std::function<Reply(const ReceivedRequest&)>> handlers_;
    std::function<Reply(const ReceivedRequest&)> others_;
    std::map<std::string, std::string> files_;
    std::set<std::string> heldPaths_;
    std::map<std::string, std::size_t> stalledPaths_;  // path: the bytes sent before it stalls
    struct Held {
        std::string path;
        int port;
    };
    // Requests waiting in hold(); a release takes them out at once, so that
    // no released connection still looks held while its thread wakes.
    std::map<std::uint64_t, Held> held_;
    std::uint64_t nextHeld_ = 1;
    std::map<std::string, foundation::TimePoint> releaseAt_;
    bool stopping_ = false;
    std::vector<ReceivedRequest> requests_;
};

}  // namespace testsupport
