#pragma once

// Where the app's sounds go. Every sound operation of this layer (the audio
// session, audio players, system sounds, vibration) becomes one SoundEvent
// handed to the installed SoundBackend. There is no audio device here, so the
// back end installed by default is the SoundLog, which keeps the events for
// tests and diagnostics instead of playing them; a program that can play
// sound installs a back end of its own with setSoundBackend().

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace services {

enum class SoundEventKind {
    PlayerPlay,          // name, type, volume, loops, player
    PlayerStop,          // name, type, player
    SystemSound,         // number: the system sound's id
    Vibrate,             // number: 4095
    SessionCategory,     // name: the category
    SessionMode,         // name: the mode ("" is the default mode)
    SessionActive,       // number: 1 activated, 0 deactivated
    SessionMixOverride,  // number: 1 mixes with other apps' sound, 0 does not
};

struct SoundEvent {
    SoundEventKind kind = SoundEventKind::SystemSound;
    std::string name;
    std::string type;
    std::int64_t number = 0;
    double volume = 0;
    int loops = 0;
    std::uint64_t player = 0;  // which AudioPlayer; 0 for events of no player
    foundation::TimePoint time{};  // the application clock when it happened

    bool operator==(const SoundEvent&) const = default;
};

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Called on the thread of the operation. False when the sound could not be
    // played or the session setting not applied; the operation reports that.
    virtual bool handle(const SoundEvent& event) = 0;
};

// Keeps every event it is handed, in order. Safe from any thread.
class SoundLog : public SoundBackend {
public:
    // The log installed by default. It lives for the whole process, so a test
    // clears it before it acts.
    static std::shared_ptr<SoundLog> shared();

    bool handle(const SoundEvent& event) override;
    std::vector<SoundEvent> entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<SoundEvent> entries_;
};

// Installs a back end; nullptr installs SoundLog::shared() again.
void setSoundBackend(std::shared_ptr<SoundBackend> backend);
std::shared_ptr<SoundBackend> soundBackend();

// Stamps the event with the application clock and hands it to the back end.
bool emitSound(SoundEvent event);

}  // namespace services
