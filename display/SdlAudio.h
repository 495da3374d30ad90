#pragma once

// The program's sound back end on a desktop: the app's own sounds and the
// system tones play through SDL's audio, vibration shakes the program's
// window briefly. Sounds are WAV files among the resources: a player's
// "NAME.TYPE" plays "NAME.wav" when no playable file of its own type is
// there (the reminder's "shengyin.mp3" plays "shengyin.wav"), system sound N
// plays "sound-N.wav" (see tools/make-resources). Every event is also handed
// to the sound log, as in headless runs, so diagnostics see the same record.
// A sound whose file is missing, or any sound without an audio device, is
// only recorded.

#include <cstdint>
#include <memory>
#include <string>

#include "services/SoundLog.h"

namespace display {

class SdlAudio : public services::SoundBackend {
public:
    // Opens the default audio device and installs a back end on it; false
    // (and the log stays installed) when this build or machine has no audio.
    static bool install();

    // The resource file an event plays ("" when the event plays no file).
    static std::string fileFor(const services::SoundEvent& event);

    bool handle(const services::SoundEvent& event) override;
    ~SdlAudio() override;

private:
    SdlAudio() = default;
    bool open();
    bool play(const std::string& path, int times);

    unsigned device_ = 0;
    // The player whose sound is queued last, so that its stop clears it.
    std::uint64_t queuedPlayer_ = 0;
};

}  // namespace display
