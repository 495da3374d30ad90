#include <gtest/gtest.h>
#include <httplib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "mapkit/MBCityMap.h"
#include "mapkit/MBMapFile.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethodStore.h"
#include "shell/Toast.h"
#include "SettingsPage.h"
#include "shell/settings.h"
#include "support/app/AppHarness.h"
#include "ui/Image.h"

namespace fs = std::filesystem;
using foundation::Value;

namespace {

// A file host whose connection can drop in the middle of a file: the reply
// announces the whole (rest of the) file and then sends only part of it, as a
// phone losing its network does. Range requests are answered with 206.
class MapHost {
public:
    MapHost() {
        server_.set_keep_alive_max_count(1);
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~MapHost() {
        server_.stop();
        thread_.join();
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void serveFile(const std::string& path, std::string bytes) {
        std::lock_guard lock(mutex_);
        files_[path] = std::make_shared<const std::string>(std::move(bytes));
    }
    // The next request of path gets only this many bytes of its body.
    void dropAfter(const std::string& path, std::size_t bytes) {
        std::lock_guard lock(mutex_);
        drops_[path].push_back(bytes);
    }
    // Each request as path and Range header ("" for none).
    std::vector<std::pair<std::string, std::string>> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        const std::string range = req.get_header_value("Range");
        requests_.emplace_back(req.path, range);
        // The ranges are answered here, not by the library.
        const_cast<httplib::Request&>(req).ranges.clear();
        auto file = files_.find(req.path);
        if (file == files_.end()) {
            res.status = 404;
            return;
        }
        auto data = file->second;
        std::size_t from = 0;
        if (range.rfind("bytes=", 0) == 0) from = std::stoul(range.substr(6));
        if (from > 0) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(data->size() - 1) +
                                                "/" + std::to_string(data->size()));
        }
        const std::size_t rest = data->size() - from;
        std::size_t limit = rest;
        if (auto d = drops_.find(req.path); d != drops_.end() && !d->second.empty()) {
            limit = std::min(rest, d->second.front());
            d->second.pop_front();
        }
        res.set_content_provider(rest, "application/octet-stream",
                                 [data, from, limit](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     if (offset >= limit) return false;  // the connection drops
                                     sink.write(data->data() + from + offset, std::min(length, limit - offset));
                                     return true;
                                 });
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const std::string>> files_;
    std::map<std::string, std::deque<std::size_t>> drops_;
    std::vector<std::pair<std::string, std::string>> requests_;
};

constexpr std::size_t kMiB = 1024 * 1024;

std::string bytes(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7 + std::size_t(seed)) % 251);
    return s;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

Value record(const char* size, const char* stage, const char* percent, const char* fraction, const std::string& url) {
    return Value::array({size, stage, percent, fraction, url});
}

}  // namespace

class OfflineMapTest : public SettingsPageTest {
protected:
    const fs::path folder = fs::path(env.root()) / "Library/MapData/cn";
    const fs::path base = folder / "base.pvf";
    const fs::path jiangsu = folder / "jiangsu.pvf";


    // The offline-map host moves to another server.
    void useMapHost(const std::string& hostBase) {
        const std::string b = harness.server().base();
        AppConfig::load(env.root(), {"--main-base=" + b, "--plan-base=" + b, "--coordinate-base=" + b,
                                     "--advert-base=" + b + "o2o/adService/", "--map-base=" + hostBase + "mapdata/"});
    }
    std::string url(const std::string& host, const char* name) { return host + "mapdata/" + name; }

