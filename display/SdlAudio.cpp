/*
 * Plays sound events through an SDL audio device that stays open only while something is queued on
 * it. install creates the instance, stores a weak pointer to itself for delayed callbacks, checks
 * once that a device opens, and only then registers it as the sound back end. handle logs every
 * event, finds the WAV file for player and system sounds, and queues its samples, converted to
 * 22050 Hz mono 16-bit when the file differs. It then schedules closeWhenHeard, which checks again
 * on the main loop until the queue has drained. mutex_ guards device_, available_ and
 * queuedPlayer_; openDevice, closeDevice, play and closeWhenHeard expect the caller to hold it.
 */
#include "display/SdlAudio.h"

#include <cstdio>
#include <cstring>

#include "display/SdlWindow.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "ui/Image.h"

#ifdef KELAN_DISPLAY_SDL
#include <SDL.h>
#endif

namespace display {

using services::SoundEventKind;

// A player's name "chime" gives "chime.wav", and system sound 3 gives "sound-3.wav"; handle asks
// only for these two kinds.
std::string SdlAudio::fileFor(const services::SoundEvent& event) {
    switch (event.kind) {
    case SoundEventKind::PlayerPlay: return event.name + ".wav";
    case SoundEventKind::SystemSound: return foundation::format("sound-%d.wav", int(event.number));
    default: return {};
    }
}

bool SdlAudio::install() {
    std::shared_ptr<SdlAudio> audio(new SdlAudio());
    // The delayed close callbacks hold only this weak pointer, so once the back end is released,
    // lock() fails and a pending check does nothing.
    audio->self_ = audio;
    // On failure open has already reset available_, so the destructor run here does not quit the
    // audio subsystem a second time.
    if (!audio->open()) return false;
    services::setSoundBackend(audio);
    return true;
}

bool SdlAudio::isDeviceOpen() const {
    std::lock_guard lock(mutex_);
    return device_ != 0;
}

#ifdef KELAN_DISPLAY_SDL

namespace {

// The chimes are drawn at this format; SDL converts for the device.
constexpr int kRate = 22050;

}  // namespace

bool SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sound: no audio: %s\n", SDL_GetError());
        return false;
    }
    // The device is tried once now and opened again for each sound.
    std::lock_guard lock(mutex_);
    // Set before openDevice, which refuses to open while available_ is false.
    available_ = true;
    if (!openDevice()) {
        available_ = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The test device is closed at once, so an idle app holds no device.
    closeDevice();
    return true;
}

bool SdlAudio::openDevice() {
    // A sound that comes while the device is still playing is appended to the same queue.
    if (device_ != 0) return true;
    if (!available_) return false;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "sound: no audio device: %s\n", SDL_GetError());
        return false;
    }
    // SDL opens the device paused; unpausing it lets the queue play.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::closeDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    // Cleared with the device, so a later stop for that player cannot clear a sound queued on a
    // new device.
    queuedPlayer_ = 0;
}

SdlAudio::~SdlAudio() {
    std::lock_guard lock(mutex_);
    closeDevice();
    if (available_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::closeWhenHeard() {
    if (device_ == 0) return;
    const Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued == 0) {
        closeDevice();
        return;
    }
    // What is queued plays in queued / (rate * 2 bytes) seconds; the device's
    // own buffer a little longer.
    const double seconds = double(queued) / (kRate * 2.0) + 0.25;
    // The callback takes the lock on the main thread and checks again, which repeats until nothing
    // is queued.
    foundation::dispatchMainAfter(seconds, [weak = self_] {
        if (auto audio = weak.lock()) {
            std::lock_guard lock(audio->mutex_);
            audio->closeWhenHeard();
        }
    });
}

bool SdlAudio::play(const std::string& path, int times) {
    if (!openDevice()) return false;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // A missing or unreadable file queues nothing and gives false; the device stays open until
    // closeWhenHeard closes it.
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) return false;
    bool ok = true;
    if (spec.freq != kRate || spec.format != AUDIO_S16LSB || spec.channels != 1) {
        // Another format: converted to the device's before it is queued.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, 1, kRate) < 0) {
            SDL_FreeWAV(buffer);
            return false;
        }
        // SDL converts in place, so the buffer must hold length times len_mult bytes; the
        // converted size is len_cvt.
        std::string data(std::size_t(length) * std::size_t(cvt.len_mult), '\0');
        std::memcpy(data.data(), buffer, length);
        cvt.buf = reinterpret_cast<Uint8*>(data.data());
        cvt.len = int(length);
        ok = SDL_ConvertAudio(&cvt) == 0;
        // Each repetition queues the whole clip, and the first failure stops the rest and makes
        // the result false.
        for (int i = 0; ok && i < times; ++i) ok = SDL_QueueAudio(device_, data.data(), Uint32(cvt.len_cvt)) == 0;
    } else {
        for (int i = 0; ok && i < times; ++i) ok = SDL_QueueAudio(device_, buffer, length) == 0;
    }
    SDL_FreeWAV(buffer);
    return ok;
}

bool SdlAudio::handle(const services::SoundEvent& event) {
    // Every event is recorded first, whatever happens to its sound.
    services::SoundLog::shared()->handle(event);
    switch (event.kind) {
    case SoundEventKind::PlayerPlay:
    case SoundEventKind::SystemSound: {
        const std::string path = ui::Resources::pathFor(fileFor(event));
        // An empty path means the resource was not found.
        if (path.empty()) return true;  // recorded; nothing to hear
        // loops 2 gives 3 plays; a negative loops is treated as 20 plays on the next call.
        const int times = event.kind == SoundEventKind::PlayerPlay && event.loops >= 0 ? event.loops + 1 : 1;
        std::lock_guard lock(mutex_);
        // Read before play, which opens the device when it is closed.
        const bool wasOpen = device_ != 0;
        // A player that repeats until stopped is queued a good while; its stop clears it.
        const bool played = play(path, event.kind == SoundEventKind::PlayerPlay && event.loops < 0 ? 20 : times);
        if (played && event.kind == SoundEventKind::PlayerPlay) queuedPlayer_ = event.player;
        // A device already open has its close looked after.
        if (!wasOpen) closeWhenHeard();
        return played;
    }
    case SoundEventKind::PlayerStop: {
        std::lock_guard lock(mutex_);
        // A stop clears the queue only for the player that queued last; a stop for an earlier
        // player leaves a later sound playing.
        if (device_ != 0 && event.player == queuedPlayer_) {
            SDL_ClearQueuedAudio(device_);
            queuedPlayer_ = 0;
            // The queue is now empty, so the device closes at once.
            closeWhenHeard();
        }
        return true;
    }
    case SoundEventKind::Vibrate:
        SdlWindow::shake();
        return true;
    default: return true;
    }
}

#else  // no SDL in this build

// Without SDL open fails, so install returns false; handle below only records the event.
bool SdlAudio::open() { return false; }
SdlAudio::~SdlAudio() = default;
bool SdlAudio::openDevice() { return false; }
void SdlAudio::closeDevice() {}
void SdlAudio::closeWhenHeard() {}
bool SdlAudio::play(const std::string&, int) { return false; }
bool SdlAudio::handle(const services::SoundEvent& event) { return services::SoundLog::shared()->handle(event); }

#endif

}  // namespace display
