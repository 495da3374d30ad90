#include "display/FramePacer.h"

#include <cmath>

namespace display {

FramePacer::FramePacer(double refreshRate)
    : interval_(foundation::seconds(1.0 / (std::isfinite(refreshRate) && refreshRate >= 10 && refreshRate <= 1000
                                               ? refreshRate
                                               : 60.0))) {}

bool FramePacer::shouldDraw(foundation::TimePoint now, bool wanted) {
    wanted = wanted || waiting_;
    if (!wanted) return false;
    if (last_ != foundation::distantPast() && now < last_ + interval_) {
        waiting_ = true;
        return false;
    }
    waiting_ = false;
    last_ = now;
    return true;
}

foundation::TimePoint FramePacer::waitingUntil() const {
    return waiting_ ? last_ + interval_ : foundation::distantFuture();
}

}  // namespace display
