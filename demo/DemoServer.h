#pragma once

// The demo operator server: one HTTP server on a loopback address that
// stands in for the bus operator's servers, answering from the sample data:
//   /BusService/<operation>/?...           the main API (BusService)
//   /o2o/adService/<operation>.xhtml?...   the advert service (AdvertService)
//   /bus/getBusBigCity.jsp?...             the transfer-plan service (PlanService), by POST
//   /mapdata/<name>                        the offline map files, with Range,
//                                          at a rate the program may limit
//   /pictures/<name>.png, /docs/<name>.html what the replies link to
// Anything else is 404. Only names found in the data are served: nothing a
// request says is ever used as a file path.
//
// The clock is a parameter: live buses are placed by the time it gives, so
// tests pass a time of their own and move it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CityData.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace demo {

class AdvertService;
class BusService;

class DemoServer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // Told one line per request: method, target, status.
    using Log = std::function<void(const std::string&)>;

    explicit DemoServer(CityData data, Clock clock = std::chrono::system_clock::now, Log log = {});
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Binds host:port (port 0: a free port chosen by the system) and serves
    // on a thread of its own; returns the port. The host must be a loopback
    // address. Throws std::runtime_error when it cannot bind.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    // Stops serving and waits for the requests under way. Also on destruction.
    // A map file still going out at a limited rate is cut off.
    void stop();

    // Sends each offline map file at most this many bytes a second (0, the
    // default: as fast as the connection takes them), so that a rider sees
    // a download's progress and has time to pause it. Set before start().
    void setMapFileRate(std::uint64_t bytesPerSecond) { mapFileRate_ = bytesPerSecond; }

    int port() const { return port_; }
    // "http://HOST:PORT/"
    std::string base() const;
    const CityData& data() const { return data_; }

    static bool isLoopback(const std::string& host);

private:
    void route();
    void dispatch(const httplib::Request& req, httplib::Response& res);
    void serveMapFile(const MapFile& file, const httplib::Request& req, httplib::Response& res);

    const CityData data_;
    const Clock clock_;
    const Log log_;
    std::string host_;
    int port_ = 0;
    std::unique_ptr<BusService> bus_;
    std::unique_ptr<AdvertService> adverts_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::uint64_t mapFileRate_ = 0;
    // Paced map files wait on this, so that stop() need not wait them out.
    std::mutex pacingMutex_;
    std::condition_variable pacingCv_;
    bool stopping_ = false;
};

}  // namespace demo
