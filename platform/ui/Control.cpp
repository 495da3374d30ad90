#include "ui/Control.h"

namespace ui {

void Control::addAction(ControlEvent event, Action action) { actions_.emplace_back(event, std::move(action)); }

void Control::removeAllActions() { actions_.clear(); }

bool Control::hasActions(ControlEvent event) const {
    for (const auto& [e, a] : actions_) {
        if (e == event) return true;
    }
    return false;
}

void Control::sendActions(ControlEvent event) {
    // An action may remove this control or add actions: work on a copy and stay alive.
    auto self = shared_from_this();
    const auto copy = actions_;
    for (const auto& [e, a] : copy) {
        if (e == event && a) a(*this);
    }
}

void Control::setEnabled(bool on) {
    enabled_ = on;
    changed();
}

void Control::setSelected(bool on) {
    selected_ = on;
    changed();
}

void Control::setHighlighted(bool on) {
    highlighted_ = on;
    changed();
}

unsigned Control::state() const {
    unsigned s = StateNormal;
    if (highlighted_) s |= StateHighlighted;
    if (!enabled_) s |= StateDisabled;
    if (selected_) s |= StateSelected;
    return s;
}

void Control::handleTap() {
    if (!enabled_) return;
    sendActions(ControlEvent::TouchDown);
    sendActions(ControlEvent::TouchUpInside);
}

std::shared_ptr<View> Control::hitTest(Point p) {
    auto hit = View::hitTest(p);
    if (!hit) return nullptr;
    // The control takes the touch for its content (title label, image),
    // unless a control inside it was hit.
    if (hit.get() != this && std::dynamic_pointer_cast<Control>(hit)) return hit;
    return shared_from_this();
}

}  // namespace ui
