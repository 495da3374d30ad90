#include "display/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace display {

FramePacer::FramePacer(double refreshRate)
    : interval_(foundation::seconds(1.0 / (std::isfinite(refreshRate) && refreshRate >= 10 && refreshRate <= 1000
                                               ? refreshRate
                                               : 60.0))) {}

bool FramePacer::shouldDraw(foundation::TimePoint now, bool wanted) {
    wanted = wanted || waiting_;
    if (!wanted) return false;
    const bool idle = now - last_ >= 2 * interval_;
    if (now < due_ && !idle && !afterIdle_) {
        waiting_ = true;
        return false;
    }
    if (idle || now < due_) {
        // After an idle time, or the one frame that may follow such a frame
        // at once: the refreshes count from now.
        due_ = now + interval_;
    } else {
        // The refresh after the one this frame was due at, however late it
        // is drawn; after a frame so late that the next would follow within
        // half a refresh, the refreshes count from now.
        due_ += interval_;
        if (due_ < now + interval_ / 2) due_ = now + interval_;
    }
    afterIdle_ = idle;
    waiting_ = false;
    last_ = now;
    return true;
}

foundation::TimePoint FramePacer::waitingUntil() const { return waiting_ ? due_ : foundation::distantFuture(); }

foundation::TimePoint FramePacer::nextFrame(foundation::TimePoint now) const { return std::max(now, due_); }

}  // namespace display
