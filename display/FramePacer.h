#pragma once

// When the window draws its next frame: as soon as something on screen has
// changed, but never twice within one refresh of the display while frames
// follow one another, however fast the rider's events come (a fast wheel
// sends hundreds a second). A change that comes too soon is drawn at the
// next refresh, so nothing is lost.
//
// A frame that follows an idle time (none drawn for two refreshes) is drawn
// at once, and so is the one change that comes after it within its refresh:
// a reply often changes the screen twice in a few milliseconds (the page
// shown, then its first content), and the rider would otherwise wait a
// refresh for what the second change shows. Every frame after that waits
// for its refresh, so a flood of changes is drawn at the display's rate.
//
// The refreshes are kept exactly an interval apart, in the clock's own
// nanoseconds: a frame drawn a little late (the window's waits are whole
// milliseconds) does not put the next one back, so a screen that keeps
// moving is drawn at the display's rate, not a frame or two a second slower.

#include "foundation/Clock.h"

namespace display {

class FramePacer {
public:
    // refreshRate: the display's frames a second (60 when it does not say).
    explicit FramePacer(double refreshRate = 60);

    // Whether to draw now, given whether anything wants drawing; a wish that
    // must wait is kept until the frame after it is drawn.
    bool shouldDraw(foundation::TimePoint now, bool wanted);
    // When a frame that waits may be drawn; distantFuture() when none waits.
    foundation::TimePoint waitingUntil() const;
    // When the next frame may be drawn (now, or the next refresh), for a
    // screen that keeps moving.
    foundation::TimePoint nextFrame(foundation::TimePoint now) const;
    foundation::Duration interval() const { return interval_; }

private:
    foundation::Duration interval_;
    // The next refresh.
    foundation::TimePoint due_ = foundation::distantPast();
    // When the last frame was drawn.
    foundation::TimePoint last_ = foundation::distantPast();
    // The last frame followed an idle time, and no frame has followed it yet.
    bool afterIdle_ = false;
    bool waiting_ = false;
};

}  // namespace display
