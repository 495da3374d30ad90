#include "SoundLog.h"

namespace services {

namespace {

std::mutex gBackendMutex;

std::shared_ptr<SoundBackend>& installed() {
    static auto* backend = new std::shared_ptr<SoundBackend>(SoundLog::shared());
    return *backend;
}

}  // namespace

std::shared_ptr<SoundLog> SoundLog::shared() {
    // Never destroyed, so that sounds made while the process ends still have somewhere to go.
    static auto* log = new std::shared_ptr<SoundLog>(std::make_shared<SoundLog>());
    return *log;
}

bool SoundLog::handle(const SoundEvent& event) {
    std::lock_guard lock(mutex_);
    entries_.push_back(event);
    return true;
}

std::vector<SoundEvent> SoundLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void SoundLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void setSoundBackend(std::shared_ptr<SoundBackend> backend) {
    std::lock_guard lock(gBackendMutex);
    installed() = backend ? std::move(backend) : SoundLog::shared();
}

std::shared_ptr<SoundBackend> soundBackend() {
    std::lock_guard lock(gBackendMutex);
    return installed();
}

bool emitSound(SoundEvent event) {
    event.time = foundation::AppClock::now();
    // Called outside the lock: a back end may take its time, or make sounds of its own.
    return soundBackend()->handle(event);
}

}  // namespace services
