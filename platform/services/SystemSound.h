#pragma once

// The platform's short system sounds, known by number (the reminder tones
// 1007, 1008, 1009, 1010, 1013, 1014), and vibration, which the platform
// treats as the system sound 4095. Each plays once and cannot be stopped;
// it is handed to the sound back end (SoundLog.h). Safe from any thread.

namespace services {

class SystemSound {
public:
    static constexpr int kVibrate = 4095;

    // Plays the sound with this number; kVibrate vibrates. Numbers below 1 name no sound and play nothing.
    static void play(int id);
    static void vibrate();
};

}  // namespace services