    void tapRow(int tag) {
        ASSERT_TRUE(testsupport::tap(testsupport::findTag(*page->view(), tag))) << tag;
        env.settle();
    }
    // The one offline-map button on show (0 when none or several).
    int shownButton() {
        int shown = 0, count = 0;
        for (int tag : {322, 323, 324, 325}) {
            if (testsupport::findTag(*page->view(), tag)) {
                shown = tag;
                ++count;
            }
        }
        return count == 1 ? shown : 0;
    }
    bool progressShown() {
        const bool bar = testsupport::isShown(*page->progressView);
        EXPECT_EQ(testsupport::isShown(*page->currentSizeLabel), bar);
        EXPECT_EQ(testsupport::isShown(*page->progressLabel), bar);
        EXPECT_EQ(testsupport::isShown(*page->totalSizeLabel), bar);
        return bar;
    }
    // Size, stage and percent texts, and the bar.
    std::tuple<std::string, std::string, std::string, float> row() {
        return {page->currentSizeLabel->text(), page->totalSizeLabel->text(), page->progressLabel->text(),
                page->progressView->progress()};
    }
    Value stored() { return PublicMethod::getObjectForKey("MapData"); }
    // Texts of the toasts on show; they go after 2.5 s.
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (auto& t : testsupport::findAll<Toast>(harness.window())) out.push_back(t->text());
        env.advance(2.5);
        return out;
    }
    using Texts = std::vector<std::string>;
    using Request = std::pair<std::string, std::string>;
};

