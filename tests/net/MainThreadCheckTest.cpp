// The test builds check that the main thread never parses or walks a reply
// over 64 KB: taking its text, bytes, value or document there is a breach;
// its rows, and its text taken to be kept, are not.

#include <gtest/gtest.h>

#include <thread>

#include "net/HttpRequest.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"

using foundation::Value;
using net::HttpRequest;

#ifndef NDEBUG

namespace {

std::string bigList() {
    std::string out = "[";
    for (int i = 0; i < 20000; ++i) out += (i ? "," : "") + std::to_string(i);
    return out + "]";
}

}  // namespace

class MainThreadCheckTest : public testsupport::AppTest {
protected:
    testsupport::LoopbackServer server;
    std::vector<std::string> breaches;
    HttpRequest::MainThreadCheck was = HttpRequest::mainThreadCheck();

    void SetUp() override {
        HttpRequest::setMainThreadCheck(HttpRequest::MainThreadCheck::Fail);
        HttpRequest::setMainThreadCheckFailure([this](const std::string& breach) { breaches.push_back(breach); });
        server.reply("/big", 200, bigList());
        server.reply("/small", 200, "[1,2,3]");
        server.reply("/picture", 200, std::string(100000, '\x89'));
    }
    void TearDown() override {
        HttpRequest::setMainThreadCheck(was);
        HttpRequest::setMainThreadCheckFailure({});
    }

    // What a finish callback on the main thread does with the reply; the
    // breaches it made.
    std::size_t breachesOf(const std::string& path, const std::function<void(HttpRequest&)>& use,
                           bool rows = false, bool anyBytes = false) {
        breaches.clear();
        auto r = HttpRequest::make(server.base() + path);
        if (rows) r->setRowMaker([](std::optional<Value> reply) { return reply ? reply->count() : 0; });
        if (anyBytes) r->setTakesAnyBytes(true);
        bool delivered = false;
        r->setOnFinish([&](HttpRequest& q) {
            delivered = true;
            use(q);
        });
        r->startAsynchronous();
        env.settle();
        EXPECT_TRUE(delivered);
        return breaches.size();
    }
};

TEST_F(MainThreadCheckTest, ABigReplyParsedOrCopiedOnTheMainThreadIsABreach) {
    const auto text = [](HttpRequest& r) { (void)r.responseString(); };
    const auto bytes = [](HttpRequest& r) { (void)r.responseData(); };
    const auto json = [](HttpRequest& r) { (void)r.takeResponseJson(); };
    const auto kept = [](HttpRequest& r) { EXPECT_GT(r.takeResponseText().size(), HttpRequest::kReadAtOnce); };
    const auto rows = [](HttpRequest& r) { EXPECT_EQ(r.takeRows<std::size_t>(), 20000u); };
    const auto logged = [](HttpRequest& r) { EXPECT_NE(r.responseForLog().find("bytes"), std::string::npos); };

    EXPECT_EQ(breachesOf("big", text), 1u);
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_NE(breaches[0].find("responseString()"), std::string::npos);
    EXPECT_NE(breaches[0].find("/big"), std::string::npos);
    EXPECT_EQ(breachesOf("big", bytes), 1u);
    EXPECT_EQ(breachesOf("big", json), 1u);
    EXPECT_EQ(breachesOf("big", kept), 0u);
    EXPECT_EQ(breachesOf("big", rows, true), 0u);
    EXPECT_EQ(breachesOf("big", logged), 0u);
    // A small reply, a picture's bytes, and a big reply's text taken on
    // another thread are no breach.
    EXPECT_EQ(breachesOf("small", text), 0u);
    EXPECT_EQ(breachesOf("small", json), 0u);
    EXPECT_EQ(breachesOf("picture", bytes, false, true), 0u);
    EXPECT_EQ(breachesOf("big",
                         [](HttpRequest& r) {
                             std::thread([&r] { EXPECT_GT(r.responseString().size(), HttpRequest::kReadAtOnce); })
                                 .join();
                         }),
              0u);
}

// Switched off, a breach is still counted, and nothing else happens.
TEST_F(MainThreadCheckTest, SwitchedOffABreachIsOnlyCounted) {
    HttpRequest::setMainThreadCheck(HttpRequest::MainThreadCheck::Off);
    const auto before = HttpRequest::mainThreadBreaches();
    EXPECT_EQ(breachesOf("big", [](HttpRequest& r) { (void)r.responseString(); }), 0u);
    EXPECT_EQ(HttpRequest::mainThreadBreaches(), before + 1);
}

#endif
