#pragma once

// The demo operator server: one HTTP server on a loopback address that
// stands in for the bus operator's servers, answering from the sample data:
//   /BusService/<operation>/?...           the main API (BusService)
//   /o2o/adService/<operation>.xhtml?...   the advert service (AdvertService)
//   /mapdata/<name>                        the offline map files, with Range
//   /pictures/<name>.png, /docs/<name>.html what the replies link to
// Anything else is 404. Only names found in the data are served: nothing a
// request says is ever used as a file path.
//
// The clock is a parameter: live buses are placed by the time it gives, so
// tests pass a time of their own and move it.

#include <chrono>
#include <functional>
#include <memory>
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
    void stop();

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
};

}  // namespace demo
