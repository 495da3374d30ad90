#pragma once

// The app's audio session: how its sound goes with other apps' sound. Every
// setting is handed to the sound back end (SoundLog.h) and kept here. A
// setting that cannot be applied returns false and leaves the kept value as
// it was; the app may ignore that, nothing else depends on it.

#include <mutex>
#include <string>

namespace services {

class AudioSession {
public:
    static AudioSession& shared();

    // One of "ambient", "soloAmbient", "playback", "record", "playAndRecord",
    // "multiRoute"; any other text is refused.
    bool setCategory(const std::string& category);
    // Any text; "" is the default mode.
    bool setMode(const std::string& mode);
    // Overrides the category's rule so that the app's sound mixes with other apps' sound.
    bool setMixWithOthers(bool mix);
    bool setActive(bool active);

    std::string category() const;
    std::string mode() const;
    bool mixesWithOthers() const;
    bool isActive() const;

private:
    AudioSession() = default;

    mutable std::mutex mutex_;
    std::string category_ = "soloAmbient";
    std::string mode_;
    bool mix_ = false;
    bool active_ = false;
};

}  // namespace services
