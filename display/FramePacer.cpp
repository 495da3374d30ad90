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
    if (now < due_) {
        waiting_ = true;
        return false;
    }
    waiting_ = false;
    // The refresh after the one this frame was due at, however late it is
    // drawn; after a pause (or a frame so late that the next would follow
    // within half a refresh) the refreshes count from now.
    due_ += interval_;
    if (due_ < now + interval_ / 2) due_ = now + interval_;
    return true;
}

foundation::TimePoint FramePacer::waitingUntil() const { return waiting_ ? due_ : foundation::distantFuture(); }

foundation::TimePoint FramePacer::nextFrame(foundation::TimePoint now) const { return std::max(now, due_); }

}  // namespace display
