#pragma once

// How a picker wheel turns under the rider's finger, as on the phone: while
// the finger drags up or down, the rows follow it (no further than the first
// and the last row); when it lifts, the wheel settles in a short animation
// on the application clock on the row nearest the middle band, which is then
// the wheel's row. One turn at a time per wheel (one finger). Main thread only.

#include <functional>
#include <memory>

#include "foundation/Clock.h"

namespace foundation {
class Timer;
}

namespace ui {

class PanGestureRecognizer;
class View;

// Gives a wheel view the pan through which the window hands it the finger's
// drags; false while the view is not yet held by a shared pointer.
bool addTurningPan(View& wheel, std::function<void(View& wheel, PanGestureRecognizer& pan)> turn);

class WheelTurn {
public:
    static constexpr double kSettleSeconds = 0.25;

    explicit WheelTurn(double rowHeight) : rowHeight_(rowHeight) {}
    ~WheelTurn();
    WheelTurn(const WheelTurn&) = delete;
    WheelTurn& operator=(const WheelTurn&) = delete;

    // Whether the wheel is turning or settling now.
    bool isTurning() const { return turning_; }
    // The row (fractional) in the middle band while it turns.
    double position() const { return position_; }

    // The finger went down with `from` in the middle band (a row, or where a
    // settle had got to) on a wheel of `rows` rows. Nothing turns without rows.
    void begin(double from, int rows);
    // The finger has moved `travel` points down since it went down.
    void follow(double travel);
    // The finger lifted: changed runs at every step of the settle, settled
    // with the row once the wheel rests (at once when it stands on a row).
    void release(std::function<void()> changed, std::function<void(int row)> settled);
    // Stops the turn where it is, without a report.
    void stop();

private:
    void step();
    void finish();

    double rowHeight_;
    bool turning_ = false;
    int rows_ = 0;
    double position_ = 0, start_ = 0, settleFrom_ = 0;
    int target_ = 0;
    foundation::TimePoint settleStart_{};
    std::shared_ptr<foundation::Timer> timer_;
    std::function<void()> changed_;
    std::function<void(int)> settled_;
};

}  // namespace ui
