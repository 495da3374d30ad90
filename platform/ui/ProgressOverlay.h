#pragma once

// The "please wait" overlay: it covers its parent (taps on it go nowhere
// else), with a dark rounded box in the middle holding a white spinner and
// a short text. It carries the view tag 1987, by which pages find and remove
// it; the small spinner that a page puts on the window while a section opens
// carries the same tag, so the same removal clears either.

#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/View.h"

namespace ui {

class ProgressOverlay : public View {
public:
    static constexpr int kTag = 1987;

    explicit ProgressOverlay(Rect frame = {}, std::string text = {});

    // Covers parent with an overlay showing text. An overlay already on the
    // parent is reused (new text, brought to the front), so that a second
    // show needs no second hide. nullptr when there is no parent.
    static std::shared_ptr<ProgressOverlay> showIn(const std::shared_ptr<View>& parent, const std::string& text);
    // A small spinning wheel alone, centred at centre (parent coordinates),
    // that covers nothing else. nullptr when there is no parent.
    static std::shared_ptr<ActivityIndicatorView> showSpinnerIn(const std::shared_ptr<View>& parent, Point centre);
    // Removes every subview of parent tagged 1987 (overlays and spinners); fine when there is none.
    static void hideIn(const std::shared_ptr<View>& parent);

    void hide();

    const std::string& text() const { return label_->text(); }
    void setText(const std::string& text);
    std::shared_ptr<View> box() const { return box_; }
    std::shared_ptr<ActivityIndicatorView> spinner() const { return spinner_; }
    std::shared_ptr<Label> label() const { return label_; }

    void layoutSubviews() override;

protected:
    void didMoveToWindow() override;

private:
    std::shared_ptr<View> box_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Label> label_;
    bool attached_ = false;
};

}  // namespace ui
