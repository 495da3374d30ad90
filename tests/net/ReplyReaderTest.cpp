// A reply of more than 64 KB comes to its finish callback read already, read
// off the main thread on one of a few readers, with the page's rows made
// there; every request is answered with its own reply, a reply nobody waits
// for any more is neither parsed nor delivered, a slow read holds up no other
// page's reply, and what waits is bounded.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/Activity.h"
#include "foundation/RunLoop.h"
#include "net/HttpRequest.h"
#include "net/Json.h"
#include "net/ReplyReader.h"
#include "net/Xml.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/MainThreadCheck.h"

using foundation::Value;
using net::HttpRequest;
using net::ReplyReader;

namespace {

// A JSON list of n records {"n": i}, or {"n": i, "tag": tag}.
std::string recordList(int n, const std::string& tag = {}) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        out += (i ? "," : "") + std::string(R"({"n":)") + std::to_string(i);
        if (!tag.empty()) out += R"(,"tag":")" + tag + "\"";
        out += "}";
    }
    return out + "]";
}

// What a finish callback found.
struct Taken {
    int calls = 0;
    int failures = 0;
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
    r->setOnFailure([&taken](HttpRequest&) { ++taken.failures; });
    r->startAsynchronous();
    return r;
}

// Holds a reader inside a row maker until opened; the reader waits as an
// idle thread, so that the test clock settles meanwhile.
class Gate {
public:
    void pass() {
        std::shared_ptr<foundation::activity::Waiter> waiter;
        {
            std::lock_guard lock(mutex_);
            if (open_) return;
            waiter = waiter_ = std::make_shared<foundation::activity::Waiter>();
        }
        foundation::activity::changed();
        waiter->wait(std::chrono::seconds(60));
    }
    void open() {
        std::shared_ptr<foundation::activity::Waiter> waiter;
        {
            std::lock_guard lock(mutex_);
            open_ = true;
            waiter = waiter_;
        }
        if (waiter) waiter->wake();
    }
    bool reached() {
        std::lock_guard lock(mutex_);
        return waiter_ != nullptr;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<foundation::activity::Waiter> waiter_;
    bool open_ = false;
};

}  // namespace

class ReplyReaderTest : public testsupport::AppTest {
protected:
    testsupport::MainThreadCheckOff checkOff;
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
        bool readAhead;
    };
    for (const Case c : {Case{10, false}, Case{20000, true}}) {
        const std::string body = recordList(c.records);
        ASSERT_EQ(body.size() > HttpRequest::kReadAtOnce, c.readAhead);
        server.reply("/list", 200, body);
        const auto before = reader.record();
        Taken taken;
        auto r = asked(server.base() + "list", taken);
        env.settle();
        ASSERT_EQ(taken.calls, 1);
        EXPECT_TRUE(taken.onMain);
        EXPECT_TRUE(r->isDelivered());
        ASSERT_TRUE(taken.json && taken.json->isArray());
        EXPECT_EQ(taken.json->count(), std::size_t(c.records));
        EXPECT_EQ((*taken.json)[std::size_t(c.records - 1)]["n"].intValue(), c.records - 1);
        const auto after = reader.record();
        EXPECT_EQ(after.read, before.read + (c.readAhead ? 1 : 0));
        EXPECT_EQ(after.parsed, before.parsed + 1);
        if (c.readAhead) {
            EXPECT_NE(after.lastThread, std::this_thread::get_id());
        }
        // Handed over once; asked again, the body is read again.
        const auto again = r->takeResponseJson();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->count(), std::size_t(c.records));
    }
}

// A synchronous request's big reply, JSON or XML, is read on a thread of its
// own while the caller waits; a small one where it is taken.
TEST_F(ReplyReaderTest, SynchronousRepliesAreReadOnAThreadOfTheirOwnWhileTheCallerWaits) {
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
        const bool readAhead = body.size() > HttpRequest::kReadAtOnce;
        ASSERT_EQ(readAhead, c.records > 10);
        server.reply("/sync", 200, body);
        // Every reader is held: a synchronous read waits behind none of them.
        reader.holdForTesting(true);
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
        reader.holdForTesting(false);
        EXPECT_TRUE(onCaller);
        EXPECT_EQ(count, std::size_t(c.records));
        EXPECT_EQ(last, std::to_string(c.records - 1));
        const auto after = reader.record();
        EXPECT_EQ(after.read, before.read + (readAhead ? 1 : 0));
        if (readAhead) {
            EXPECT_NE(after.lastThread, std::thread::id());
            EXPECT_NE(after.lastThread, std::this_thread::get_id());
        }
    }
}

