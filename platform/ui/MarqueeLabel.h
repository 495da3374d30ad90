#pragma once

// A one-line label whose text, when wider than the label, scrolls to the
// left without end: the text rests at its start for a pause, then moves at
// a steady rate until a second copy, following it at a gap, stands where the
// first began; then the round starts again. A text that fits stands still
// and is aligned as a label's.
//
// No timer drives it: the scroll position is worked out from the time on the
// application clock since the scroll (re)started, so tests move the clock
// and read the offset, and the display draws the text at -offset and its
// copy at -offset + copySpacing().

#include <string>

#include "foundation/Clock.h"
#include "ui/Label.h"

namespace ui {

class MarqueeLabel : public Label {
public:
    explicit MarqueeLabel(Rect frame = {}, double pointsPerSecond = 100, double fadeLength = 0);

    // A new text starts the scroll again from its start; the same text again
    // lets the scroll run on, so a refresh that shows the same title does not jolt it.
    void setText(std::string text);
    // Back to the start of the text, its pause first.
    void restartScroll();

    // Points per second (default 100); 0 or less stops the scroll.
    double rate() const { return rate_; }
    void setRate(double pointsPerSecond);
    // Width of the soft fade at the left and right edges, for the display.
    double fadeLength() const { return fadeLength_; }
    void setFadeLength(double length);
    // Seconds the text rests at its start each round (default 1).
    double pauseInterval() const { return pause_; }
    void setPauseInterval(double seconds);
    // Space between the end of the text and the start of its copy (default 30).
    double gap() const { return gap_; }
    void setGap(double points);

    // The width of the text on one line.
    double textWidth() const;
    // Whether the text is wider than the label (and scrolling can move it).
    bool scrolls() const;
    // How far the text has moved left now, from 0 up to (not including) copySpacing().
    double presentationOffset() const;
    // How far right of the text its copy starts: textWidth() + gap().
    double copySpacing() const { return textWidth() + gap_; }
    // When the text next moves, seen at now: now while it moves, the end of
    // its pause while it rests at its start, distantFuture() when it never
    // moves (it fits, or its rate is 0). A display draws it that often.
    foundation::TimePoint nextMove(foundation::TimePoint now) const;

private:
    void syncWithText() const;

    double rate_;
    double fadeLength_;
    double pause_ = 1;
    double gap_ = 30;
    // When the present round began, and for which text: a text set through
    // the Label interface restarts the scroll when the offset is next read.
    mutable foundation::TimePoint start_;
    mutable std::string startedText_;
};

}  // namespace ui
