#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DispatchSync.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"
#include "support/AppEnvironment.h"

using foundation::dispatchMainAndWait;
using foundation::RunLoop;
using foundation::Thread;

namespace {

class DispatchSyncTest : public testsupport::AppTest {};

TEST_F(DispatchSyncTest, OnTheMainThreadTheBlockRunsAtOnce) {
    bool ran = false;
    dispatchMainAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
    dispatchMainAndWait(nullptr);  // nothing to run is no fault
}

TEST_F(DispatchSyncTest, AThreadGoesOnOnlyAfterTheMainThreadHasRunItsBlock) {
    // Both lists are touched only in turn: the thread writes before it hands
    // over and after the block has run; the block runs on the main thread.
    std::vector<std::string> steps;
    std::atomic<bool> blockOnMain{false};
    Thread::detach([&] {
        steps.push_back("before");
        dispatchMainAndWait([&] {
            blockOnMain = RunLoop::isMainThread();
            steps.push_back("block");
        });
        steps.push_back("after");
    });
    // The waiting thread counts as idle, so settling runs the main loop's
    // turn instead of waiting for the thread for ever.
    env.settle();
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "block", "after"}));
    EXPECT_TRUE(blockOnMain);
    EXPECT_EQ(Thread::liveCount(), 0u);
}

TEST_F(DispatchSyncTest, ABlockThatWorksOnTheTestClockKeepsTheThreadWaiting) {
    // The block starts a timer on the main loop; the thread waits only for
    // the block, not for the timer, and the clock still moves the timer.
    bool fired = false;
    std::atomic<bool> after{false};
    std::shared_ptr<foundation::Timer> timer;
    Thread::detach([&] {
        dispatchMainAndWait([&] { timer = foundation::Timer::scheduled(2, false, [&](foundation::Timer&) { fired = true; }); });
        after = true;
    });
    env.settle();
    EXPECT_TRUE(after);
    EXPECT_FALSE(fired);
    env.advance(2);
    EXPECT_TRUE(fired);
}

}  // namespace
