/*
 * Drives net::FileDownloader against a loopback server and checks what each download leaves on
 * disk and which listener events it raises, in order. The fixture's start sends a download of
 * mapdata/<name> into the cn map folder, with one shared Recorder as the listener. env.settle then
 * lets the transfer and its queued callbacks finish. The cases cover a fresh transfer and a resume
 * by Range, what the file becomes under each kind of server answer, stopping with and without
 * keeping the file, a stall timed on the application clock, and a URL with no usable file name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/RunLoop.h"
#include "net/FileDownload.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"
#include "support/LoopbackServer.h"

namespace fs = std::filesystem;
using testsupport::Reply;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Records each listener call as a short string, along with whether every call came on the main
// thread. A run of consecutive progress calls collapses into one "progress" entry, while the last
// byte counts are still kept.
struct Recorder : net::FileDownloadListener {
    std::vector<std::string> events;
    // Both stay -2 until the first progress call.
    std::int64_t lastReceived = -2, lastExpected = -2;
    bool onMain = true;

    void note(std::string e) {
        // A single call off the main thread turns onMain false for the rest of the test.
        onMain = onMain && foundation::RunLoop::isMainThread();
        events.push_back(std::move(e));
    }
    void downloadDidReceiveResponse(net::FileDownload&) override { note("response"); }
    void downloadProgress(net::FileDownload&, std::int64_t r, std::int64_t t) override {
        lastReceived = r;
        lastExpected = t;
        if (events.empty() || events.back() != "progress") note("progress");
    }
    void downloadFailed(net::FileDownload&, const net::HttpError&) override { note("error"); }
    void downloadFinished(net::FileDownload&, bool ok, const std::string& path) override {
        note(std::string("finish ") + (ok ? "YES " : "NO ") + fs::path(path).filename().string());
    }
};

// 36 characters, so a complete file is 36 bytes, matching the totals of 36 in the Content-Range
// headers below.
const std::string kMap = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

class FileDownloadTest : public testsupport::AppTest {
protected:
    testsupport::LoopbackServer server;
    // Downloads land in this folder under env.root(), inside the test environment.
    std::string folder = env.root() + "/Library/MapData/cn";
    std::string file = folder + "/base.pvf";
    std::shared_ptr<Recorder> listener = std::make_shared<Recorder>();

    std::shared_ptr<net::FileDownload> start(const std::string& name = "base.pvf") {
        return net::FileDownloader::shared().start(server.base() + "mapdata/" + name, folder, listener);
    }
};

TEST_F(FileDownloadTest, AFreshFileAndAResumeWithRange) {
    server.serveFile("/mapdata/base.pvf", kMap);
    auto d = start();
    // The file is created by the time start returns, before any byte arrives.
    EXPECT_TRUE(fs::exists(file));  // the file exists from the start of its transfer
    EXPECT_TRUE(d->isExecuting());
    env.settle();
    // A small body yields one response, one collapsed progress run and a successful finish that
    // names the file.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"response", "progress", "finish YES base.pvf"}));
    EXPECT_EQ(listener->lastReceived, std::int64_t(kMap.size()));
    EXPECT_EQ(listener->lastExpected, std::int64_t(kMap.size()));
    EXPECT_TRUE(listener->onMain);
    EXPECT_FALSE(d->isExecuting());
    EXPECT_EQ(readFile(file), kMap);
    // With nothing on disk the request asks for the whole file and carries no Range header.
    EXPECT_EQ(server.requests().at(0).headers.count("range"), 0u);

    // A partial file is continued: only the rest is asked for and appended.
    writeFile(file, kMap.substr(0, 10));
    listener->events.clear();
    server.clearRequests();
    start();
    env.settle();
    // With 10 bytes already on disk the request asks from byte 10 on. Progress then counts only
    // the 26 new bytes, both received and expected.
    EXPECT_EQ(server.requests().at(0).headers.at("range"), "bytes=10-");
    EXPECT_EQ(listener->events.back(), "finish YES base.pvf");
    EXPECT_EQ(listener->lastReceived, std::int64_t(kMap.size() - 10));
    EXPECT_EQ(listener->lastExpected, std::int64_t(kMap.size() - 10));
    EXPECT_EQ(readFile(file), kMap);
}

TEST_F(FileDownloadTest, TheFileFollowsWhatTheServerAnswers) {
    struct Case {
        const char* name;
        Reply reply;
        std::string before;
        std::string after;
        std::string finish;
        bool error;
    };
    // Builds a binary reply and adds a Content-Range header only when one is given.
    auto reply = [](int status, std::string body, std::string range) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = "application/octet-stream";
        if (!range.empty()) r.headers["Content-Range"] = range;
        return r;
    };
    const std::string head = kMap.substr(0, 10);
    // Each case gives a server answer, the file before, the file after, the final event and
    // whether an error came first. A 206 is accepted only when its range starts at 0. A 416 ends
    // well only in the case where the file on disk already holds the 36 bytes its header states.
    const std::vector<Case> cases = {
        {"range ignored: 200 rewrites", reply(200, kMap, ""), head, kMap, "finish YES base.pvf", false},
        {"206 from 0 rewrites", reply(206, kMap, "bytes 0-35/36"), head, kMap, "finish YES base.pvf", false},
        {"206 elsewhere is refused", reply(206, kMap.substr(20), "bytes 20-35/36"), head, head,
         "finish NO base.pvf", true},
        {"416 with the whole file", reply(416, "", "bytes */36"), kMap, kMap, "finish YES base.pvf", false},
        {"416 otherwise", reply(416, "", "bytes */99"), head, head, "finish NO base.pvf", true},
        {"an error page is not written", reply(404, "<html>not found</html>", ""), head, head,
         "finish NO base.pvf", true},
        {"a server error on a new file", reply(500, "boom", ""), "", "", "finish NO base.pvf", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(folder);
        // An empty before means no file at all. The last case therefore starts with nothing on
        // disk, and afterwards the file still exists, empty.
        if (c.before.empty()) {
            fs::remove(file);
        } else {
            writeFile(file, c.before);
        }
        server.reply("/mapdata/base.pvf", c.reply);
        listener->events.clear();
        start();
        env.settle();
        EXPECT_EQ(readFile(file), c.after);
        EXPECT_TRUE(fs::exists(file));
        ASSERT_FALSE(listener->events.empty());
        EXPECT_EQ(listener->events.back(), c.finish);
        // The error event is checked on its own because in every case here the last event is the
        // finish.
        const bool sawError =
            std::find(listener->events.begin(), listener->events.end(), "error") != listener->events.end();
        EXPECT_EQ(sawError, c.error);
    }
}

