/*
 * Turns play and stop calls into sound events for the back end, each tagged with a process-wide
 * player id and the player's current name, type, volume and loops.
 */
#include "AudioPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "SoundLog.h"

namespace services {

namespace {
std::atomic<std::uint64_t> gNextPlayer{1};
}  // namespace

AudioPlayer::AudioPlayer(std::string name, std::string type)
    : name_(std::move(name)), type_(std::move(type)), prepared_(!name_.empty() && !type_.empty()), id_(gNextPlayer++) {}

AudioPlayer::~AudioPlayer() { stop(); }

void AudioPlayer::setVolume(double volume) {
    // NaN would pass through std::clamp unchanged, so it is mapped to 0 first.
    if (std::isnan(volume)) volume = 0;
    volume_ = std::clamp(volume, 0.0, 1.0);
}

void AudioPlayer::setNumberOfLoops(int loops) { loops_ = loops < 0 ? -1 : loops; }

bool AudioPlayer::play() {
    if (!prepared_) return false;
    if (playing_) return true;
    SoundEvent e;
    e.kind = SoundEventKind::PlayerPlay;
    e.name = name_;
    e.type = type_;
    e.volume = volume_;
    e.loops = loops_;
    e.player = id_;
    // A player counts as playing only when the back end accepts the event.
    playing_ = emitSound(e);
    return playing_;
}

void AudioPlayer::stop() {
    if (!playing_) return;
    // Cleared before emitting, so the player counts as stopped even if the back end refuses.
    playing_ = false;
    SoundEvent e;
    e.kind = SoundEventKind::PlayerStop;
    e.name = name_;
    e.type = type_;
    e.volume = volume_;
    e.loops = loops_;
    e.player = id_;
    emitSound(e);
}

}  // namespace services
