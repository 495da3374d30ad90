#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Activity.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/TestClock.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"
#include "support/AppEnvironment.h"

using namespace foundation;

namespace {

double secondsSince(TimePoint start) { return toSeconds(AppClock::now() - start); }

// A refresh thread as the real-time pages run it: a repeating timer on the
// thread's own run loop; the loop returns once the timer is invalidated.
struct RefreshThread : std::enable_shared_from_this<RefreshThread> {
    std::mutex mutex;
    std::shared_ptr<Timer> timer;
    std::shared_ptr<RunLoop> loop;
    std::atomic<int> ticks{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> tickedOnMain{false};

    void start(double period) {
        auto self = shared_from_this();
        Thread::detach([self, period] {
            std::weak_ptr<RefreshThread> weak = self;
            auto t = Timer::make(period, true, [weak](Timer&) {
                auto strong = weak.lock();
                if (!strong) return;
                ++strong->ticks;
                if (RunLoop::isMainThread()) strong->tickedOnMain = true;
            });
            {
                std::lock_guard lock(self->mutex);
                self->timer = t;
                self->loop = RunLoop::current();
            }
            RunLoop::current()->addTimer(t);
            RunLoop::current()->run();
            self->ended = true;
        });
    }
    std::shared_ptr<Timer> theTimer() {
        std::lock_guard lock(mutex);
        return timer;
    }
    void stopOnItsThread() {
        std::shared_ptr<RunLoop> l;
        std::shared_ptr<Timer> t;
        {
            std::lock_guard lock(mutex);
            l = loop;
            t = timer;
        }
        l->perform([t] { t->invalidate(); });
    }
};

}  // namespace

class RunLoopTest : public testsupport::AppTest {};

TEST_F(RunLoopTest, RepeatingTimerOnAThreadsOwnRunLoop) {
    auto refresh = std::make_shared<RefreshThread>();
    refresh->start(30);
    env.settle();
    EXPECT_EQ(Thread::liveCount(), 1u);
    EXPECT_EQ(refresh->ticks, 0);

    env.advance(29.9);
    EXPECT_EQ(refresh->ticks, 0);
    env.advance(0.1);
    EXPECT_EQ(refresh->ticks, 1);
    env.advance(90);  // every period falls due in turn
    EXPECT_EQ(refresh->ticks, 4);
    EXPECT_FALSE(refresh->tickedOnMain);

    // Paused while its page is off screen.
    refresh->theTimer()->setFireDate(distantFuture());
    env.advance(300);
    EXPECT_EQ(refresh->ticks, 4);

    // Resumed: fires at once, then every period.
    refresh->theTimer()->setFireDate(distantPast());
    env.settle();
    EXPECT_EQ(refresh->ticks, 5);
    env.advance(30);
    EXPECT_EQ(refresh->ticks, 6);

    // Invalidated on its own thread: the run loop returns and the thread ends.
    refresh->stopOnItsThread();
    env.settle();
    EXPECT_TRUE(refresh->ended);
    EXPECT_EQ(Thread::liveCount(), 0u);
    env.advance(120);
    EXPECT_EQ(refresh->ticks, 6);
}

TEST_F(RunLoopTest, InvalidatingFromAnotherThreadAlsoEndsTheLoop) {
    auto refresh = std::make_shared<RefreshThread>();
    refresh->start(5);
    env.advance(5);
    EXPECT_EQ(refresh->ticks, 1);
    refresh->theTimer()->invalidate();
    env.settle();
    EXPECT_TRUE(refresh->ended);
    EXPECT_EQ(Thread::liveCount(), 0u);
}

TEST_F(RunLoopTest, MainLoopFiresInTimeOrderAtTheirOwnTimes) {
    const TimePoint start = AppClock::now();
    std::vector<std::pair<std::string, double>> fired;
    auto record = [&](std::string name) {
        return [&, name](Timer&) { fired.emplace_back(name, secondsSince(start)); };
    };
    auto a = Timer::scheduled(3, false, record("c"));
    auto b = Timer::scheduled(1, false, record("a"));
    auto c = Timer::scheduled(2.5, true, record("b"));
    env.advance(5.5);
    const std::vector<std::pair<std::string, double>> expected = {{"a", 1}, {"b", 2.5}, {"c", 3}, {"b", 5}};
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(a->isValid());
    EXPECT_TRUE(c->isValid());
    c->invalidate();
}

TEST_F(RunLoopTest, DelayedCallsAndCancel) {
    std::vector<std::string> calls;
    dispatchMainAfter(2.0, [&] { calls.push_back("hand-over"); });
    auto cancelled = dispatchMainAfter(1.0, [&] { calls.push_back("cancelled"); });
    dispatchMain([&] { calls.push_back("now"); });
    cancelled->invalidate();
    env.advance(1.99);
    EXPECT_EQ(calls, std::vector<std::string>{"now"});
    env.advance(0.01);
    EXPECT_EQ(calls, (std::vector<std::string>{"now", "hand-over"}));
}

TEST_F(RunLoopTest, AWeakTargetIsNotKeptAlive) {
    struct Page {
        int ticks = 0;
        void tick(Timer&) { ++ticks; }
    };
    auto page = std::make_shared<Page>();
    std::weak_ptr<Page> weak = page;
    auto timer = Timer::scheduled(10, true, page, &Page::tick);
    env.advance(10);
    EXPECT_EQ(page->ticks, 1);
    page.reset();
    EXPECT_TRUE(weak.expired());
    env.advance(10);
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(RunLoop::main()->timerCount(), 0u);
}

TEST_F(RunLoopTest, DefaultModeTimersWaitWhileTracking) {
    int plain = 0, common = 0;
    auto t1 = Timer::scheduled(1, true, [&](Timer&) { ++plain; });
    auto t2 = Timer::make(1, true, [&](Timer&) { ++common; });
    RunLoop::main()->addTimer(t2, true);
    RunLoop::main()->setMode(RunLoopMode::Tracking);
    env.advance(3);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(common, 3);
    RunLoop::main()->setMode(RunLoopMode::Default);
    env.settle();
    EXPECT_EQ(plain, 1);  // overdue: fires once, then keeps its period
    env.advance(1);
    EXPECT_EQ(plain, 2);
    t1->invalidate();
    t2->invalidate();
}

TEST_F(RunLoopTest, SettleWaitsForThreadsAndWhatTheyHandToMain) {
    std::atomic<bool> onMain{false};
    std::vector<int> order;
    Thread::detach([&] {
        // A thread that starts another thread, which hands work to main.
        Thread::detach([&] {
            dispatchMain([&] {
                onMain = RunLoop::isMainThread();
                order.push_back(2);
            });
        });
        dispatchMain([&] { order.push_back(1); });
    });
    env.settle();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(Thread::liveCount(), 0u);
}

TEST_F(RunLoopTest, ABlockedMainThreadLetsTheClockMoveToTheNextDeadlineElsewhere) {
    // A thread's timer ends the main thread's wait; the main loop's own timer
    // cannot fire while its thread is blocked, and fires late afterwards.
    const TimePoint start = AppClock::now();
    std::atomic<bool> done{false};
    std::atomic<double> firedAt{-1};
    std::vector<double> mainFired;
    auto mainTimer = Timer::scheduled(1, false, [&](Timer&) { mainFired.push_back(secondsSince(start)); });
    auto refresh = std::make_shared<RefreshThread>();
    refresh->start(1.4);
    Thread::detach([&] {
        auto t = Timer::scheduled(3, false, [&](Timer&) {
            firedAt = secondsSince(start);
            done = true;
        });
        RunLoop::current()->run();
    });
    EXPECT_TRUE(TestClock::waitOnMainThread([&] { return done.load(); }));
    EXPECT_EQ(firedAt, 3.0);
    EXPECT_EQ(secondsSince(start), 3.0);
    EXPECT_EQ(refresh->ticks, 2);  // at 1.4 and 2.8: each deadline in turn
    EXPECT_TRUE(mainFired.empty());
    env.settle();
    EXPECT_EQ(mainFired, std::vector<double>{3.0});
    refresh->theTimer()->invalidate();
    env.settle();
    EXPECT_EQ(Thread::liveCount(), 0u);
}

TEST_F(RunLoopTest, AWakeIsAChangeThatAWaitingMainThreadSees) {
    // A blocked main thread polls its waiter; the waker's next steps (a
    // transfer leaving the client's list) must never look like "nothing left
    // that could end the wait" while the wake itself went unseen.
    const auto before = foundation::activity::snapshot();
    foundation::activity::Waiter waiter;
    waiter.wake();
    EXPECT_NE(foundation::activity::snapshot().generation, before.generation);

    // Nothing at all is pending: the wait still reports a condition that came
    // true while it looked, rather than a failure.
    int looks = 0;
    EXPECT_TRUE(TestClock::waitOnMainThread([&] { return ++looks > 1; }));
}

TEST_F(RunLoopTest, RunUntilReturnsOnceItsConditionHolds) {
    std::vector<int> ran;
    bool done = false;
    auto main = RunLoop::main();
    main->perform([&] { ran.push_back(1); });
    main->perform([&] {
        ran.push_back(2);
        done = true;
    });
    main->perform([&] { ran.push_back(3); });
    main->runUntil(distantFuture(), [&] { return done; });
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    env.settle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

namespace {
std::vector<std::string> gPassEvents;
void notePass(bool began) { gPassEvents.push_back(began ? "begin" : "end"); }
}  // namespace

TEST_F(RunLoopTest, APassObserverIsToldAroundEachBlockAndTimerOfItsLoopOnly) {
    gPassEvents.clear();
    auto main = RunLoop::main();
    main->setPassObserver(&notePass);
    main->perform([] { gPassEvents.push_back("block"); });
    auto timer = Timer::scheduled(1, false, [](Timer&) { gPassEvents.push_back("timer"); });
    // Another thread's loop keeps its own counsel.
    Thread::detach([] { RunLoop::current()->perform([] {}); RunLoop::current()->runPending(); });
    env.advance(1);
    main->setPassObserver(nullptr);
    main->perform([] { gPassEvents.push_back("unobserved"); });
    env.settle();
    EXPECT_EQ(gPassEvents,
              (std::vector<std::string>{"begin", "block", "end", "begin", "timer", "end", "unobserved"}));
}
