// The program's sound back end keeps the audio device open only while a
// sound plays, so that a quiet app keeps no audio thread awake.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "display/SdlAudio.h"
#include "services/AudioPlayer.h"
#include "services/SoundLog.h"
#include "support/AppEnvironment.h"

namespace {

class SdlAudioTest : public testsupport::AppTest {
protected:
    // No sound card here: SDL's driver that plays into nothing, at the real pace.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { services::setSoundBackend(nullptr); }
};

TEST_F(SdlAudioTest, TheDeviceIsOpenOnlyWhileASoundPlays) {
    if (!display::SdlAudio::install()) GTEST_SKIP() << "this build has no SDL audio";
    auto audio = std::dynamic_pointer_cast<display::SdlAudio>(services::soundBackend());
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->isDeviceOpen()) << "nothing plays at launch";

    auto player = std::make_shared<services::AudioPlayer>("shengyin", "mp3");
    player->setNumberOfLoops(-1);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(audio->isDeviceOpen());
    player->stop();
    EXPECT_FALSE(audio->isDeviceOpen()) << "a stop clears what was queued";

    // Every sound is still recorded.
    const auto entries = services::SoundLog::shared()->entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].kind, services::SoundEventKind::PlayerPlay);
    EXPECT_EQ(entries.back().kind, services::SoundEventKind::PlayerStop);
}

}  // namespace