// Two owners of one address (a news page and the app's own news request) are
// two requests: each is answered with its own reply, even while both wait
// for a reader at once. Those nobody waits for any more are neither parsed
// nor delivered.
TEST_F(ReplyReaderTest, EveryRequestIsAnsweredWithItsOwnReplyAndOnlyThoseWanted) {
    std::atomic<int> served{0};
    server.handle("/list", [&](const testsupport::ReceivedRequest&) {
        testsupport::Reply reply;
        reply.body = recordList(8000, "reply " + std::to_string(++served));
        return reply;
    });
    reader.holdForTesting(true);
    Taken cancelled, cleared, first, second, other;
    // One after the other, so that each is served in the order asked.
    auto a = asked(server.base() + "list?a", cancelled);
    auto b = asked(server.base() + "list?b", cleared);
    env.settle();
    auto c = asked(server.base() + "list?c", first);
    env.settle();
    auto d = asked(server.base() + "list?c", second);  // the same address, another owner
    env.settle();
    auto e = asked(server.base() + "list?e", other);
    env.settle();
    ASSERT_EQ(served, 5) << ::testing::PrintToString(server.targets());
    for (const auto& r : {a, b, c, d, e}) {
        EXPECT_TRUE(r->isFinished());  // transferred, waiting to be read
        EXPECT_FALSE(r->isDelivered());
    }
    const auto before = reader.record();
    a->cancel();
    b->clearCallbacks();

    reader.holdForTesting(false);
    env.settle();
    const auto after = reader.record();
    EXPECT_EQ(after.read, before.read + 3);
    EXPECT_EQ(after.parsed, before.parsed + 3);  // a and b were never parsed
    EXPECT_EQ(after.dropped, before.dropped + 2);
    EXPECT_EQ(cancelled.calls + cleared.calls + cancelled.failures + cleared.failures, 0);
    EXPECT_FALSE(a->isDelivered());
    for (const auto* t : {&first, &second, &other}) {
        EXPECT_EQ(t->calls, 1);
        EXPECT_EQ(t->failures, 0);
        ASSERT_TRUE(t->json && t->json->count() == 8000u);
    }
    // Each with the reply its own request brought (the third, fourth and fifth served).
    EXPECT_EQ((*first.json)[0]["tag"].stringValue(), "reply 3");
    EXPECT_EQ((*second.json)[0]["tag"].stringValue(), "reply 4");
    EXPECT_EQ((*other.json)[0]["tag"].stringValue(), "reply 5");
}

TEST_F(ReplyReaderTest, ABigReplyThatIsNoJsonFinishesWithoutAValue) {
    server.reply("/text", 200, std::string(HttpRequest::kReadAtOnce + 10, 'x'));
    Taken taken;
    auto r = asked(server.base() + "text", taken);
    env.settle();
    EXPECT_EQ(taken.calls, 1);
    EXPECT_FALSE(taken.json);
    EXPECT_EQ(r->takeResponseText().size(), HttpRequest::kReadAtOnce + 10);
}

// A page's rows are made where the reply is read, and reach the finish
// callback whole: on a reader for a big reply, before the callback on the
// main thread for a small one; never for a failed request.
TEST_F(ReplyReaderTest, RowsAreMadeWhereTheReplyIsReadAndTakenWhole) {
    struct Rows {
        std::size_t count = 0;
        bool onMain = false;
        std::unique_ptr<int> last;  // models may be move-only
    };
    server.reply("/broken", 500, recordList(20000));
    for (const int records : {10, 20000, -1}) {
        SCOPED_TRACE(records);
        if (records > 0) server.reply("/list", 200, recordList(records));
        const std::string path = records > 0 ? "list" : "broken";
        const auto before = reader.record();
        auto r = HttpRequest::make(server.base() + path);
        int made = 0;
        r->setRowMaker([&made](std::optional<Value> reply) {
            ++made;
            Rows rows;
            rows.onMain = foundation::RunLoop::isMainThread();
            if (reply && reply->isArray()) {
                rows.count = reply->count();
                rows.last = std::make_unique<int>(int((*reply)[rows.count - 1]["n"].intValue()));
            }
            return rows;
        });
        std::optional<Rows> taken;
        int failed = 0;
        bool madeBeforeCallback = false;
        r->setOnFinish([&](HttpRequest& req) {
            madeBeforeCallback = made == 1;
            taken = req.takeRows<Rows>();
            EXPECT_FALSE(req.takeRows<Rows>());            // moved out once
            EXPECT_FALSE(req.takeResponseJson());          // not parsed again
        });
        r->setOnFailure([&](HttpRequest& req) {
            ++failed;
            EXPECT_FALSE(req.takeRows<Rows>());
        });
        r->startAsynchronous();
        env.settle();
        const auto after = reader.record();
        if (records < 0) {
            EXPECT_EQ(failed, 1);
            EXPECT_EQ(made, 0);
            EXPECT_EQ(after.parsed, before.parsed);
            continue;
        }
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(madeBeforeCallback);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->count, std::size_t(records));
        ASSERT_TRUE(taken->last);
        EXPECT_EQ(*taken->last, records - 1);
        const bool big = records > 10;
        EXPECT_EQ(taken->onMain, !big);
        EXPECT_EQ(after.read, before.read + (big ? 1 : 0));
        EXPECT_EQ(after.parsed, before.parsed + 1);
    }
}

