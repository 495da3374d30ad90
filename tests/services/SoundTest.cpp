/*
 * Checks that AudioSession, AudioPlayer and SystemSound record each accepted action as a
 * SoundEvent in the shared SoundLog, stamped with the app clock. It also checks that a plugged
 * SoundBackend can refuse actions. SetUp empties the log so each test counts only its own events.
 * TearDown unplugs any backend so the next test records again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <tuple>
#include <vector>

#include "foundation/Clock.h"
#include "services/AudioPlayer.h"
#include "services/AudioSession.h"
#include "services/SoundLog.h"
#include "services/SystemSound.h"
#include "support/AppEnvironment.h"

using namespace services;
using foundation::AppClock;

namespace {

class SoundTest : public testsupport::AppTest {
protected:
    void SetUp() override { SoundLog::shared()->clear(); }
    void TearDown() override { setSoundBackend(nullptr); }
    static std::vector<SoundEvent> events() { return SoundLog::shared()->entries(); }
};

// It refuses every event, so callers see failure and nothing reaches the log.
class RefusingBackend : public SoundBackend {
public:
    bool handle(const SoundEvent&) override { return false; }
};

}  // namespace

TEST_F(SoundTest, TheLaunchSessionSequenceIsRecordedInOrder) {
    auto& session = AudioSession::shared();
    EXPECT_TRUE(session.setCategory("playback"));
    EXPECT_TRUE(session.setMode(""));
    EXPECT_TRUE(session.setMixWithOthers(true));
    EXPECT_TRUE(session.setActive(true));
    // The invalid category returns false, adds no fifth event and leaves "playback" in place.
    EXPECT_FALSE(session.setCategory("loud"));  // refused, not recorded, the category stays

    const auto e = events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, SoundEventKind::SessionCategory);
    EXPECT_EQ(e[0].name, "playback");
    EXPECT_EQ(e[1].kind, SoundEventKind::SessionMode);
    EXPECT_EQ(e[1].name, "");
    EXPECT_EQ(e[2].kind, SoundEventKind::SessionMixOverride);
    // A true setting is recorded as number 1.
    EXPECT_EQ(e[2].number, 1);
    EXPECT_EQ(e[3].kind, SoundEventKind::SessionActive);
    EXPECT_EQ(e[3].number, 1);
    EXPECT_EQ(session.category(), "playback");
    EXPECT_EQ(session.mode(), "");
    EXPECT_TRUE(session.mixesWithOthers());
    EXPECT_TRUE(session.isActive());
}

TEST_F(SoundTest, APlayerPlaysUntilStoppedWithItsVolumeAndLoops) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double volume;
        int loops;
        double keptVolume;
        int keptLoops;
    };
    // The volume is clamped to 0 through 1, and NaN becomes 0. Loop counts below -1 become -1, so
    // 2.0 and -7 are kept as 1.0 and -1.
    for (const Case c : {Case{0.5, 3, 0.5, 3}, Case{0.5, 1, 0.5, 1}, Case{0.5, -1, 0.5, -1}, Case{0.5, 0, 0.5, 0},
                         Case{2.0, -7, 1.0, -1}, Case{-1.0, 0, 0.0, 0}, Case{nan, 0, 0.0, 0}}) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " loops " << c.loops);
        SoundLog::shared()->clear();
        AudioPlayer player("shengyin", "mp3");
        ASSERT_TRUE(player.prepared());
        player.setVolume(c.volume);
        player.setNumberOfLoops(c.loops);
        EXPECT_FALSE(player.isPlaying());

        const auto start = AppClock::now();
        EXPECT_TRUE(player.play());
        // A second play() succeeds without logging, and so does the second stop() below, which
        // leaves exactly two events.
        EXPECT_TRUE(player.play());  // already playing: nothing new
        env.advance(60);
        EXPECT_TRUE(player.isPlaying());
        player.stop();
        player.stop();  // not playing: nothing new
        EXPECT_FALSE(player.isPlaying());

        const auto e = events();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0].kind, SoundEventKind::PlayerPlay);
        EXPECT_EQ(e[0].name, "shengyin");
        EXPECT_EQ(e[0].type, "mp3");
        EXPECT_EQ(e[0].volume, c.keptVolume);
        EXPECT_EQ(e[0].loops, c.keptLoops);
        // play is stamped at start and stop 60 seconds later, because env.advance moves the app
        // clock.
        EXPECT_EQ(e[0].time, start);
        EXPECT_EQ(e[1].kind, SoundEventKind::PlayerStop);
        // Both events carry the same player identity.
        EXPECT_EQ(e[1].player, e[0].player);
        EXPECT_EQ(e[1].time, start + foundation::seconds(60));
    }
}

// Destroying a playing player logs its stop. The unprepared player with no name logs nothing, so
// only two events remain.
TEST_F(SoundTest, APlayerGoneWhilePlayingStopsAndAnUnpreparedOneIsSilent) {
    {
        AudioPlayer player("shengyin", "mp3");
        player.play();
    }
    AudioPlayer nameless("", "mp3");
    EXPECT_FALSE(nameless.prepared());
    EXPECT_FALSE(nameless.play());
    EXPECT_FALSE(nameless.isPlaying());

    const auto e = events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, SoundEventKind::PlayerPlay);
    EXPECT_EQ(e[1].kind, SoundEventKind::PlayerStop);
}

TEST_F(SoundTest, SystemSoundsAndVibrationAreRecordedOnTheAppClock) {
    const auto start = AppClock::now();
    SystemSound::play(1007);
    env.advance(2.5);
    SystemSound::play(1013);
    SystemSound::vibrate();
    // vibrate() and kVibrate are logged as the same Vibrate event, while codes 0 and -3 are
    // dropped.
    SystemSound::play(SystemSound::kVibrate);
    SystemSound::play(0);  // no such sound
    SystemSound::play(-3);

    // The events after the 2.5-second advance share this time.
    const auto later = start + foundation::seconds(2.5);
    const auto e = events();
    ASSERT_EQ(e.size(), 4u);
    const std::vector<std::tuple<SoundEventKind, int, foundation::TimePoint>> expected = {
        {SoundEventKind::SystemSound, 1007, start},
        {SoundEventKind::SystemSound, 1013, later},
        {SoundEventKind::Vibrate, 4095, later},
        {SoundEventKind::Vibrate, 4095, later},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].kind, std::get<0>(expected[i]));
        EXPECT_EQ(e[i].number, std::get<1>(expected[i]));
        EXPECT_EQ(e[i].time, std::get<2>(expected[i]));
    }
}

TEST_F(SoundTest, APluggedBackEndGetsTheSoundsAndItsRefusalReachesTheCaller) {
    auto& session = AudioSession::shared();
    // The session is made inactive and the log is emptied, so only the events made under the
    // refusing backend are counted.
    session.setActive(false);
    SoundLog::shared()->clear();

    setSoundBackend(std::make_shared<RefusingBackend>());
    EXPECT_FALSE(session.setActive(true));
    EXPECT_FALSE(session.isActive());
    AudioPlayer player("shengyin", "mp3");
    EXPECT_FALSE(player.play());
    EXPECT_FALSE(player.isPlaying());
    SystemSound::play(1007);
    // The refused session change, play and system sound all fail or stay silent, and none reaches
    // the log.
    EXPECT_TRUE(events().empty());

    setSoundBackend(nullptr);
    // Once the backend is unplugged, events are logged again.
    SystemSound::play(1008);
    ASSERT_EQ(events().size(), 1u);
}

TEST_F(SoundTest, TheLogTakesSoundsFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) SystemSound::play(1007);
        });
    }
    for (auto& t : threads) t.join();
    // 4 threads times 50 sounds each gives 200 entries, none lost.
    EXPECT_EQ(events().size(), 200u);
}
