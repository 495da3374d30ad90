// The window's frames under a flood of events: a wheel turned fast sends
// hundreds of changes a second; the window draws at most once a refresh,
// and the last change is still drawn. After an idle time it draws at once.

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

// The window's loop on the test clock, given the moments (in ms after the
// start) at which the screen changes: between changes it wakes for a frame
// that waits, in whole milliseconds rounded up, as the window waits. When
// each frame was drawn, in ms after the start.
std::vector<double> framesDrawn(testsupport::AppEnvironment& env, display::FramePacer& pacer,
                                const std::vector<double>& changes) {
    const auto start = foundation::AppClock::now();
    const auto msSince = [&](foundation::TimePoint t) { return foundation::toSeconds(t - start) * 1000; };
    std::vector<double> frames;
    std::size_t next = 0;
    while (next < changes.size() || pacer.waitingUntil() != foundation::distantFuture()) {
        const double change = next < changes.size() ? changes[next] : 1e9;
        const double waiting = pacer.waitingUntil() == foundation::distantFuture()
                                   ? 1e9
                                   : double(((pacer.waitingUntil() - start).count() + 999999) / 1000000);
        const double wake = std::min(change, waiting);
        env.advance((wake - msSince(foundation::AppClock::now())) / 1000);
        const bool wanted = next < changes.size() && changes[next] <= wake;
        if (wanted) ++next;
        if (pacer.shouldDraw(foundation::AppClock::now(), wanted)) frames.push_back(msSince(foundation::AppClock::now()));
    }
    return frames;
}

// A tiny page's reply changes the screen twice within a few milliseconds
// (the page shown, then its first content): after an idle time both are
// drawn at once, and only frames that follow frames wait for their refresh.
TEST_F(FramePacing, AFrameAfterAnIdleTimeIsDrawnAtOnceAndOnlyFramesThatFollowFramesWait) {
    struct Case {
        const char* name;
        int rate;
        std::vector<double> changes, frames;  // ms
    };
    const Case cases[] = {
        {"a reply and its content a millisecond later", 60, {0, 1}, {0, 1}},
        {"the content eight milliseconds later", 60, {0, 8}, {0, 8}},
        {"a third change waits for the refresh after the second", 60, {0, 1, 2}, {0, 1, 18}},
        {"changes that keep coming are drawn a refresh apart", 60, {0, 5, 10, 15, 20, 25, 30, 35}, {0, 5, 22, 39}},
        {"two refreshes without a frame are an idle time again", 60, {0, 1, 2, 52, 53, 54}, {0, 1, 18, 52, 53, 70}},
        {"a refresh and a half without a frame is not", 60, {0, 1, 2, 43, 44}, {0, 1, 18, 43, 60}},
        {"the same at 144 frames a second", 144, {0, 1, 2, 3, 30, 31, 40, 41}, {0, 1, 8, 30, 31, 40, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.advance(1);  // idle before each case
        display::FramePacer pacer(c.rate);
        const auto frames = framesDrawn(env, pacer, c.changes);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_NEAR(frames[k], c.frames[k], 1e-3) << k;
    }
}

}  // namespace
