// kelanbus-demo-server: the bus operator's servers for the app of 柯岚, served
// from the sample data on a loopback port.
//
//   kelanbus-demo-server [--port N] [--data DIR] [--host 127.0.0.1]
//                        [--start-time YYYY-MM-DDTHH:MM] [--map-rate KB] [--quiet]
//
// The first line on standard output is "listening on http://HOST:PORT/", so
// that a script that asked for --port 0 learns the port. The server keeps the
// time zone of the machine it runs on, which is the one the app on that
// machine shows its times in, so that every time on the app's pages is in
// one zone. --start-time sets the server's clock (local time) at start-up,
// from where it runs on in real time, to see the buses of a chosen hour.
// --map-rate sends the offline map files at that many KB a second (1 unless
// given; 0: no limit): the files of the small demo city are some 15 KB, so
// that a download's progress, pause and resume can be seen in the window. Requests
// are logged on standard error unless --quiet. SIGINT or SIGTERM stops the
// server.

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "DemoServer.h"
#include "Schedule.h"

#ifndef KELAN_DEMO_DATA_DIR
#define KELAN_DEMO_DATA_DIR "demo/data"
#endif

namespace {

int usage(const char* message) {
    if (message) std::cerr << "kelanbus-demo-server: " << message << "\n";
    std::cerr << "usage: kelanbus-demo-server [--port N] [--data DIR] [--host 127.0.0.1]\n"
                 "                            [--start-time YYYY-MM-DDTHH:MM] [--map-rate KB] [--quiet]\n"
                 "  --map-rate KB   offline map files at KB kilobytes a second (default 1; 0: no limit)\n";
    return 2;
}

std::optional<int> number(const std::string& text, int low, int high) {
    int n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || n < low || n > high)
        return std::nullopt;
    return n;
}

// "YYYY-MM-DDTHH:MM" in the server's local time to a moment.
std::optional<std::chrono::system_clock::time_point> localMoment(const std::string& text, int utcOffsetSeconds) {
    if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':')
        return std::nullopt;
    const auto y = number(text.substr(0, 4), 1970, 9999), mo = number(text.substr(5, 2), 1, 12),
               d = number(text.substr(8, 2), 1, 31), h = number(text.substr(11, 2), 0, 23),
               mi = number(text.substr(14, 2), 0, 59);
    if (!y || !mo || !d || !h || !mi) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*y}, std::chrono::month{unsigned(*mo)},
                                           std::chrono::day{unsigned(*d)}};
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days{date} + std::chrono::hours{*h} + std::chrono::minutes{*mi} -
           std::chrono::seconds{utcOffsetSeconds};
}

}  // namespace

int main(int argc, char** argv) {
    int port = 8765;
    std::string host = "127.0.0.1";
    std::string dataDir = KELAN_DEMO_DATA_DIR;
    std::string startTime;
    bool quiet = false;
    int mapRateKB = 1;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            usage(nullptr);
            return 0;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--port") {
            const auto v = value();
            const auto n = v ? number(*v, 0, 65535) : std::nullopt;
            if (!n) return usage("--port takes a number from 0 to 65535");
            port = *n;
        } else if (a == "--map-rate") {
            const auto v = value();
            const auto n = v ? number(*v, 0, 1 << 20) : std::nullopt;
            if (!n) return usage("--map-rate takes a number of kilobytes a second from 0 to 1048576");
            mapRateKB = *n;
        } else if (a == "--data" || a == "--host" || a == "--start-time") {
            const auto v = value();
            if (!v) return usage((a + " takes a value").c_str());
            (a == "--data" ? dataDir : a == "--host" ? host : startTime) = *v;
        } else {
            return usage(("unknown argument " + a).c_str());
        }
    }
    if (!demo::DemoServer::isLoopback(host))
        return usage("--host must be a loopback address (127.0.0.1, ::1, localhost)");

    demo::CityData data;
    try {
        data = demo::CityData::load(dataDir);
    } catch (const std::exception& e) {
        std::cerr << "kelanbus-demo-server: the sample data in " << dataDir << " cannot be used: " << e.what() << "\n";
        return 1;
    }

    data.utcOffsetSeconds = demo::machineUtcOffset();

    demo::DemoServer::Clock clock = std::chrono::system_clock::now;
    if (!startTime.empty()) {
        const auto start = localMoment(startTime, data.utcOffsetSeconds);
        if (!start) return usage("--start-time takes YYYY-MM-DDTHH:MM");
        const auto launched = std::chrono::steady_clock::now();
        clock = [start = *start, launched] {
            return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::steady_clock::now() - launched);
        };
    }

    // The signals are taken by sigwait below, never by a handler in
    // whichever thread they would otherwise reach.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    demo::DemoServer::Log log;
    // One write per line, so lines of concurrent requests do not mix.
    if (!quiet) log = [](const std::string& line) { std::cerr << (line + "\n") << std::flush; };
    demo::DemoServer server(std::move(data), clock, log);
    server.setMapFileRate(std::uint64_t(mapRateKB) * 1024);
    try {
        server.start(host, port);
    } catch (const std::exception& e) {
        std::cerr << "kelanbus-demo-server: " << e.what() << "\n";
        return 1;
    }
    std::cout << "listening on " << server.base() << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
