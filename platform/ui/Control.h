#pragma once

// Views that send actions: buttons, switches, page controls, text fields.
// Actions are plain callbacks; a page passes one that holds it weakly.

#include <functional>
#include <memory>
#include <vector>

#include "ui/View.h"

namespace ui {

enum class ControlEvent { TouchUpInside, TouchDown, ValueChanged, EditingChanged, EditingDidBegin, EditingDidEnd };

enum ControlState : unsigned { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    explicit Control(Rect frame = {}) : View(frame) {}

    void addAction(ControlEvent event, Action action);
    // Calls method on target with the control while the target lives.
    template <class T, class C>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(C&), ControlEvent event) {
        std::weak_ptr<T> weak = target;
        addAction(event, [weak, method](Control& sender) {
            auto strong = weak.lock();
            auto* typed = dynamic_cast<C*>(&sender);
            if (strong && typed) ((*strong).*method)(*typed);
        });
    }
    void removeAllActions();
    void sendActions(ControlEvent event);
    bool hasActions(ControlEvent event) const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isSelected() const { return selected_; }
    void setSelected(bool on);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    unsigned state() const;

    // A tap of the rider: touch down, then touch up inside.
    virtual void handleTap();
    std::shared_ptr<View> hitTest(Point p) override;

private:
    std::vector<std::pair<ControlEvent, Action>> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
