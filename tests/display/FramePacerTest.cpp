// The window's frames under a flood of events: a wheel turned fast sends
// hundreds of changes a second; the window draws at most once a refresh,
// and the last change is still drawn.

#include <gtest/gtest.h>

#include "display/FramePacer.h"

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

}  // namespace
