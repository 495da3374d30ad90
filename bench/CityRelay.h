#pragma once

// The demo city behind the started app's loopback server, as the tests'
// relay puts it: every request the app makes goes on to an in-process demo
// server (started once for the process, at 08:00 of its sample day), the
// addresses in its replies pointed back at the loopback server, so that
// pictures and pages come the same way. One path is the benchmark's: while
// armed, its requests get a big reply, made once (by the benchmark's grow)
// from the city's own reply to the first of them, and kept for every app the
// benchmark starts after.

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "BigReply.h"
#include "demo/DemoServer.h"
#include "net/HttpRequest.h"
#include "support/DemoServerFixture.h"
#include "support/LoopbackServer.h"

namespace bench {

// The path whose requests get the big reply, and the reply once made.
struct BigPath {
    std::string path;  // a path ending in "/" covers the paths below it
    Grow grow;
    std::atomic<bool> armed{false};
    std::atomic<std::size_t> served{0};

    std::shared_ptr<const BigReply> made() const {
        std::lock_guard lock(mutex_);
        return made_;
    }
    std::string error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }
    bool covers(const std::string& requested) const {
        return requested == path || (!path.empty() && path.back() == '/' && requested.rfind(path, 0) == 0);
    }
    // The big reply, made from the city's reply on first use.
    std::shared_ptr<const BigReply> makeFrom(const std::string& target, const testsupport::Reply& city) {
        std::lock_guard lock(mutex_);
        if (made_) return made_;
        if (city.status != 200) {
            error_ = "the city answered " + target + " with status " + std::to_string(city.status);
            return nullptr;
        }
        try {
            auto made = std::make_shared<const BigReply>(grow(city.body));
            // Room for the addresses pointed here, below the cap a reply may fill.
            if (made->body.size() + (64 << 10) > net::HttpRequest::kMaxBody) {
                throw std::runtime_error(std::to_string(made->body.size()) + " bytes, too near the cap");
            }
            made_ = std::move(made);
        } catch (const std::exception& e) {
            error_ = "no big reply from the city's reply to " + target + ": " + e.what();
        }
        return made_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const BigReply> made_;
    std::string error_;
};

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class CityRelay {
public:
    // The demo city, one for the process.
    static demo::DemoServer& city() {
        static demo::DemoServer* server = [] {
            auto* s = new demo::DemoServer(demo::CityData::load(KELAN_DEMO_DATA_DIR),
                                           [] { return testsupport::cityTime(8, 0); });
            s->start();
            return s;
        }();
        return *server;
    }

    explicit CityRelay(BigPath& big) : big_(big) {}

    // Answers every request of server from the city (the paths the harness
    // set replies for at launch included), the big path as armed.
    void attach(testsupport::LoopbackServer& server) {
        server_ = &server;
        auto answer = [this](const testsupport::ReceivedRequest& r) { return this->answer(r); };
        server.handleOthers(answer);
        for (const char* path :
             {"/BusService/Require_AllRouteData/", "/BusService/UpdateIOS/", "/BusService/Query_ByNewInfoPartNP/"})
            server.handle(path, answer);
    }

private:
    testsupport::Reply answer(const testsupport::ReceivedRequest& r) {
        if (big_.armed && big_.covers(r.path)) {
            auto made = big_.made();
            if (!made) made = big_.makeFrom(r.target, relay(r));
            if (made) {
                ++big_.served;
                testsupport::Reply out;
                out.body = pointedHere(made->body);
                out.contentType =
                    made->kind == BigReply::Kind::Xml ? "text/xml; charset=utf-8" : "application/json; charset=utf-8";
                return out;
            }
        }
        testsupport::Reply out = relay(r);
        out.body = pointedHere(std::move(out.body));
        return out;
    }

    // The city's reply as it sent it (its own addresses in it).
    static testsupport::Reply relay(const testsupport::ReceivedRequest& r) {
        httplib::Client client("127.0.0.1", city().port());
        client.set_read_timeout(60, 0);
        httplib::Result res =
            r.method == "POST"
                ? client.Post(r.target, r.body,
                              r.headers.count("content-type") ? r.headers.at("content-type")
                                                              : std::string("application/x-www-form-urlencoded"))
                : client.Get(r.target);
        testsupport::Reply out;
        if (!res) {
            out.status = 502;
            return out;
        }
        out.status = res->status;
        out.contentType = res->get_header_value("Content-Type");
        out.body = std::move(res->body);
        return out;
    }

    // The city's addresses in a body pointed at the loopback server, plain
    // and as JSON writes them (slashes escaped).
    std::string pointedHere(std::string body) const {
        const std::string from = city().base(), to = server_->base();
        auto escaped = [](const std::string& t) { return replaceAll(t, "/", "\\/"); };
        return replaceAll(replaceAll(std::move(body), from, to), escaped(from), escaped(to));
    }

    BigPath& big_;
    testsupport::LoopbackServer* server_ = nullptr;
};

}  // namespace bench
