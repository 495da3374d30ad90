#include "ui/WheelTurn.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "ui/GestureRecognizer.h"
#include "ui/View.h"

namespace ui {

namespace {
constexpr double kSettleStepSeconds = 1.0 / 30;
}  // namespace

bool addTurningPan(View& wheel, std::function<void(View&, PanGestureRecognizer&)> turn) {
    std::weak_ptr<View> weak = wheel.weak_from_this();
    if (weak.expired() || !turn) return false;
    wheel.addGestureRecognizer(std::make_shared<PanGestureRecognizer>([weak, turn](PanGestureRecognizer& pan) {
        if (auto view = weak.lock()) turn(*view, pan);
    }));
    return true;
}

WheelTurn::~WheelTurn() {
    if (timer_) timer_->invalidate();
}

void WheelTurn::begin(double from, int rows) {
    stop();
    if (rows <= 0 || !(rowHeight_ > 0)) return;
    rows_ = rows;
    start_ = position_ = std::clamp(std::isfinite(from) ? from : 0.0, 0.0, double(rows - 1));
    turning_ = true;
}

void WheelTurn::follow(double travel) {
    if (!turning_ || timer_ || !std::isfinite(travel)) return;
    // A finger moving down brings the rows above into the band.
    position_ = std::clamp(start_ - travel / rowHeight_, 0.0, double(rows_ - 1));
}

void WheelTurn::release(std::function<void()> changed, std::function<void(int)> settled) {
    if (!turning_ || timer_) return;
    changed_ = std::move(changed);
    settled_ = std::move(settled);
    target_ = std::clamp(int(std::lround(position_)), 0, rows_ - 1);
    if (position_ == double(target_)) {
        finish();
        return;
    }
    settleFrom_ = position_;
    settleStart_ = foundation::AppClock::now();
    timer_ = foundation::Timer::make(kSettleStepSeconds, true, [this](foundation::Timer&) { step(); });
    // Settling goes on in every mode of the run loop, as scrolling does.
    foundation::RunLoop::main()->addTimer(timer_, true);
}

void WheelTurn::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    turning_ = false;
    changed_ = nullptr;
    settled_ = nullptr;
}

void WheelTurn::step() {
    const double t = foundation::toSeconds(foundation::AppClock::now() - settleStart_) / kSettleSeconds;
    // The last step lands on the row (steps fall at whole thirtieths of a second).
    if (t + kSettleStepSeconds / kSettleSeconds / 2 >= 1) {
        finish();
        return;
    }
    const double eased = 1 - (1 - t) * (1 - t);
    position_ = settleFrom_ + (target_ - settleFrom_) * eased;
    if (changed_) changed_();
}

void WheelTurn::finish() {
    // Everything is put away before the report, which may end the wheel and this turn with it.
    auto changed = std::move(changed_);
    auto settled = std::move(settled_);
    const int row = target_;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    turning_ = false;
    position_ = row;
    if (changed) changed();
    if (settled) settled(row);
}

}  // namespace ui
