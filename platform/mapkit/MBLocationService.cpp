/*
 * Keeps running sources in a registry of weak references that deliverFix sends to, with the switch
 * and the configured position in one static state. A source started while a position is configured
 * gets a repeating main-run-loop timer that reports that position. Every report passes through
 * report, which drops it once the source has stopped.
 */
#include "mapkit/MBLocationService.h"

#include <algorithm>
#include <vector>

#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"

namespace mapkit {

namespace {

struct LocationState {
    bool enabled = true;
    std::optional<MapPoint> configured;
    std::vector<std::weak_ptr<MBLocationService>> running;
};

LocationState& locationState() {
    static LocationState s;
    return s;
}

// Drops expired entries as well as the given source; passing nullptr only prunes, since no live
// source has that address.
void forget(const MBLocationService* source) {
    auto& running = locationState().running;
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [source](const std::weak_ptr<MBLocationService>& w) {
                                     auto s = w.lock();
                                     return !s || s.get() == source;
                                 }),
                  running.end());
}

}  // namespace

MBLocationService::~MBLocationService() {
    if (timer_) timer_->invalidate();
    // The registry holds weak references only; expired ones go on the next change.
}

bool MBLocationService::locationServicesEnabled() { return locationState().enabled; }
void MBLocationService::setLocationServicesEnabled(bool on) { locationState().enabled = on; }

void MBLocationService::startUpdatingLocation() {
    if (updating_) return;
    updating_ = true;
    forget(this);
    // The source must be owned by a shared_ptr; otherwise weak_from_this is empty and the entry
    // goes at the next prune.
    locationState().running.push_back(weak_from_this());
    if (!locationState().configured) return;
    std::weak_ptr<MBLocationService> weak = weak_from_this();
    // The timer captures a weak reference so it does not keep the source alive. It reads the
    // configured position each time it fires, so a changed position is reported on the next tick.
    timer_ = foundation::Timer::make(kReportSeconds, true, [weak](foundation::Timer&) {
        auto self = weak.lock();
        if (self && locationState().configured) self->report(*locationState().configured);
    });
    // The first report comes at once (on the next turn of the run loop).
    timer_->setFireDate(foundation::distantPast());
    foundation::RunLoop::main()->addTimer(timer_);
}

void MBLocationService::stopUpdatingLocation() {
    ++stops_;
    updating_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
    forget(this);
}

void MBLocationService::report(MapPoint position) {
    // Reports that deliverFix queued before a stop arrive after it; this check drops them.
    if (!updating_) return;
    if (auto d = delegate_.lock()) d->onLocationUpdated(*this, position);
}

void MBLocationService::setConfiguredPosition(std::optional<MapPoint> position) { locationState().configured = position; }
std::optional<MapPoint> MBLocationService::configuredPosition() { return locationState().configured; }

void MBLocationService::deliverFix(MapPoint position) {
    for (const auto& w : locationState().running) {
        foundation::dispatchMain([w, position] {
            if (auto s = w.lock()) s->report(position);
        });
    }
}

int MBLocationService::runningCount() {
    forget(nullptr);
    return int(locationState().running.size());
}

void MBLocationService::reset() {
    locationState().enabled = true;
    locationState().configured.reset();
}

}  // namespace mapkit
