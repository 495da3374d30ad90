#include "DemoServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <stdexcept>

#include "AdvertService.h"
#include "BusService.h"
#include "Gbk.h"
#include "MapFileBytes.h"
#include "PlanService.h"

namespace demo {

namespace {

void answer(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

void notFound(httplib::Response& res, const char* what) {
    answer(res, textReply(404, what));
}

// "<prefix><name><suffix>" to name; nothing when the path has another form
// or the name would reach into another folder.
std::optional<std::string> nameIn(const std::string& path, std::string_view prefix, std::string_view suffix) {
    if (path.size() <= prefix.size() + suffix.size() || !path.starts_with(prefix) || !path.ends_with(suffix))
        return std::nullopt;
    std::string name = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (name.find('/') != std::string::npos) return std::nullopt;
    return name;
}

// Control bytes and bytes beyond ASCII of a client's request line are shown
// escaped, so the log stays one line of text.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(char(c));
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

}  // namespace

DemoServer::DemoServer(CityData data, Clock clock, Log log)
    : data_(std::move(data)), clock_(std::move(clock)), log_(std::move(log)) {}

DemoServer::~DemoServer() {
    stop();
}

bool DemoServer::isLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

std::string DemoServer::base() const {
    const std::string host = host_ == "::1" ? "[::1]" : host_;
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

int DemoServer::start(const std::string& host, int port) {
    if (server_) throw std::runtime_error("the demo server runs already");
    if (!isLoopback(host)) throw std::runtime_error("the demo server binds loopback addresses only");
    if (port < 0 || port > 65535) throw std::runtime_error("the port must lie between 0 and 65535");
    server_ = std::make_unique<httplib::Server>();
    // One request per connection: stopping never waits for an idle
    // keep-alive connection to time out, and loopback connections are cheap.
    server_->set_keep_alive_max_count(1);
    server_->set_payload_max_length(64 * 1024);
    // The library's default would also set SO_REUSEPORT, which lets a second
    // server bind the same port and take half of its requests.
    server_->set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
    } else {
        port_ = server_->bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        throw std::runtime_error("cannot bind " + host + ":" + std::to_string(port));
    }
    host_ = host;
    const std::string self = base().substr(0, base().size() - 1);
    bus_ = std::make_unique<BusService>(data_, self);
    adverts_ = std::make_unique<AdvertService>(data_, self);
    route();

    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([server = server_.get(), finished] {
        server->listen_after_bind();
        *finished = true;
    });
    // stop() does nothing to a server that has not begun to listen.
    while (!server_->is_running() && !*finished) std::this_thread::yield();
    return port_;
}

void DemoServer::stop() {
    if (!server_) return;
    {
        std::lock_guard lock(pacingMutex_);
        stopping_ = true;
    }
    pacingCv_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

namespace {
constexpr const char* kArticleListPath = "/BusService/Query_ArticleList/";
}  // namespace

void DemoServer::route() {
    if (log_) {
        server_->set_logger([log = log_](const httplib::Request& req, const httplib::Response& res) {
            log(printable(req.method + " " + req.target) + " " + std::to_string(res.status));
        });
    }
    // The article list is asked by form POST: the library reads its fields
    // from the body only for a handler of its own.
    server_->Post(kArticleListPath, [this](const httplib::Request& req, httplib::Response& res) {
        try {
            answer(res, bus_->handle("Query_ArticleList", req.params, clock_()));
        } catch (const std::exception&) {
            res = httplib::Response();
            answer(res, textReply(500, "internal error"));
        }
    });
    // All other requests are dispatched here, on plain string tests of the path.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "POST" && req.path == kArticleListPath) return httplib::Server::HandlerResponse::Unhandled;
        try {
            dispatch(req, res);
        } catch (const std::exception&) {
            // Nothing is expected to throw; should it, the client learns so
            // and the server goes on.
            res = httplib::Response();
            answer(res, textReply(500, "internal error"));
        }
        return httplib::Server::HandlerResponse::Handled;
    });
}

void DemoServer::dispatch(const httplib::Request& req, httplib::Response& res) {
    // The library answers Range requests by cutting whatever a handler
    // sets; the map files answer Range themselves and the API replies
    // stand whole, so its parsed ranges are dropped. (The request object
    // is the library's own, not a constant one.)
    const_cast<httplib::Request&>(req).ranges.clear();

    // The transfer-plan service is asked by POST, its parameters in the query.
    if (req.path == "/bus/getBusBigCity.jsp") {
        if (req.method != "POST") {
            answer(res, textReply(405, "only POST is served"));
        } else {
            answer(res, transferPlans(data_, req.params));
        }
        return;
    }
    // The article list is asked by form POST only (see route()).
    if (req.path == kArticleListPath) {
        answer(res, textReply(405, "only POST is served"));
        return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
        answer(res, textReply(405, "only GET is served"));
        return;
    }
    const std::string& path = req.path;
    // Operations are asked as "/BusService/<operation>/?query"; the legal
    // notices as "/BusService/user_legalnotices", without the slash.
    if (auto op = nameIn(path, "/BusService/", "/")) {
        answer(res, bus_->handle(*op, req.params, clock_()));
    } else if (auto op2 = nameIn(path + "/", "/BusService/", "/")) {
        answer(res, bus_->handle(*op2, req.params, clock_()));
    } else if (auto ad = nameIn(path, "/o2o/adService/", ".xhtml")) {
        answer(res, adverts_->handle(*ad, req.params));
    } else if (auto file = nameIn(path, "/mapdata/", "")) {
        const auto it = std::find_if(data_.mapFiles.begin(), data_.mapFiles.end(),
                                     [&](const MapFile& f) { return f.name == *file; });
        if (it == data_.mapFiles.end()) {
            notFound(res, "unknown map file");
        } else {
            serveMapFile(*it, req, res);
        }
    } else if (auto picture = nameIn(path, "/pictures/", "")) {
        const auto it = data_.pictures.find(*picture);
        if (it == data_.pictures.end()) {
            notFound(res, "unknown picture");
        } else {
            res.set_content(it->second.bytes, it->second.contentType);
        }
    } else if (auto doc = nameIn(path, "/docs/", ".html")) {
        const auto it = data_.documents.find(*doc);
        if (it == data_.documents.end()) {
            notFound(res, "unknown document");
        } else if (auto gbk = declaresGbk(it->second) ? utf8ToGbk(it->second) : std::nullopt) {
            res.set_content(*gbk, "text/html; charset=GBK");
        } else {
            res.set_content(it->second, "text/html; charset=utf-8");
        }
    } else {
        notFound(res, "unknown path");
    }
}

void DemoServer::serveMapFile(const MapFile& file, const httplib::Request& req, httplib::Response& res) {
    const std::uint64_t size = file.bytes.size();
    const std::string total = std::to_string(size);
    res.set_header("Accept-Ranges", "bytes");
    const ByteRange range = byteRange(req.get_header_value("Range"), size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        // The downloader takes "bytes */size" equal to its file as complete.
        res.set_header("Content-Range", "bytes */" + total);
        answer(res, textReply(416, "range not satisfiable"));
        return;
    }
    std::uint64_t first = 0, length = size;
    if (range.kind == ByteRange::Kind::Part) {
        first = range.first;
        length = range.length;
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/" + total);
    } else {
        res.status = 200;
    }
    // At a limited rate the bytes go in small pieces, each when it is due,
    // so the progress a rider sees moves smoothly.
    const std::uint64_t rate = mapFileRate_;
    const auto started = std::chrono::steady_clock::now();
    res.set_content_provider(
        std::size_t(length), "application/octet-stream",
        [this, &file, first, rate, started](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // At a limited rate a piece is a tenth of a second's worth.
            const std::size_t n = std::min(length, rate ? std::size_t(std::max<std::uint64_t>(rate / 10, 64)) : length);
            if (rate) {
                const auto due = started + std::chrono::microseconds(std::uint64_t(offset) * 1'000'000 / rate);
                std::unique_lock lock(pacingMutex_);
                if (pacingCv_.wait_until(lock, due, [this] { return stopping_; })) return false;
            }
            return sink.write(file.bytes.data() + first + offset, n);
        });
}

}  // namespace demo