// A read whose rows take long holds one reader: the big replies behind it
// are read and delivered meanwhile.
TEST_F(ReplyReaderTest, ASlowReadHoldsUpNoOtherReply) {
    server.reply("/slow", 200, recordList(20000));
    server.reply("/quick", 200, recordList(20000));
    Gate gate;
    auto slow = HttpRequest::make(server.base() + "slow");
    slow->setRowMaker([&gate](std::optional<Value> reply) {
        gate.pass();
        return reply ? reply->count() : 0;
    });
    int slowCalls = 0;
    slow->setOnFinish([&](HttpRequest& r) { slowCalls += r.takeRows<std::size_t>() == 20000u; });
    slow->startAsynchronous();
    env.settle();
    ASSERT_TRUE(gate.reached());

    std::vector<Taken> quick(ReplyReader::kReaders);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (auto& t : quick) requests.push_back(asked(server.base() + "quick", t));
    env.settle();
    for (const auto& t : quick) {
        EXPECT_EQ(t.calls, 1);
        EXPECT_TRUE(t.json && t.json->count() == 20000u);
    }
    EXPECT_EQ(slowCalls, 0);
    EXPECT_GE(reader.record().mostReading, 2u);
    EXPECT_LE(reader.record().mostReading, ReplyReader::kReaders);

    gate.open();
    env.settle();
    EXPECT_EQ(slowCalls, 1);
}

// What waits for a reader is bounded: a reply that finds no room fails (the
// rider is told as for a failed request) rather than wait without bound;
// work of a page that has gone is passed over; every request hears back once.
TEST_F(ReplyReaderTest, WhatWaitsIsBoundedAndEveryRequestHearsBackOnce) {
    server.reply("/list", 200, recordList(8000));
    reader.holdForTesting(true);
    const auto before = reader.record();
    constexpr std::size_t kAsked = ReplyReader::kMostWaiting + 6;
    std::vector<Taken> taken(kAsked);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (auto& t : taken) requests.push_back(asked(server.base() + "list", t));
    env.settle();
    // Work of a page that has gone by its turn, and of one still there.
    auto gone = std::make_shared<int>(0);
    auto there = std::make_shared<int>(0);
    bool goneRan = false, thereRan = false;
    std::vector<bool> queued;
    reader.holdForTesting(false);
    env.settle();
    reader.holdForTesting(true);
    queued.push_back(reader.work(gone, [&goneRan] { goneRan = true; }));
    queued.push_back(reader.work(there, [&thereRan] { thereRan = true; }));
    gone.reset();
    reader.holdForTesting(false);
    env.settle();

    int finished = 0, failed = 0;
    for (const auto& t : taken) {
        EXPECT_EQ(t.calls + t.failures, 1);
        finished += t.calls;
        failed += t.failures;
    }
    const auto after = reader.record();
    EXPECT_EQ(std::size_t(finished), ReplyReader::kMostWaiting);
    EXPECT_EQ(std::size_t(failed), kAsked - ReplyReader::kMostWaiting);
    EXPECT_EQ(after.refused, before.refused + kAsked - ReplyReader::kMostWaiting);
    EXPECT_EQ(queued, (std::vector<bool>{true, true}));
    EXPECT_FALSE(goneRan);
    EXPECT_TRUE(thereRan);
    EXPECT_EQ(after.workDropped, before.workDropped + 1);
}

// A request cancelled after its transfer ended, before it was delivered, is
// dropped unread; one delivered says so, and a cancel then changes nothing.
TEST_F(ReplyReaderTest, ACancelBetweenTransferAndDeliveryDropsTheReplyUnread) {
    server.reply("/list", 200, recordList(20000));
    reader.holdForTesting(true);
    Taken dropped, delivered;
    auto a = asked(server.base() + "list", dropped);
    auto b = asked(server.base() + "list", delivered);
    env.settle();
    ASSERT_TRUE(a->isFinished() && b->isFinished());
    const auto before = reader.record();
    a->cancel();
    reader.holdForTesting(false);
    env.settle();
    EXPECT_EQ(dropped.calls + dropped.failures, 0);
    EXPECT_FALSE(a->isDelivered());
    EXPECT_TRUE(a->isCancelled());
    EXPECT_EQ(delivered.calls, 1);
    EXPECT_TRUE(b->isDelivered());
    b->cancel();
    EXPECT_TRUE(b->isDelivered());
    const auto after = reader.record();
    EXPECT_EQ(after.parsed, before.parsed + 1);
    EXPECT_EQ(after.dropped, before.dropped + 1);
}
