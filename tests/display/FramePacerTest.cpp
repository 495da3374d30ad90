// The window's frames under a flood of events: a wheel turned fast sends
// hundreds of changes a second; the window draws at most once a refresh,
// and the last change is still drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/FramePacer.h"
#include "foundation/Clock.h"
#include "support/AppEnvironment.h"

namespace {

using foundation::seconds;

TEST(FramePacerTest, AFloodOfChangesDrawsOnceARefreshAndTheLastChangeStillShows) {
    for (const double rate : {60.0, 144.0, 0.0 /* the display does not say: 60 */}) {
        SCOPED_TRACE(rate);
        display::FramePacer pacer(rate);
        const double perSecond = rate > 0 ? rate : 60;
        const auto start = foundation::TimePoint{} + seconds(100);
        int frames = 0;
        auto now = start;
        // A wheel event every 4.76 ms for a second, each changing the screen.
        for (int i = 0; i < 210; ++i) {
            now = start + seconds(i / 210.0);
            // Between events the window wakes when a waiting frame is due.
            if (const auto due = pacer.waitingUntil(); due <= now && pacer.shouldDraw(due, false)) ++frames;
            if (pacer.shouldDraw(now, true)) ++frames;
        }
        EXPECT_LE(frames, int(perSecond) + 1);
        EXPECT_GE(frames, int(perSecond) - 2);
        // The last change waited: it is drawn at the next refresh, once.
        const auto due = pacer.waitingUntil();
        ASSERT_NE(due, foundation::distantFuture());
        EXPECT_LE(due - now, pacer.interval());
        EXPECT_FALSE(pacer.shouldDraw(due - seconds(0.0001), false));
        EXPECT_TRUE(pacer.shouldDraw(due, false));
        EXPECT_EQ(pacer.waitingUntil(), foundation::distantFuture());
        // A still screen draws nothing more.
        EXPECT_FALSE(pacer.shouldDraw(due + seconds(5), false));
        // A single change after a pause is drawn at once.
        EXPECT_TRUE(pacer.shouldDraw(due + seconds(6), true));
    }
}

// A screen that moves all the time (a spinning wheel, a scrolling marquee),
// drawn by the window's loop, which waits for the next frame in whole
// milliseconds rounded up: over ten seconds it draws the display's rate
// exactly, each frame within a millisecond of its refresh, none early.
class FramePacing : public testsupport::AppTest {};

TEST_F(FramePacing, AScreenThatKeepsMovingIsDrawnAtTheDisplaysRate) {
    for (const int rate : {60, 144, 75}) {
        SCOPED_TRACE(rate);
        display::FramePacer pacer(rate);
        const auto start = foundation::AppClock::now();
        const auto end = start + seconds(10);
        std::vector<foundation::TimePoint> frames;
        for (auto now = start; now < end; now = foundation::AppClock::now()) {
            if (pacer.shouldDraw(now, true)) frames.push_back(now);
            const double ms = std::ceil(foundation::toSeconds(pacer.nextFrame(now) - now) * 1000);
            ASSERT_GT(ms, 0);
            env.advance(ms / 1000);
        }
        ASSERT_EQ(frames.size(), std::size_t(rate * 10));
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const auto refresh = start + pacer.interval() * std::int64_t(k);
            ASSERT_GE(frames[k], refresh) << k;
            ASSERT_LE(frames[k] - refresh, seconds(0.001)) << k;
        }
        // The average interval is the display's, to the rounding of one frame's wait.
        const double average = foundation::toSeconds(frames.back() - frames.front()) / double(frames.size() - 1);
        EXPECT_NEAR(average, 1.0 / rate, 0.001 / double(frames.size() - 1));
        env.advance(1);
    }
}

}  // namespace
