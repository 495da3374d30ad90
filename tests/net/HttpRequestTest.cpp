/*
 * Exercises net::HttpRequest against a loopback server, with the test clock in place. Seen
 * attaches finish and failure callbacks that log one line per outcome, so each case compares a
 * logged list. Asynchronous requests deliver their callbacks on the main run loop, which runs only
 * when the test calls env.settle or env.advance; synchronous ones call back before they return.
 * The cases pin down several rules. Only 2xx counts as a reply unless the request takes any
 * status. They also cover the failure kinds, cancellation, nesting and threads, form posts, the
 * UTF-8 and size checks on bodies, and how a synchronous wait on the main thread moves the test
 * clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "foundation/TestClock.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"
#include "net/HttpRequest.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/MainThreadCheck.h"

using net::HttpError;
using net::HttpRequest;

namespace {

// What a page would see of one request.
struct Seen {
    std::vector<std::string> events;  // "finish 200 <body>" or "failure <kind>[ <status> <body>]"
    // Stays true only while every callback came on the main thread.
    bool onMain = true;
    // Copied from the request in the finish callback, so a test can check the values survive the
    // round trip.
    std::string username;
    std::string path;

    // Both callbacks capture this, so the Seen has to outlive any callback the request can still
    // deliver.
    void attach(HttpRequest& r) {
        r.setOnFinish([this](HttpRequest& req) {
            onMain = onMain && foundation::RunLoop::isMainThread();
            username = req.username();
            path = req.path();
            events.push_back("finish " + std::to_string(req.statusCode()) + " " + req.responseString());
        });
        r.setOnFailure([this](HttpRequest& req) {
            onMain = onMain && foundation::RunLoop::isMainThread();
            const auto e = req.error();
            // Maps the error kind to a short word. A failure with no error object logs "?", and
            // any kind not listed logs "cancelled".
            const char* kind = !e ? "?"
                               : e->kind == HttpError::Kind::Timeout    ? "timeout"
                               : e->kind == HttpError::Kind::InvalidURL ? "invalid-url"
                               : e->kind == HttpError::Kind::Connection ? "connection"
                               : e->kind == HttpError::Kind::Status     ? "status"
                               : e->kind == HttpError::Kind::NotText    ? "not-text"
                                                                        : "cancelled";
            std::string event = std::string("failure ") + kind;
            // Only a status failure carries the status and the body in quotes, and the tests
            // expect that body to be empty.
            if (req.failedWithStatus()) event += " " + std::to_string(req.statusCode()) + " '" + req.responseString() + "'";
            events.push_back(event);
        });
    }
};

}  // namespace

class HttpRequestTest : public testsupport::AppTest {
protected:
    testsupport::MainThreadCheckOff checkOff;
    testsupport::LoopbackServer server;
};

TEST_F(HttpRequestTest, AsynchronousRepliesArriveOnTheMainRunLoop) {
    server.reply("/BusService/Query_ByRouteID/", 200, R"({"IsEnd":"0"})");
    server.reply("/broken", 500, "oops");
    Seen ok, error, missing;
    // The query string is kept on the wire, which is checked below against the server's view of
    // the target.
    auto a = HttpRequest::make(server.base() + "BusService/Query_ByRouteID/?RouteID=12&Segmentid=3");
    // The username is local data on the request: it comes back in the callback and never reaches
    // the server.
    a->setUsername("section 4");
    ok.attach(*a);
    auto b = HttpRequest::make(server.base() + "broken");
    error.attach(*b);
    // No reply is registered for this path, so the loopback server answers 404.
    auto c = HttpRequest::make(server.base() + "nothing-here");
    missing.attach(*c);
    a->startAsynchronous();
    b->startAsynchronous();
    c->startAsynchronous();
    EXPECT_TRUE(ok.events.empty());  // nothing runs until the main loop does
    env.settle();

    EXPECT_EQ(ok.events, std::vector<std::string>{R"(finish 200 {"IsEnd":"0"})"});
    EXPECT_EQ(ok.username, "section 4");
    EXPECT_EQ(ok.path, "/BusService/Query_ByRouteID/");
    // A reply whose status is not 2xx is a failure, and its body is no reply.
    EXPECT_EQ(error.events, std::vector<std::string>{"failure status 500 ''"});
    // The unregistered path fails the same way, with 404.
    EXPECT_EQ(missing.events, std::vector<std::string>{"failure status 404 ''"});
    EXPECT_TRUE(ok.onMain && error.onMain && missing.onMain);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Finds the routed request by path, since the three asynchronous requests are not matched by
    // position.
    const auto sent = *std::find_if(requests.begin(), requests.end(),
                                    [](const auto& r) { return r.path == "/BusService/Query_ByRouteID/"; });
    // The user field never goes on the wire, and the app adds no header of its own.
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.headers.count("authorization"), 0u);
        EXPECT_EQ(r.headers.count("cookie"), 0u);
    }
    EXPECT_NE(sent.target.find("RouteID=12&Segmentid=3"), std::string::npos);
}

// One rule for every request: only a 2xx reply is a reply. Asynchronous or
// synchronous, an error status fails with its status, and its body is never
// handed out; a viewer that shows any page takes every status.
TEST_F(HttpRequestTest, OnlyA2xxStatusIsAReply) {
    // anyStatus is passed to setTakesAnyStatus, and seen is the one line the callbacks must log.
    struct Case {
        testsupport::Reply reply;
        bool anyStatus;
        const char* seen;
    };
    auto reply = [](int status, std::string body, std::string type) {
        testsupport::Reply r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = std::move(type);
        return r;
    };
    const std::string json = "application/json; charset=utf-8";
    const std::string html = "text/html; charset=utf-8";
    // 201 and 204 succeed like 200. 304, 404, 500 and 503 fail with their status and an empty
    // body. With anyStatus, the 404 and 500 bodies are delivered as replies.
    const Case cases[] = {
        {reply(200, R"({"RouteList":[]})", json), false, R"(finish 200 {"RouteList":[]})"},
        {reply(201, "made", "text/plain"), false, "finish 201 made"},
        {reply(204, "", "text/plain"), false, "finish 204 "},
        {reply(500, R"({"Message":"An error has occurred."})", json), false, "failure status 500 ''"},
        {reply(404, "<html><body>Not Found</body></html>", html), false, "failure status 404 ''"},
        {reply(503, "", "text/plain"), false, "failure status 503 ''"},
        {reply(304, "", "text/plain"), false, "failure status 304 ''"},
        {reply(404, "<html>gone</html>", html), true, "finish 404 <html>gone</html>"},
        {reply(500, "oops", "text/plain"), true, "finish 500 oops"},
    };
    // Every case runs asynchronously and then synchronously, with the same expectations.
    for (const bool synchronous : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(synchronous ? "synchronous " : "asynchronous ") + c.seen);
            server.reply("/status", c.reply);
            Seen seen;
            auto r = HttpRequest::make(server.base() + "status");
            r->setTakesAnyStatus(c.anyStatus);
            seen.attach(*r);
            if (synchronous) {
                r->startSynchronous();
            } else {
                r->startAsynchronous();
                env.settle();
            }
            EXPECT_EQ(seen.events, std::vector<std::string>{c.seen});
            // statusCode holds the server's status whether the request finished or failed.
            EXPECT_EQ(r->statusCode(), c.reply.status);
            // failedWithStatus is true exactly for the cases logged as failures, since none of
            // these fail in any other way.
            EXPECT_EQ(r->failedWithStatus(), std::string(c.seen).rfind("failure", 0) == 0);
            if (r->failedWithStatus()) {
                // After a status failure, both the body and its content type are cleared.
                EXPECT_EQ(r->responseData(), "");
                EXPECT_EQ(r->responseContentType(), "");
            }
        }
    }
}

TEST_F(HttpRequestTest, FailuresConnectionInvalidUrlAndTimeOut) {
    // A port with nobody listening.
    const std::string deadBase = testsupport::LoopbackServer::refusingBase();
    Seen refused, invalid, unescaped, slow;
    auto a = HttpRequest::make(deadBase + "x");
    refused.attach(*a);
    auto b = HttpRequest::make("not a url");
    invalid.attach(*b);
    // Unencoded characters in the query make the URL invalid, so the request never reaches the
    // server.
    auto c = HttpRequest::make(server.base() + "BusService/Query_StaByStationNameOri/?StationName=柯岚站");
    unescaped.attach(*c);
    server.hold("/slow");
    auto d = HttpRequest::make(server.base() + "slow");
    // The 5-second timeout is measured on the test clock.
    d->setTimeout(5);
    slow.attach(*d);
    for (auto& r : {a, b, c, d}) r->startAsynchronous();

    env.settle();
    EXPECT_EQ(refused.events, std::vector<std::string>{"failure connection"});
    EXPECT_EQ(invalid.events, std::vector<std::string>{"failure invalid-url"});
    EXPECT_EQ(unescaped.events, std::vector<std::string>{"failure invalid-url"});
    EXPECT_EQ(server.requestCount("/BusService/Query_StaByStationNameOri/"), 0u);
    EXPECT_TRUE(slow.events.empty());
    // The slow request did reach the server, which is holding it.
    EXPECT_EQ(server.heldCount(), 1u);

    // Nothing has happened at 4.9 seconds; the timeout fires exactly at 5.
    env.advance(4.9);
    EXPECT_TRUE(slow.events.empty());
    env.advance(0.1);
    EXPECT_EQ(slow.events, std::vector<std::string>{"failure timeout"});
    server.release("/slow");
}

TEST_F(HttpRequestTest, CancelSuppressesEvenAnAlreadyQueuedCallback) {
    server.reply("/news", 200, "[]");
    Seen seen;
    auto r = HttpRequest::make(server.base() + "news");
    seen.attach(*r);
    r->startAsynchronous();
    // Wait until the reply is queued on the main loop, without running it.
    while (!r->isFinished()) std::this_thread::yield();
    // Cancelling after the request has finished still drops the queued callback.
    r->cancel();
    env.settle();
    EXPECT_TRUE(seen.events.empty());

    // Cancel while the server still holds the request.
    server.hold("/held");
    Seen held;
    auto h = HttpRequest::make(server.base() + "held");
    held.attach(*h);
    h->startAsynchronous();
    env.settle();
    // Cancelled while the server holds it; releasing the path and advancing 60 seconds still logs
    // nothing.
    h->cancel();
    server.release("/held");
    env.advance(60);
    EXPECT_TRUE(held.events.empty());
}

TEST_F(HttpRequestTest, SynchronousRequestInsideACallbackAndFromAThread) {
    server.reply("/outer", 200, "outer");
    server.reply("/inner", 200, "inner");
    std::vector<std::string> order;
    auto outer = HttpRequest::make(server.base() + "outer");
    outer->setOnFinish([&](HttpRequest& req) {
        order.push_back(req.responseString());
        auto inner = HttpRequest::make(server.base() + "inner");
        inner->setOnFinish([&](HttpRequest& r) { order.push_back(r.responseString()); });
        inner->startSynchronous();  // needs no main loop; its callback runs before it returns
        order.push_back("after");
    });
    outer->startAsynchronous();
    env.settle();
    // The inner reply and its callback both come before the outer callback carries on.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "after"}));

    // Started from a thread that ends at once: the reply still reaches main.
    std::vector<std::string> fromThread;
    // The thread returns as soon as it has started the request.
    foundation::Thread::detach([&] {
        auto r = HttpRequest::make(server.base() + "inner");
        r->setOnFinish([&](HttpRequest& req) {
            // Only a callback on the main thread is recorded, so the check also proves where it
            // ran.
            if (foundation::RunLoop::isMainThread()) fromThread.push_back(req.responseString());
        });
        r->startAsynchronous();
    });
    env.settle();
    EXPECT_EQ(fromThread, std::vector<std::string>{"inner"});
}

TEST_F(HttpRequestTest, SynchronousTimeOutOnAThreadFollowsTheTestClock) {
    server.hold("/slow");
    // Atomics, because the flags are written on the detached thread and read on the test thread.
    std::atomic<bool> failed{false};
    std::atomic<bool> returned{false};
    foundation::Thread::detach([&] {
        auto r = HttpRequest::make(server.base() + "slow");
        r->setTimeout(5);
        r->setOnFailure([&](HttpRequest& req) { failed = req.error()->kind == HttpError::Kind::Timeout; });
        r->startSynchronous();
        returned = true;
    });
    // At 4 seconds the thread is still blocked; one more second makes it fail with a timeout and
    // return.
    env.advance(4);
    EXPECT_FALSE(returned);
    env.advance(1);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(returned);
    server.release("/slow");
}

TEST_F(HttpRequestTest, FormPostSendsTheFieldsAndAnEmptyFormIsAPostToo) {
    server.reply("/form", 200, "ok");
    auto r = HttpRequest::make(server.base() + "form");
    // Adding a post value turns the request into a POST.
    r->addPostValue("Content", "意见 & 建议");
    r->addPostValue("pType", "1");
    r->startSynchronous();
    auto e = HttpRequest::make(server.base() + "form?city=x");
    // setPost(true) with no fields still sends a POST, with an empty body, and the query string
    // stays on the URL.
    e->setPost(true);
    e->startSynchronous();
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    // Fields are joined with & in the order added. Values are percent-encoded as UTF-8, with a
    // space as %20 and & as %26.
    EXPECT_EQ(requests[0].body, "Content=%E6%84%8F%E8%A7%81%20%26%20%E5%BB%BA%E8%AE%AE&pType=1");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "");
}

// The app's operations answer in UTF-8: text in another encoding (柯岚 in
// GBK) or bytes that are no text fail the request, whichever way it runs;
// a request for bytes of its own kind takes them as they are.
TEST_F(HttpRequestTest, ABodyThatIsNotUtf8FailsUnlessTheRequestTakesAnyBytes) {
    const std::string gbk = "[{\"RouteName\":\"\xbf\xc2\xe1\xb0\"}]";
    server.reply("/gbk", 200, gbk);
    // ASCII followed by two bytes that never occur in UTF-8.
    server.reply("/bytes", 200, std::string("ok\xff\xfe", 4));
    server.reply("/text", 200, "[{\"RouteName\":\"柯岚\"}]");
    for (const bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous ? "synchronous" : "asynchronous");
        for (const char* path : {"gbk", "bytes", "text"}) {
            Seen seen;
            auto r = HttpRequest::make(server.base() + path);
            seen.attach(*r);
            // settle runs in both modes; a synchronous request has nothing left to deliver,
            // because its callback ran before it returned.
            synchronous ? r->startSynchronous() : r->startAsynchronous();
            env.settle();
            ASSERT_EQ(seen.events.size(), 1u) << path;
            if (std::string(path) == "text") {
                EXPECT_EQ(seen.events[0], "finish 200 [{\"RouteName\":\"柯岚\"}]");
            } else {
                EXPECT_EQ(seen.events[0], "failure not-text") << path;
                // A body rejected as not text is also dropped from responseData.
                EXPECT_EQ(r->responseData(), "") << path;
            }
        }
    }
    auto any = HttpRequest::make(server.base() + "bytes");
    // setTakesAnyBytes skips the text check: there is no error, and responseData keeps the raw
    // bytes.
    any->setTakesAnyBytes(true);
    any->startSynchronous();
    EXPECT_FALSE(any->error());
    EXPECT_EQ(any->responseData(), std::string("ok\xff\xfe", 4));
    // responseString still yields text, with each of the two stray bytes replaced by the same
    // three-byte sequence.
    EXPECT_EQ(any->responseString(), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
}

// A reply longer than the cap fails (one that says its length is not even
// read); one of the cap's length is a reply.
TEST_F(HttpRequestTest, ABodyBeyondTheCapFails) {
    // Bodies of exactly kMaxBody bytes and of one byte more.
    const std::string under(HttpRequest::kMaxBody, 'a');
    const std::string over(HttpRequest::kMaxBody + 1, 'a');
    server.reply("/under", 200, under);
    server.reply("/over", 200, over);
    for (const char* path : {"under", "over"}) {
        auto r = HttpRequest::make(server.base() + path);
        r->setTimeout(60);
        r->startSynchronous();
        if (std::string(path) == "under") {
            EXPECT_FALSE(r->error()) << path;
            EXPECT_EQ(r->responseData().size(), under.size());
        } else {
            ASSERT_TRUE(r->error()) << path;
            // Going over the cap is reported as a Connection error and leaves no data.
            EXPECT_EQ(r->error()->kind, HttpError::Kind::Connection) << path;
            EXPECT_EQ(r->responseData(), "") << path;
        }
    }
}

TEST_F(HttpRequestTest, SynchronousOnTheRealClockRunsOnTheCallingThread) {
    // The program's own clock: the transfer runs on the calling thread.
    server.reply("/ping", 200, "pong");
    const std::string deadBase = testsupport::LoopbackServer::refusingBase();
    // From here on the real clock runs, so the transfers below take real time; the test clock is
    // put back before the checks.
    foundation::TestClock::uninstall();
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {  // again and again on the thread's connection
        Seen seen;
        auto r = HttpRequest::make(server.base() + "ping");
        seen.attach(*r);
        r->startSynchronous();
        events.insert(events.end(), seen.events.begin(), seen.events.end());
    }
    Seen refused;
    auto a = HttpRequest::make(deadBase + "x");
    refused.attach(*a);
    // A refused connection fails the same way it does under the test clock.
    a->startSynchronous();

    // Cancelled from another thread while the server holds it: no callback.
    server.hold("/held");
    Seen held;
    auto h = HttpRequest::make(server.base() + "held");
    held.attach(*h);
    // Waits until the server holds the request, so the cancel lands while startSynchronous is
    // blocked on the calling thread.
    std::thread canceller([&] {
        while (server.heldCount() == 0) std::this_thread::yield();
        h->cancel();
    });
    // Returns once cancelled, without a callback; join makes the canceller finish before the path
    // is released.
    h->startSynchronous();
    canceller.join();
    server.release("/held");
    foundation::TestClock::install();

    EXPECT_EQ(events, std::vector<std::string>(3, "finish 200 pong"));
    EXPECT_EQ(refused.events, std::vector<std::string>{"failure connection"});
    EXPECT_TRUE(held.events.empty());
    EXPECT_TRUE(h->isCancelled());
}

// Synchronous requests on the main thread: blocked, it lets the test clock
// move on to the next deadline while nothing else can happen.
class SynchronousOnMainTest : public HttpRequestTest {
protected:
    // Seconds on the application clock since the fixture was built; under the test clock the tests
    // compare them exactly.
    double elapsed() const { return foundation::toSeconds(foundation::AppClock::now() - start); }
    // Taken when the fixture is constructed, before the test body runs.
    const foundation::TimePoint start = foundation::AppClock::now();
};

TEST_F(SynchronousOnMainTest, AHeldReplyTimesOutAtItsDeadlineAndNotBefore) {
    server.hold("/slow");
    Seen seen;
    auto r = HttpRequest::make(server.base() + "slow");
    r->setTimeout(5);
    seen.attach(*r);
    // Work elsewhere goes on while the main thread waits; the main loop's waits.
    std::atomic<int> threadTicks{0};
    foundation::Thread::detach([&] {
        // A repeating 1.5-second timer on the thread's own run loop, invalidated at its third
        // tick.
        auto t = foundation::Timer::scheduled(1.5, true, [&](foundation::Timer& timer) {
            if (++threadTicks == 3) timer.invalidate();
        });
        foundation::RunLoop::current()->run();
    });
    bool mainTimerFired = false;
    // A main-loop callback due at 1 second, which cannot run while the main thread is blocked
    // below.
    foundation::dispatchMainAfter(1, [&] { mainTimerFired = true; });

    r->startSynchronous();
    EXPECT_EQ(seen.events, std::vector<std::string>{"failure timeout"});
    // The clock jumps straight to the 5-second deadline.
    EXPECT_EQ(elapsed(), 5.0);
    EXPECT_EQ(threadTicks, 3);  // at 1.5, 3 and 4.5
    EXPECT_FALSE(mainTimerFired);
    env.settle();
    // The delayed main callback runs only once the test settles the main loop.
    EXPECT_TRUE(mainTimerFired);
    server.release("/slow");
}

TEST_F(SynchronousOnMainTest, AReplyReleasedInTimeWins) {
    server.hold("/slow");
    // releaseAfter has the server answer 2 seconds into the wait, well before the 10-second
    // timeout.
    server.releaseAfter("/slow", 2);
    server.reply("/slow", 200, "late but here");
    Seen seen;
    auto r = HttpRequest::make(server.base() + "slow");
    r->setTimeout(10);
    seen.attach(*r);
    r->startSynchronous();
    EXPECT_EQ(seen.events, std::vector<std::string>{"finish 200 late but here"});
    // The clock stops at the release, not at the deadline.
    EXPECT_EQ(elapsed(), 2.0);

    // Released just before the deadline: still the reply.
    server.hold("/slow");
    // 2.999 seconds against a 3-second timeout, so the reply wins by a thousandth of a second.
    server.releaseAfter("/slow", 2.999);
    Seen edge;
    auto e = HttpRequest::make(server.base() + "slow");
    e->setTimeout(3);
    edge.attach(*e);
    e->startSynchronous();
    EXPECT_EQ(edge.events, std::vector<std::string>{"finish 200 late but here"});
    // elapsed counts from the fixture's start: 2 from the first request plus 2.999.
    EXPECT_EQ(elapsed(), 4.999);
}

TEST_F(SynchronousOnMainTest, InsideCallbacksOnTheMainLoop) {
    server.reply("/outer", 200, "outer");
    server.reply("/inner", 200, "inner");
    server.hold("/inner");
    // The inner request is held for 2 seconds, so its synchronous wait inside the outer callback
    // moves the clock to 2.
    server.releaseAfter("/inner", 2);
    server.hold("/stuck");
    std::vector<std::string> order;
    auto outer = HttpRequest::make(server.base() + "outer");
    outer->setOnFinish([&](HttpRequest& req) {
        order.push_back(req.responseString());
        auto inner = HttpRequest::make(server.base() + "inner");
        inner->setOnFinish([&](HttpRequest& r) { order.push_back(r.responseString() + " at " + std::to_string(int(elapsed()))); });
        inner->startSynchronous();
        order.push_back("after");
    });
    outer->startAsynchronous();
    env.settle();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner at 2", "after"}));

    // A timer on the main loop whose request times out: the clock the test
    // advances has moved on past its target when the blocked callback returns.
    order.clear();
    // Fires 1 second after scheduling, which is 3 on the elapsed clock because the first part
    // already took 2.
    auto timer = foundation::Timer::scheduled(1, false, [&](foundation::Timer&) {
        auto stuck = HttpRequest::make(server.base() + "stuck");
        stuck->setTimeout(4);
        stuck->setOnFailure([&](HttpRequest&) { order.push_back("timeout at " + std::to_string(int(elapsed()))); });
        // Blocks inside the timer callback until its 4-second timeout runs out.
        stuck->startSynchronous();
    });
    // Advancing by 2 from 2 would stop at 4, but the timer fires at 3 and its timeout carries the
    // clock to 3 + 4 = 7.
    env.advance(2);
    EXPECT_EQ(order, std::vector<std::string>{"timeout at 7"});
    EXPECT_EQ(elapsed(), 7.0);
    server.release("/stuck");
}
