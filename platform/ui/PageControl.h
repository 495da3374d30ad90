#pragma once

#include <algorithm>
#include <vector>

#include "ui/Control.h"

namespace ui {

// The dots under a pager: one per page, in a row centred in the control.
// When there are more pages than the control's width holds dots, it shows a
// window of as many dots as fit that follows the current page, the dot at
// an end drawn smaller while pages lie beyond it; no dot ever leaves the
// control's bounds.
class PageControl : public Control {
public:
    static constexpr double kDot = 7;     // a dot's diameter
    static constexpr double kSmallDot = 4;  // an end dot with pages beyond it
    static constexpr double kPitch = 16;  // from one dot's centre to the next

    struct Dot {
        int page;
        Rect frame;  // from the control's top left corner
    };

    explicit PageControl(Rect frame = {}) : Control(frame) {}

    // The dots shown, left to right: only as many as fit, so that drawing
    // costs the same for three pages or three thousand.
    std::vector<Dot> dots() const {
        std::vector<Dot> out;
        if (pages_ <= 0 || (pages_ == 1 && hidesForSinglePage_)) return out;
        const Rect b = bounds();
        const int fit = b.width() >= kDot ? int((b.width() - kDot) / kPitch) + 1 : 1;
        const int count = std::min(pages_, fit);
        const int first = std::clamp(current_ - count / 2, 0, pages_ - count);
        const double total = (count - 1) * kPitch + kDot;
        for (int i = 0; i < count; ++i) {
            const int page = first + i;
            const bool beyond = (i == 0 && first > 0) || (i == count - 1 && page < pages_ - 1);
            const double size = std::min(beyond ? kSmallDot : kDot, b.width());
            const double cx = b.width() / 2 - total / 2 + kDot / 2 + i * kPitch;
            out.push_back({page, {cx - size / 2, b.height() / 2 - size / 2, size, size}});
        }
        return out;
    }
    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n) {
        pages_ = n;
        changed();
    }
    int currentPage() const { return current_; }
    void setCurrentPage(int p) {
        current_ = p < 0 ? 0 : (pages_ > 0 && p >= pages_ ? pages_ - 1 : p);
        changed();
    }
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool on) { hidesForSinglePage_ = on; }
    Color pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(Color c) { tint_ = c; }
    Color currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(Color c) { currentTint_ = c; }

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    Color tint_ = Color::white(1, 0.3);
    Color currentTint_ = Color::white();
};

// A bar filled to a fraction.
class ProgressView : public View {
public:
    explicit ProgressView(Rect frame = {}) : View(frame) {}
    float progress() const { return progress_; }
    void setProgress(float p) {
        progress_ = p < 0 ? 0 : (p > 1 ? 1 : p);
        changed();
    }
    Color progressTintColor() const { return tint_; }
    void setProgressTintColor(Color c) { tint_ = c; }

private:
    float progress_ = 0;
    Color tint_ = Color::rgb255(0, 122, 255);
};

// The spinning wheel.
class ActivityIndicatorView : public View {
public:
    enum class Style { White, WhiteLarge, Gray };
    explicit ActivityIndicatorView(Style style = Style::White) : View({0, 0, 20, 20}), style_(style) {
        if (style == Style::WhiteLarge) setFrame({0, 0, 37, 37});
        setHidden(true);
    }
    Style style() const { return style_; }
    void startAnimating() {
        animating_ = true;
        setHidden(false);
    }
    void stopAnimating() {
        animating_ = false;
        if (hidesWhenStopped_) setHidden(true);
    }
    bool isAnimating() const { return animating_; }
    void setHidesWhenStopped(bool on) { hidesWhenStopped_ = on; }

private:
    Style style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

// An on/off switch; a tap toggles it and sends ValueChanged.
class Switch : public Control {
public:
    explicit Switch(Rect frame = {}) : Control({frame.origin, {51, 31}}) {}
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false) {
        (void)animated;
        on_ = on;
        changed();
    }
    void handleTap() override {
        if (!isEnabled()) return;
        on_ = !on_;
        changed();
        sendActions(ControlEvent::ValueChanged);
    }

private:
    bool on_ = false;
};

}  // namespace ui
