// A GET through the app's HTTP client against bare libcurl with one reused
// handle, both to the same loopback server in this process: synchronous (the
// caller blocks until the reply) and asynchronous (the reply comes back on
// the main run loop; bare: the multi interface driven by the caller).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "net/HttpRequest.h"

namespace {

// A reply of the size of a small operator answer (one line's stations).
const std::string& replyBody() {
    static const std::string body = [] {
        std::string text = "{\"StationList\":[";
        for (int i = 0; i < 10; ++i) {
            if (i) text += ',';
            text += "{\"StationID\":" + std::to_string(1000 + i) + ",\"StationName\":\"柯岚站" + std::to_string(i) +
                    "\"}";
        }
        return text + "]}";
    }();
    return body;
}

class Server {
public:
    Server() {
        server_.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(replyBody(), "application/json; charset=utf-8");
        });
        // Headers and body go out in separate writes: without this, Nagle and
        // the client's delayed ACK add tens of milliseconds to every reply.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) std::abort();
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~Server() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ping"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

Server& server() {
    static Server s;
    return s;
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct BareHandle {
    CURL* easy = curl_easy_init();
    std::string body;
    explicit BareHandle(const std::string& url) {
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    }
    ~BareHandle() { curl_easy_cleanup(easy); }
    void check() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200 || body != replyBody()) std::abort();
        body.clear();
    }
};

void BM_BareCurlSync(benchmark::State& state) {
    BareHandle h(server().url());
    for (auto _ : state) {
        if (curl_easy_perform(h.easy) != CURLE_OK) std::abort();
        h.check();
    }
}
BENCHMARK(BM_BareCurlSync)->Unit(benchmark::kMicrosecond);

void BM_ClientSync(benchmark::State& state) {
    const std::string url = server().url();
    foundation::RunLoop::main();  // the benchmark's thread is the main thread
    for (auto _ : state) {
        auto r = net::HttpRequest::make(url);
        r->startSynchronous();
        if (r->statusCode() != 200 || r->responseData() != replyBody()) std::abort();
    }
}
BENCHMARK(BM_ClientSync)->Unit(benchmark::kMicrosecond);

void BM_BareCurlAsync(benchmark::State& state) {
    BareHandle h(server().url());
    CURLM* multi = curl_multi_init();
    for (auto _ : state) {
        curl_multi_add_handle(multi, h.easy);
        int running = 1;
        while (running) {
            curl_multi_perform(multi, &running);
            if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->data.result != CURLE_OK) std::abort();
        }
        curl_multi_remove_handle(multi, h.easy);
        h.check();
    }
    curl_multi_cleanup(multi);
}
BENCHMARK(BM_BareCurlAsync)->Unit(benchmark::kMicrosecond);

void BM_ClientAsync(benchmark::State& state) {
    const std::string url = server().url();
    auto main = foundation::RunLoop::main();
    for (auto _ : state) {
        bool done = false;
        auto r = net::HttpRequest::make(url);
        r->setOnFinish([&](net::HttpRequest& req) {
            if (req.statusCode() != 200 || req.responseData() != replyBody()) std::abort();
            done = true;
        });
        r->setOnFailure([](net::HttpRequest&) { std::abort(); });
        r->startAsynchronous();
        main->runUntil(foundation::distantFuture(), [&] { return done; });
    }
}
BENCHMARK(BM_ClientAsync)->Unit(benchmark::kMicrosecond);

}  // namespace
