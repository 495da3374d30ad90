/*
 * Keeps the app's audio session settings behind one mutex and forwards each change to the sound
 * back end as an event before storing it.
 */
#include "AudioSession.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "SoundLog.h"

namespace services {

namespace {

constexpr std::array<std::string_view, 6> kCategories = {"ambient", "soloAmbient", "playback",
                                                          "record",  "playAndRecord", "multiRoute"};

}  // namespace

AudioSession& AudioSession::shared() {
    // Allocated once and never deleted, so the session stays usable during static destruction; the
    // local static makes first use thread-safe.
    static auto* session = new AudioSession;
    return *session;
}

bool AudioSession::setCategory(const std::string& category) {
    if (std::find(kCategories.begin(), kCategories.end(), category) == kCategories.end()) return false;
    SoundEvent e;
    e.kind = SoundEventKind::SessionCategory;
    e.name = category;
    // The event goes out without the lock held, and the stored value changes only after the back
    // end accepts it, so a refusal leaves category() as it was.
    if (!emitSound(e)) return false;
    std::lock_guard lock(mutex_);
    category_ = category;
    return true;
}

// Unlike setCategory, any mode text is forwarded, including the empty default.
bool AudioSession::setMode(const std::string& mode) {
    SoundEvent e;
    e.kind = SoundEventKind::SessionMode;
    e.name = mode;
    if (!emitSound(e)) return false;
    std::lock_guard lock(mutex_);
    mode_ = mode;
    return true;
}

bool AudioSession::setMixWithOthers(bool mix) {
    SoundEvent e;
    e.kind = SoundEventKind::SessionMixOverride;
    // The back end receives the boolean as 1 or 0 in the number field.
    e.number = mix ? 1 : 0;
    if (!emitSound(e)) return false;
    std::lock_guard lock(mutex_);
    mix_ = mix;
    return true;
}

bool AudioSession::setActive(bool active) {
    SoundEvent e;
    e.kind = SoundEventKind::SessionActive;
    e.number = active ? 1 : 0;
    if (!emitSound(e)) return false;
    std::lock_guard lock(mutex_);
    active_ = active;
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

std::string AudioSession::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

bool AudioSession::mixesWithOthers() const {
    std::lock_guard lock(mutex_);
    return mix_;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

}  // namespace services
