#pragma once

// An alert of the app's own look: a title, a text and two buttons side by
// side, each running a block of the caller. Shown over the key window; a tap
// on a button runs that button's block and then takes the alert away. The
// block may show another alert (it lies above this one until this one goes).
//
// An alert is shown once: after a button it lets go of both blocks, so a
// block that holds the alert, or the page, keeps nothing alive.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/View.h"

namespace ui {

class BlockAlertView : public View {
public:
    using Block = std::function<void()>;

    // A button whose title is empty is left out (the other takes the whole
    // width); with both empty the alert gets a single "确定" that only closes it.
    BlockAlertView(std::string title, std::string message, std::string leftButtonTitle, Block leftBlock,
                   std::string rightButtonTitle, Block rightBlock);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::string& leftButtonTitle() const { return leftTitle_; }
    const std::string& rightButtonTitle() const { return rightTitle_; }
    // The buttons once shown (nullptr before, or when left out).
    std::shared_ptr<Button> leftButton() const { return leftButton_; }
    std::shared_ptr<Button> rightButton() const { return rightButton_; }
    std::shared_ptr<View> box() const { return box_; }

    // Over the key window, the box centred; nothing without a key window,
    // when already shown, or after it was dismissed.
    void show();
    // Takes the alert away without running a block.
    void dismiss();
    bool isVisible() const { return superview() != nullptr; }

    // The block alerts on the key window now, oldest first.
    static std::vector<std::shared_ptr<BlockAlertView>> visibleBlockAlerts();

    // Taps on the dimmed area around the box go nowhere.
    bool tapEnded(Point) override { return true; }

private:
    void layout();
    void buttonTapped(bool left);

    std::string title_, message_, leftTitle_, rightTitle_;
    Block leftBlock_, rightBlock_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Button> leftButton_, rightButton_;
    bool done_ = false;
};

}  // namespace ui