TEST_F(OfflineMapTest, TheRowIsRestoredFromTheFolderAndTheRecord) {
    const std::string first = harness.server().base() + "mapdata/base.pvf";
    const std::string second = harness.server().base() + "mapdata/jiangsu.pvf";
    const Value paused = record("2.00M/5.00M", "正在下载(1/2)...", "40%", "0.400000", first);
    struct Case {
        const char* name;
        std::vector<const char*> entries;  // below the folder; a name ending in "/" is a folder
        Value stored;
        int button;
        bool progress;
        std::tuple<std::string, std::string, std::string, float> row;
        std::string target;
        Value storedAfter;
    };
    const std::vector<Case> cases = {
        {"empty folder", {}, Value(), 322, false, {"", "", "", 0.f}, "", Value()},
        {"both files", {"base.pvf", "jiangsu.pvf"}, Value(), 325, false, {"", "", "", 0.f}, "", Value()},
        {"second incomplete", {"base.pvf", "jiangsu.pvf"}, paused, 324, true,
         {"2.00M/5.00M", "正在下载(1/2)...", "40%", 0.4f}, second, paused},
        {"first incomplete", {"base.pvf"}, paused, 324, true, {"2.00M/5.00M", "正在下载(1/2)...", "40%", 0.4f}, first,
         paused},
        {"first complete", {"base.pvf"}, Value(), 324, true, {"", "", "", 0.f}, second, Value()},
        {"three entries", {"base.pvf", "jiangsu.pvf", "other/"}, paused, 322, false, {"", "", "", 0.f}, "", Value()},
        {"an empty folder forgets a record", {}, paused, 322, false, {"", "", "", 0.f}, "", Value()},
        {"a record of another type", {"base.pvf"}, Value(7), 324, true, {"", "", "", 0.f}, first, Value(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* e : c.entries) {
            const std::string name = e;
            if (name.back() == '/') {
                fs::create_directories(folder / name);
            } else {
                writeFile(folder / name, "x");
            }
        }
        PublicMethod::setObject(c.stored, "MapData");
        open();
        EXPECT_EQ(shownButton(), c.button);
        EXPECT_EQ(progressShown(), c.progress);
        EXPECT_EQ(row(), c.row);
        if (!c.target.empty()) {
            EXPECT_EQ(page->downloadPath, c.target);
        }
        EXPECT_EQ(stored(), c.storedAfter);
        leave();
    }
    // Restoring asks the host for nothing.
    EXPECT_EQ(harness.server().requestCount("/mapdata/base.pvf"), 0u);
    EXPECT_EQ(harness.server().requestCount("/mapdata/jiangsu.pvf"), 0u);
}

TEST_F(OfflineMapTest, DownloadBreakLeaveResumeCompleteAndDelete) {
    MapHost host;
    useMapHost(host.base());
    const std::string baseBytes = bytes(5 * kMiB, 1), jiangsuBytes = bytes(2 * kMiB, 2);
    host.serveFile("/mapdata/base.pvf", baseBytes);
    host.serveFile("/mapdata/jiangsu.pvf", jiangsuBytes);
    const std::string first = url(host.base(), "base.pvf"), second = url(host.base(), "jiangsu.pvf");

    // Start; the connection drops after 40 % of the first file.
    host.dropAfter("/mapdata/base.pvf", 2 * kMiB);
    open();
    EXPECT_EQ(shownButton(), 322);
    EXPECT_TRUE(page->currentSizeLabel->text().empty());
    tapRow(322);
    const Value atForty = record("2.00M/5.00M", "正在下载(1/2)...", "40%", "0.400000", first);
    EXPECT_EQ(toasts(), Texts{"网络连接不畅"});
    EXPECT_EQ(row(), std::make_tuple("2.00M/5.00M", "正在下载(1/2)...", "40%", 0.4f));
    EXPECT_TRUE(progressShown());
    EXPECT_EQ(stored(), atForty);
    EXPECT_EQ(fs::file_size(base), 2 * kMiB);
    // The transfer has ended: the row is paused, not running.
    EXPECT_EQ(shownButton(), 324);

    // Leave, come back: the stored texts and the resume button.
    leave();
    open();
    EXPECT_EQ(shownButton(), 324);
    EXPECT_EQ(row(), std::make_tuple("2.00M/5.00M", "正在下载(1/2)...", "40%", 0.4f));

    // Resume: only the rest is asked for. Its own count starts at zero, so the
    // shown progress stays at 40 % while that count is lower.
    host.dropAfter("/mapdata/base.pvf", 1 * kMiB);
    tapRow(324);
    EXPECT_EQ(host.requests().back(), Request("/mapdata/base.pvf", "bytes=2097152-"));
    EXPECT_EQ(toasts(), Texts{"网络连接不畅"});
    EXPECT_EQ(row(), std::make_tuple("2.00M/5.00M", "正在下载(1/2)...", "40%", 0.4f));
    EXPECT_EQ(stored(), atForty);
    EXPECT_EQ(fs::file_size(base), 3 * kMiB);
    EXPECT_EQ(shownButton(), 324);

    // Resume again: the first file completes and the second starts at once
    // (here its connection drops half way).
    host.dropAfter("/mapdata/jiangsu.pvf", 1 * kMiB);
    tapRow(324);
    EXPECT_EQ(host.requests().back(), Request("/mapdata/jiangsu.pvf", ""));
    EXPECT_EQ(readFile(base), baseBytes);
    EXPECT_EQ(toasts(), Texts{"网络连接不畅"});
    EXPECT_EQ(row(), std::make_tuple("1.00M/2.00M", "正在下载(2/2)...", "50%", 0.5f));
    EXPECT_EQ(stored(), record("1.00M/2.00M", "正在下载(2/2)...", "50%", "0.500000", second));
    EXPECT_EQ(shownButton(), 324);

    // Both files complete: only the delete button, the record is gone.
    tapRow(324);
    EXPECT_EQ(host.requests().back(), Request("/mapdata/jiangsu.pvf", "bytes=1048576-"));
    EXPECT_EQ(readFile(jiangsu), jiangsuBytes);
    EXPECT_EQ(shownButton(), 325);
    EXPECT_FALSE(progressShown());
    EXPECT_TRUE(stored().isNil());
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(env.logged("FINISHED1---" + jiangsu.string()));
    leave();
    open();
    EXPECT_EQ(shownButton(), 325);

    // Delete removes both.
    tapRow(325);
    EXPECT_EQ(toasts(), Texts{"离线地图删除成功"});
    EXPECT_FALSE(fs::exists(base));
    EXPECT_FALSE(fs::exists(jiangsu));
    EXPECT_EQ(shownButton(), 322);
    EXPECT_FALSE(progressShown());
    EXPECT_EQ(host.requests().size(), 5u);
}

// The kit's map files themselves: the map draws from them once both are
// whole, from its own copy while one is missing or cut short.
TEST_F(OfflineMapTest, TheMapDrawsFromTheDownloadedFilesOnceBothAreWhole) {
    MapHost host;
    useMapHost(host.base());
    const std::string baseBytes = readFile(ui::Resources::pathFor(mapkit::MBCityMap::kBuiltInBaseFile));
    const std::string jiangsuBytes = readFile(ui::Resources::pathFor(mapkit::MBCityMap::kBuiltInProvinceFile));
    ASSERT_TRUE(mapkit::MBMapFile::decode(baseBytes) && mapkit::MBMapFile::decode(jiangsuBytes));
    host.serveFile("/mapdata/base.pvf", baseBytes);
    host.serveFile("/mapdata/jiangsu.pvf", jiangsuBytes);
    const auto source = [] { return mapkit::MBCityMap::current()->source(); };
    EXPECT_EQ(source(), mapkit::MBCityMap::Source::BuiltIn);

    // The second file breaks off half way: the kit keeps to its own copy.
    host.dropAfter("/mapdata/jiangsu.pvf", jiangsuBytes.size() / 2);
    open();
    tapRow(322);
    EXPECT_EQ(toasts(), Texts{"网络连接不畅"});
    EXPECT_EQ(std::get<1>(row()), "正在下载(2/2)...");
    EXPECT_EQ(fs::file_size(jiangsu), jiangsuBytes.size() / 2);
    EXPECT_EQ(source(), mapkit::MBCityMap::Source::BuiltIn);

    tapRow(324);
    EXPECT_EQ(shownButton(), 325);
    EXPECT_EQ(readFile(jiangsu), jiangsuBytes);
    EXPECT_EQ(source(), mapkit::MBCityMap::Source::Offline);

    tapRow(325);
    EXPECT_EQ(toasts(), Texts{"离线地图删除成功"});
    EXPECT_EQ(source(), mapkit::MBCityMap::Source::BuiltIn);
}

TEST_F(OfflineMapTest, AStopOrErrorBeforeTheFirstProgressIsRestoredAsPaused) {
    auto& server = harness.server();
    const std::string first = server.base() + "mapdata/base.pvf";
    const std::string second = server.base() + "mapdata/jiangsu.pvf";
    enum class How { Error, Pause, Leave };
    struct Case {
        const char* name;
        How how;
        bool onSecondFile;
        Value storedAfter;
    };
    const Value firstBegun = record("", "正在下载(1/2)...", "0%", "0.000000", first);
    const Value secondBegun = record("", "正在下载(2/2)...", "0%", "0.000000", second);
    // In this order: once served, a file stays served.
    const std::vector<Case> cases = {
        {"an error status for the first file", How::Error, false, firstBegun},
        {"pausing while the first file waits", How::Pause, false, firstBegun},
        {"leaving while the first file waits", How::Leave, false, firstBegun},
        {"leaving while the second file waits", How::Leave, true, secondBegun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        PublicMethod::setObject(Value(), "MapData");
        const char* waiting = c.onSecondFile ? "/mapdata/jiangsu.pvf" : "/mapdata/base.pvf";
        if (c.how == How::Error) {
            server.reply("/mapdata/base.pvf", 503, "busy");
        } else {
            server.serveFile("/mapdata/base.pvf", "BASE");
            server.hold(waiting);
        }
        open();
        tapRow(322);
        auto transfer = page->sharedDownload;
        if (c.how == How::Error) {
            EXPECT_EQ(toasts(), Texts{"网络连接不畅"});
        } else {
            EXPECT_EQ(server.heldCount(), 1u);
            EXPECT_TRUE(transfer->isExecuting());
        }
        EXPECT_EQ(stored(), c.storedAfter);
        if (c.how == How::Pause) {
            tapRow(323);
            EXPECT_EQ(shownButton(), 324);
        }
        leave();
        EXPECT_FALSE(transfer->isExecuting());
        if (c.how != How::Error) server.release(waiting);
        EXPECT_EQ(stored(), c.storedAfter);
        open();
        EXPECT_EQ(shownButton(), 324);
        EXPECT_TRUE(progressShown());
        EXPECT_EQ(row(), std::make_tuple("", c.storedAfter[1].stringValue(), "0%", 0.f));
        EXPECT_EQ(page->downloadPath, c.onSecondFile ? second : first);
        leave();
    }
}

TEST_F(OfflineMapTest, ADeletionThatFailsSaysSoAndShowsWhatIsLeft) {
    writeFile(base, "BASE");
    writeFile(jiangsu, "JIANGSU");
    open();
    ASSERT_EQ(shownButton(), 325);
    // Meanwhile something else put a folder in the second file's place.
    fs::remove(jiangsu);
    writeFile(jiangsu / "part", "x");
    tapRow(325);
    EXPECT_EQ(toasts(), Texts{"离线地图删除失败"});
    EXPECT_FALSE(fs::exists(base));
    EXPECT_TRUE(fs::exists(jiangsu / "part"));
    EXPECT_EQ(shownButton(), 325);
}

// A download runs only while the settings page shows: a page pushed over it
// (here 关于 from the drop-down) stops the transfer, and on the way back the
// row shows what is true, a paused download, which the resume button continues.
TEST_F(OfflineMapTest, APagePushedOverTheDownloadLeavesItPausedAndSaysSo) {
    const std::string baseBytes = bytes(3 * kMiB, 1), jiangsuBytes = bytes(1 * kMiB, 2);
    harness.server().serveFile("/mapdata/base.pvf", baseBytes);
    harness.server().serveFile("/mapdata/jiangsu.pvf", jiangsuBytes);
    harness.server().hold("/mapdata/base.pvf");
    open();
    tapRow(322);
    ASSERT_EQ(shownButton(), 323);
    ASSERT_TRUE(page->sharedDownload && page->sharedDownload->isExecuting());

    // The edge pan, 关于, and back.
    harness.window().drag({316, 300}, {200, 300});
    env.advance(0.3);
    ASSERT_TRUE(harness.tapTitle("关于"));
    env.advance(0.3 + ui::ViewController::kTransitionSeconds);
    ASSERT_NE(harness.top(), page);
    EXPECT_FALSE(page->sharedDownload->isExecuting());
    ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->leftView()));
    env.advance(ui::ViewController::kTransitionSeconds);
    ASSERT_EQ(harness.top(), page);
    EXPECT_EQ(shownButton(), 324);

    // Resumed, the transfer runs again and the files complete.
    harness.server().release("/mapdata/base.pvf");
    tapRow(324);
    env.settle();
    EXPECT_EQ(shownButton(), 325);
    EXPECT_EQ(readFile(base), baseBytes);
    EXPECT_EQ(readFile(jiangsu), jiangsuBytes);
}