TEST_F(FileDownloadTest, StopKeepingOrRemovingAndAStall) {
    // The held path keeps the request open, so stop arrives in the middle of the transfer.
    server.hold("/mapdata/base.pvf");
    auto kept = start();
    env.settle();
    // stop(true) keeps the partial file and stop(false) deletes it. Either way the listener hears
    // only a failed finish, with no error event.
    kept->stop(true);
    env.settle();
    EXPECT_EQ(listener->events, std::vector<std::string>{"finish NO base.pvf"});
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(kept->isExecuting());

    listener->events.clear();
    auto removed = start();
    env.settle();
    removed->stop(false);
    env.settle();
    EXPECT_EQ(listener->events, std::vector<std::string>{"finish NO base.pvf"});
    EXPECT_FALSE(fs::exists(file));

    // Nothing arrives for a minute of the application clock: an error, the file stays.
    listener->events.clear();
    start();
    // 59 seconds with nothing received raise no event. The 60th second brings an error and then a
    // failed finish.
    env.advance(59);
    EXPECT_TRUE(listener->events.empty());
    env.advance(1);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"error", "finish NO base.pvf"}));
    EXPECT_TRUE(fs::exists(file));
    // Releasing the held path lets the server answer the request it kept.
    server.release("/mapdata/base.pvf");
}

TEST_F(FileDownloadTest, AUrlWithoutAUsableNameFails) {
    // A name of .. gives no file name under the folder, so the download fails before any request
    // is made.
    auto d = net::FileDownloader::shared().start(server.base() + "mapdata/..", folder, listener);
    env.settle();
    EXPECT_EQ(listener->events.back().substr(0, 9), "finish NO");
    EXPECT_EQ(server.requests().size(), 0u);
}
