/*
 * Runs a modal alert: the view fills the screen with a dimmed backdrop, and layout() builds a
 * white rounded box with the centred title and message, a hairline, and one or two buttons whose
 * row sets the box's height. show() lays the alert out and adds it to the key window; a button tap
 * goes through buttonTapped, which runs that side's block and then dismiss() removes the view and
 * drops both blocks. done_ is set by the first tap or by dismiss and stops any later show or tap.
 * Buttons reach the alert only through a weak pointer, so the alert must be owned by a shared_ptr
 * for show and taps to work.
 */
#include "ui/BlockAlertView.h"

#include "ui/AlertView.h"

#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"
#include "ui/Window.h"

namespace ui {

namespace {

// Texts wrap within 280 - 2 * 16 = 248 points of this width.
constexpr double kBoxWidth = 280;
constexpr double kBlockButtonHeight = 44;
constexpr double kMargin = 16;

}  // namespace

BlockAlertView::BlockAlertView(std::string title, std::string message, std::string leftButtonTitle, Block leftBlock,
                               std::string rightButtonTitle, Block rightBlock)
    : View(Screen::main().bounds()),
      title_(std::move(title)),
      message_(std::move(message)),
      leftTitle_(std::move(leftButtonTitle)),
      rightTitle_(std::move(rightButtonTitle)),
      leftBlock_(std::move(leftBlock)),
      rightBlock_(std::move(rightBlock)) {
    // 40% black dims the page behind the box.
    setBackgroundColor(Color::black().withAlpha(0.4));
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

void BlockAlertView::layout() {
    // Each layout rebuilds the box from scratch; removing the old one keeps a second layout from
    // stacking two boxes.
    if (box_) box_->removeFromSuperview();
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::white());
    box_->mutableLayer().cornerRadius = 8;
    box_->setClipsToBounds(true);

    // The returned y is taken as the bottom of the texts, and the hairline and buttons are placed
    // from it.
    double y = stackCentredTexts(*box_, {{title_, Font::boldSystem(17)}, {message_, Font::system(15)}}, kMargin, 18,
                                 kBoxWidth - 2 * kMargin, 300, 10);
    y += 8;
    // The half-point line sits just above y, so the buttons start right under it.
    auto line = std::make_shared<View>(Rect{0, y - 0.5, kBoxWidth, 0.5});
    line->setBackgroundColor(Color::lightGray());
    box_->addSubview(line);

    std::string left = leftTitle_, right = rightTitle_;
    // With both titles empty the right side gets the default title, so there is always at least
    // one button.
    if (left.empty() && right.empty()) right = "确定";
    const bool both = !left.empty() && !right.empty();
    // The button actions hold the alert weakly: the alert owns the box, which owns the buttons, so
    // a strong capture would keep the alert alive forever.
    std::weak_ptr<View> weak = weak_from_this();
    // Captures y by reference, so each button is placed at the current y; it must be called before
    // y grows by the button height.
    auto makeButton = [&](const std::string& title, bool isLeft, double x, double width) {
        auto b = std::make_shared<Button>(Rect{x, y, width, kBlockButtonHeight});
        b->setTitle(title);
        b->setTitleColor(Color::rgb255(0, 122, 255));
        b->setTitleColor(Color::rgb255(0, 122, 255, 0.4), StateHighlighted);
        // With two buttons the right one is bold; a single button stays regular.
        b->setFont(isLeft || !both ? Font::system(17) : Font::boldSystem(17));
        b->addAction(ControlEvent::TouchUpInside, [weak, isLeft](Control&) {
            // A tap that comes after the alert is gone finds no owner and does nothing.
            if (auto self = std::dynamic_pointer_cast<BlockAlertView>(weak.lock())) self->buttonTapped(isLeft);
        });
        box_->addSubview(b);
        return b;
    };
    // Clears the previous layout's buttons; a side that is left out stays nullptr.
    leftButton_.reset();
    rightButton_.reset();
    if (both) {
        leftButton_ = makeButton(left, true, 0, kBoxWidth / 2);
        rightButton_ = makeButton(right, false, kBoxWidth / 2, kBoxWidth / 2);
        // Centred on the middle of the box: 140 - 0.25 to 140 + 0.25.
        auto divider = std::make_shared<View>(Rect{kBoxWidth / 2 - 0.25, y, 0.5, kBlockButtonHeight});
        divider->setBackgroundColor(Color::lightGray());
        divider->setUserInteractionEnabled(false);
        box_->addSubview(divider);
    } else if (!left.empty()) {
        leftButton_ = makeButton(left, true, 0, kBoxWidth);
    } else {
        rightButton_ = makeButton(right, false, 0, kBoxWidth);
    }
    // E.g. texts ending at 100 give y = 108 after the gap, and 152 here, the box's height.
    y += kBlockButtonHeight;

    const Rect b = bounds();
    // Centred in the alert's bounds: on 375 x 667, x = (375 - 280) / 2 = 47.5 and y = (667 - 152)
    // / 2 = 257.5.
    box_->setFrame({(b.width() - kBoxWidth) / 2, (b.height() - y) / 2, kBoxWidth, y});
    addSubview(box_);
}

void BlockAlertView::show() {
    Window* w = Window::keyWindow();
    auto self = weak_from_this().lock();  // the buttons reach the alert weakly
    if (!w || !self || isVisible() || done_) return;
    // The frame must match the window before layout, which centres the box from bounds().
    setFrame(w->bounds());
    layout();
    w->addSubview(self);
}

void BlockAlertView::dismiss() {
    // Removing from the superview may drop the last owner; the local reference keeps this alive
    // until the blocks are cleared.
    auto self = weak_from_this().lock();  // alive until the end of this call
    done_ = true;
    removeFromSuperview();
    // Let go of what the blocks hold.
    leftBlock_ = nullptr;
    rightBlock_ = nullptr;
}

void BlockAlertView::buttonTapped(bool left) {
    if (done_ || !isVisible()) return;  // a second tap while the block runs
    // Set before the block runs, so a tap during the block, or a show from it, finds the alert
    // finished.
    done_ = true;
    // Keeps the alert alive through the block and dismiss, even if the block drops its last owner.
    auto self = shared_from_this();
    // A copy, so the block still exists while it runs even though dismiss clears both members.
    const Block block = left ? leftBlock_ : rightBlock_;
    if (block) block();
    dismiss();
}

// Only direct subviews of the key window are looked at, in subview order.
std::vector<std::shared_ptr<BlockAlertView>> BlockAlertView::visibleBlockAlerts() {
    std::vector<std::shared_ptr<BlockAlertView>> out;
    if (Window* w = Window::keyWindow()) {
        for (const auto& v : w->subviews()) {
            if (auto a = std::dynamic_pointer_cast<BlockAlertView>(v)) out.push_back(a);
        }
    }
    return out;
}

}  // namespace ui