// A disk that fills up during the download (here: a limit on file sizes, as
// the program runs with SIGXFSZ ignored): the rider is told as of a failed
// connection, the row stays paused on what was written, and 继续下载 goes on
// from there once there is room again.
TEST_F(OfflineMapTest, ADiskThatFillsUpLeavesTheDownloadPausedAndResumeGoesOn) {
    const std::string baseBytes = bytes(9161, 3), jiangsuBytes = bytes(5000, 4);
    harness.server().serveFile("/mapdata/base.pvf", baseBytes);
    harness.server().serveFile("/mapdata/jiangsu.pvf", jiangsuBytes);
    const std::string first = harness.server().base() + "mapdata/base.pvf";
    open();
    ASSERT_EQ(shownButton(), 322);

    {
        FileSizeLimit full(4096);
        tapRow(322);
        EXPECT_EQ(fs::file_size(base), 4096u);
    }
    EXPECT_TRUE(env.logged("FINISHED0---" + base.string()));
    EXPECT_EQ(toasts(), Texts{"网络连接不畅"});
    EXPECT_EQ(shownButton(), 324);
    EXPECT_TRUE(progressShown());
    EXPECT_EQ(std::get<1>(row()), "正在下载(1/2)...");
    EXPECT_EQ(stored()[4].stringValue(), first);
    // It stays so for as long as the page shows.
    env.advance(30);
    EXPECT_EQ(shownButton(), 324);

    // Room again. 继续下载, 暂停 and 继续下载 at once: the paused transfer's
    // end, which comes after, leaves the new one running.
    harness.server().hold("/mapdata/base.pvf");
    for (int tag : {324, 323, 324}) ASSERT_TRUE(testsupport::tap(testsupport::findTag(*page->view(), tag))) << tag;
    env.settle();
    EXPECT_EQ(shownButton(), 323);
    ASSERT_TRUE(page->sharedDownload->isExecuting());

    // It asks for the rest and both files complete.
    harness.server().release("/mapdata/base.pvf");
    env.settle();
    EXPECT_EQ(harness.server().requestsTo("/mapdata/base.pvf").back().headers["range"], "bytes=4096-");
    EXPECT_EQ(readFile(base), baseBytes);
    EXPECT_EQ(readFile(jiangsu), jiangsuBytes);
    EXPECT_EQ(shownButton(), 325);
    EXPECT_TRUE(stored().isNil());
}
