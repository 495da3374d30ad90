#pragma once

#include "ui/Control.h"

namespace ui {

// The dots under a pager.
class PageControl : public Control {
public:
    explicit PageControl(Rect frame = {}) : Control(frame) {}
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
