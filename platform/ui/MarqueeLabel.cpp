/*
 * Works out a marquee's scroll offset and its next redraw time from the application clock since
 * start_, with no timer. Setters clamp their values at 0 from below and call changed().
 * syncWithText() starts a new round lazily when the text was changed through Label's own setter,
 * so both readers see a fresh start.
 */
#include "ui/MarqueeLabel.h"

#include <algorithm>
#include <cmath>

#include "ui/TextMetrics.h"

namespace ui {


MarqueeLabel::MarqueeLabel(Rect frame, double pointsPerSecond, double fadeLength)
    : Label(frame),
      rate_(std::max(0.0, finiteOr(pointsPerSecond, 100))),
      fadeLength_(std::max(0.0, finiteOr(fadeLength, 0))),
      start_(foundation::AppClock::now()) {
    // One clipped line: text that overflows scrolls instead of wrapping or truncating.
    setNumberOfLines(1);
    setLineBreakMode(LineBreak::Clip);
}

void MarqueeLabel::setText(std::string text) {
    // Only when both the shown text and the round's text match does the round run on; text set
    // earlier through Label's setter still restarts it.
    if (text == this->text() && text == startedText_) return;
    Label::setText(std::move(text));
    restartScroll();
}

void MarqueeLabel::restartScroll() {
    start_ = foundation::AppClock::now();
    startedText_ = text();
    changed();
}

void MarqueeLabel::setRate(double pointsPerSecond) {
    rate_ = std::max(0.0, finiteOr(pointsPerSecond, rate_));
    changed();
}

void MarqueeLabel::setFadeLength(double length) {
    fadeLength_ = std::max(0.0, finiteOr(length, fadeLength_));
    changed();
}

void MarqueeLabel::setPauseInterval(double seconds) {
    pause_ = std::max(0.0, finiteOr(seconds, pause_));
    changed();
}

void MarqueeLabel::setGap(double points) {
    gap_ = std::max(0.0, finiteOr(points, gap_));
    changed();
}

double MarqueeLabel::textWidth() const {
    if (text().empty()) return 0;
    return TextMetrics::measure(text(), font(), {1e7, 1e7}, LineBreak::Clip).width;
}

bool MarqueeLabel::scrolls() const { return textWidth() > bounds().width(); }

// Called from const readers, so it changes the mutable start_ and startedText_.
void MarqueeLabel::syncWithText() const {
    if (startedText_ == text()) return;
    start_ = foundation::AppClock::now();
    startedText_ = text();
}

double MarqueeLabel::presentationOffset() const {
    syncWithText();
    if (rate_ <= 0 || !scrolls()) return 0;
    const double spacing = copySpacing();
    // For example text 250 wide, gap 30, rate 100 and pause 1: spacing 280 and a period of 3.8 s.
    // At 5 s elapsed t is 1.2, so the offset is 20.
    const double period = pause_ + spacing / rate_;
    const double elapsed = std::max(0.0, foundation::toSeconds(foundation::AppClock::now() - start_));
    const double t = std::fmod(elapsed, period);
    if (t < pause_) return 0;
    // nextafter keeps the offset just below spacing, where the copy would stand in the text's
    // place.
    return std::clamp((t - pause_) * rate_, 0.0, std::nextafter(spacing, 0.0));
}

foundation::TimePoint MarqueeLabel::nextMove(foundation::TimePoint now) const {
    syncWithText();
    if (rate_ <= 0 || !scrolls()) return foundation::distantFuture();
    const double period = pause_ + copySpacing() / rate_;
    const double elapsed = foundation::toSeconds(now - start_);
    // A now before the round began: the first move comes at the end of the first pause.
    if (elapsed < 0) return start_ + foundation::seconds(pause_);
    const double t = std::fmod(elapsed, period);
    // Still moving: it needs drawing again at once.
    if (t >= pause_) return now;
    return now + foundation::seconds(pause_ - t);
}

}  // namespace ui
