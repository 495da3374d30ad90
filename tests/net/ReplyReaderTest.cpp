// A reply of more than 64 KB comes to its finish callback read already, read
// off the main thread, one at a time; a reply nobody waits for any more is
// not read whole, and an address asked again has only its newest reply read.

#include <gtest/gtest.h>

#include <thread>

#include "foundation/RunLoop.h"
#include "net/HttpRequest.h"
#include "net/ReplyReader.h"
#include "net/Xml.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"

using foundation::Value;
using net::HttpRequest;
using net::ReplyReader;

namespace {

// A JSON list of n records {"n": i}.
std::string recordList(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::string(R"({"n":)") + std::to_string(i) + "}";
    return out + "]";
}

// What a finish callback found.
struct Taken {
    int calls = 0;
    std::optional<Value> json;
    bool onMain = false;
};

std::shared_ptr<HttpRequest> asked(const std::string& url, Taken& taken) {
    auto r = HttpRequest::make(url);
    r->setOnFinish([&taken](HttpRequest& req) {
        ++taken.calls;
        taken.onMain = foundation::RunLoop::isMainThread();
        taken.json = req.takeResponseJson();
    });
    r->startAsynchronous();
    return r;
}

}  // namespace

class ReplyReaderTest : public testsupport::AppTest {
protected:
    testsupport::LoopbackServer server;
    ReplyReader& reader = ReplyReader::shared();

    void TearDown() override {
        reader.holdForTesting(false);
        env.settle();
    }
};

TEST_F(ReplyReaderTest, BigRepliesAreReadOffTheMainThreadAndSmallOnesWhereAsked) {
    struct Case {
        int records;
        bool readAside;
    };
    for (const Case c : {Case{10, false}, Case{20000, true}}) {
        const std::string body = recordList(c.records);
        ASSERT_EQ(body.size() > HttpRequest::kReadAtOnce, c.readAside);
        server.reply("/list", 200, body);
        const auto before = reader.record();
        Taken taken;
        auto r = asked(server.base() + "list", taken);
        env.settle();
        ASSERT_EQ(taken.calls, 1);
        EXPECT_TRUE(taken.onMain);
        ASSERT_TRUE(taken.json && taken.json->isArray());
        EXPECT_EQ(taken.json->count(), std::size_t(c.records));
        EXPECT_EQ((*taken.json)[std::size_t(c.records - 1)]["n"].intValue(), c.records - 1);
        const auto after = reader.record();
        EXPECT_EQ(after.read, before.read + (c.readAside ? 1 : 0));
        if (c.readAside) {
            EXPECT_NE(after.lastThread, std::this_thread::get_id());
        }
        // Handed over once; asked again, the body is read again.
        const auto again = r->takeResponseJson();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->count(), std::size_t(c.records));
    }
}

// A synchronous request's big reply, JSON or XML, is read on the reader's
// thread while the caller waits; a small one where it is taken.
TEST_F(ReplyReaderTest, SynchronousRepliesAreReadAsideWhileTheCallerWaits) {
    struct Case {
        int records;
        bool xml;
    };
    for (const Case c : {Case{10, false}, Case{20000, false}, Case{10, true}, Case{20000, true}}) {
        std::string body;
        if (c.xml) {
            body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><list>";
            for (int i = 0; i < c.records; ++i) body += "<n>" + std::to_string(i) + "</n>";
            body += "</list>";
        } else {
            body = recordList(c.records);
        }
        const bool readAside = body.size() > HttpRequest::kReadAtOnce;
        ASSERT_EQ(readAside, c.records > 10);
        server.reply("/sync", 200, body);
        const auto before = reader.record();
        auto r = HttpRequest::make(server.base() + "sync");
        if (c.xml) r->setReadsXml(true);
        std::size_t count = 0;
        std::string last;
        bool onCaller = false;
        r->setOnFinish([&](HttpRequest& req) {
            onCaller = foundation::RunLoop::isMainThread();
            if (c.xml) {
                const auto document = req.takeResponseXml();
                ASSERT_TRUE(document);
                const auto items = document->root().children();
                count = items.size();
                if (!items.empty()) last = items.back().textContent();
            } else {
                const auto json = req.takeResponseJson();
                ASSERT_TRUE(json && json->isArray());
                count = json->count();
                last = std::to_string((*json)[count - 1]["n"].intValue());
            }
        });
        r->startSynchronous();
        EXPECT_TRUE(onCaller);
        EXPECT_EQ(count, std::size_t(c.records));
        EXPECT_EQ(last, std::to_string(c.records - 1));
        const auto after = reader.record();
        EXPECT_EQ(after.read, before.read + (readAside ? 1 : 0));
        if (readAside) {
            EXPECT_NE(after.lastThread, std::thread::id());
            EXPECT_NE(after.lastThread, std::this_thread::get_id());
        }
    }
}

TEST_F(ReplyReaderTest, RepliesNobodyWaitsForAreDroppedUnread) {
    server.reply("/list", 200, recordList(20000));
    reader.holdForTesting(true);
    Taken cancelled, cleared, older, newer, kept;
    auto a = asked(server.base() + "list?a", cancelled);
    auto b = asked(server.base() + "list?b", cleared);
    auto c = asked(server.base() + "list?c", older);
    env.settle();
    auto d = asked(server.base() + "list?c", newer);  // the same address again
    auto e = asked(server.base() + "list?e", kept);
    env.settle();
    const auto before = reader.record();
    a->cancel();
    b->clearCallbacks();

    reader.holdForTesting(false);
    env.settle();
    const auto after = reader.record();
    EXPECT_EQ(after.read, before.read + 2);
    EXPECT_EQ(after.dropped - before.dropped, 2u);  // a and b; c gave way to d when d came
    EXPECT_EQ(cancelled.calls + cleared.calls + older.calls, 0);
    EXPECT_EQ(newer.calls, 1);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_TRUE(newer.json && kept.json);
}

TEST_F(ReplyReaderTest, ABigReplyThatIsNoJsonFinishesWithoutAValue) {
    server.reply("/text", 200, std::string(HttpRequest::kReadAtOnce + 10, 'x'));
    Taken taken;
    auto r = asked(server.base() + "text", taken);
    env.settle();
    EXPECT_EQ(taken.calls, 1);
    EXPECT_FALSE(taken.json);
    EXPECT_EQ(r->responseString().size(), HttpRequest::kReadAtOnce + 10);
}
