#pragma once

// The program's sound back end on a desktop: the app's own sounds and the
// system tones play through SDL's audio, vibration shakes the program's
// window briefly. Sounds are WAV files among the resources: a player's
// "NAME.TYPE" plays "NAME.wav" when no playable file of its own type is
// there (the reminder's "shengyin.mp3" plays "shengyin.wav"), system sound N
// plays "sound-N.wav" (see tools/make-resources). Every event is also handed
// to the sound log, as in headless runs, so diagnostics see the same record.
// A sound whose file is missing, or any sound without an audio device, is
// only recorded. The audio device is open only while a sound plays: it opens
// for a sound and closes once all that was queued has been heard (or a stop
// cleared it), so that a quiet app keeps no audio thread awake.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "services/SoundLog.h"

namespace display {

class SdlAudio : public services::SoundBackend {
public:
    // Installs a back end on the default audio device, having tried that it
    // opens; false (and the log stays installed) when this build or machine
    // has no audio.
    static bool install();

    // The resource file an event plays ("" when the event plays no file).
    static std::string fileFor(const services::SoundEvent& event);

    bool handle(const services::SoundEvent& event) override;
    ~SdlAudio() override;

    // Whether the audio device is open now.
    bool isDeviceOpen() const;

private:
    SdlAudio() = default;
    bool open();
    bool openDevice();
    void closeDevice();
    bool play(const std::string& path, int times);
    // Closes the device once its queue has played out, looking again after
    // what is queued should have been heard.
    void closeWhenHeard();

    std::weak_ptr<SdlAudio> self_;
    mutable std::mutex mutex_;
    bool available_ = false;
    unsigned device_ = 0;
    // The player whose sound is queued last, so that its stop clears it.
    std::uint64_t queuedPlayer_ = 0;
};

}  // namespace display
