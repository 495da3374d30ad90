/*
 * Turns a sound number into one SoundEvent, marked as vibration for kVibrate and as a system sound
 * otherwise.
 */
#include "SystemSound.h"

#include "SoundLog.h"

namespace services {

void SystemSound::play(int id) {
    if (id < 1) return;
    SoundEvent e;
    e.kind = id == kVibrate ? SoundEventKind::Vibrate : SoundEventKind::SystemSound;
    e.number = id;
    emitSound(e);
}

void SystemSound::vibrate() { play(kVibrate); }

}  // namespace services
