// The one check by which a page never shows a reply older than one it has
// shown, nor one of a request it replaced: replies come back out of order (a
// small one is not read ahead, a big one is), and a request whose transfer
// ended is still on its way until it is delivered.

#include <gtest/gtest.h>

#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "net/ReplyReader.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/MainThreadCheck.h"

using net::HttpRequest;
using net::ReplyOrder;
using net::ReplyReader;

namespace {

std::string bigList(const std::string& tag) {
    std::string out = "[";
    for (int i = 0; i < 8000; ++i) out += (i ? "," : "") + std::string(R"({"tag":")") + tag + "\"}";
    return out + "]";
}

}  // namespace

class ReplyOrderTest : public testsupport::AppTest {
protected:
    testsupport::MainThreadCheckOff checkOff;
    testsupport::LoopbackServer server;
    ReplyReader& reader = ReplyReader::shared();
    std::vector<std::string> shown;

    void SetUp() override {
        server.reply("/old", 200, bigList("old"));  // read ahead on a reader
        server.reply("/new", 200, R"([{"tag":"new"}])");
        server.reply("/broken", 500, "");
    }
    void TearDown() override {
        reader.holdForTesting(false);
        env.settle();
    }

    std::shared_ptr<HttpRequest> send(ReplyOrder& order, const std::string& path) {
        auto r = HttpRequest::make(server.base() + path);
        order.track(
            r,
            [this](HttpRequest& q) {
                auto reply = q.takeResponseJson();
                shown.push_back(reply && reply->count() ? (*reply)[0]["tag"].stringValue() : "?");
            },
            [this](HttpRequest&) { shown.push_back("failure"); });
        r->startAsynchronous();
        return r;
    }
};

// Replaced: the older request goes, even when its transfer has ended and its
// reply only waits to be read; it is never parsed.
TEST_F(ReplyOrderTest, AReplacedRequestIsDroppedEvenOnceTransferred) {
    for (const char* older : {"old", "broken"}) {
        SCOPED_TRACE(older);
        shown.clear();
        ReplyOrder order;
        reader.holdForTesting(true);
        auto a = send(order, older);
        env.settle();
        ASSERT_TRUE(a->isFinished());
        EXPECT_EQ(order.waiting(), std::string(older) == "old");  // a failure was delivered at once
        const auto before = reader.record();
        auto b = send(order, "new");
        EXPECT_EQ(order.newest(), b);
        env.settle();
        reader.holdForTesting(false);
        env.settle();
        EXPECT_EQ(shown, (std::string(older) == "old" ? std::vector<std::string>{"new"}
                                                     : std::vector<std::string>{"failure", "new"}));
        EXPECT_EQ(reader.record().parsed, before.parsed + 1);  // the new reply alone
        EXPECT_FALSE(order.waiting());
    }
}

// Kept: earlier requests go on, but a reply older than one shown is not
// shown; one that comes first still is.
TEST_F(ReplyOrderTest, KeptRequestsShowOnlyRepliesNewerThanTheLastShown) {
    {
        ReplyOrder order(ReplyOrder::Older::Kept);
        reader.holdForTesting(true);
        auto a = send(order, "old");
        env.settle();
        auto b = send(order, "new");
        env.settle();
        EXPECT_EQ(shown, std::vector<std::string>{"new"});
        const auto before = reader.record();
        reader.holdForTesting(false);
        env.settle();
        EXPECT_EQ(shown, std::vector<std::string>{"new"});
        EXPECT_TRUE(a->isCancelled());
        EXPECT_EQ(reader.record().parsed, before.parsed);
    }
    shown.clear();
    {
        // In order, both show; an old failure after a newer reply does not.
        ReplyOrder order(ReplyOrder::Older::Kept);
        send(order, "old");
        env.settle();
        send(order, "new");
        env.settle();
        server.hold("/broken");
        auto c = send(order, "broken");
        send(order, "new");
        env.settle();
        server.release("/broken");
        env.settle();
        EXPECT_EQ(shown, (std::vector<std::string>{"old", "new", "new"}));
        EXPECT_TRUE(c->isCancelled());
    }
}

// A page that goes takes its order with it: what is still on its way is
// cancelled, and nothing runs.
TEST_F(ReplyOrderTest, AnOrderThatGoesCancelsWhatIsOnItsWay) {
    reader.holdForTesting(true);
    std::shared_ptr<HttpRequest> a;
    {
        ReplyOrder order(ReplyOrder::Older::Kept);
        a = send(order, "old");
        env.settle();
    }
    reader.holdForTesting(false);
    env.settle();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(a->isCancelled());
}
