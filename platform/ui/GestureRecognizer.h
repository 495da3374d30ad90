#pragma once

// Gesture recognisers attached to views: taps, and pans (also from a screen
// edge). The window hands them what the rider does (Window::tap, drag).

#include <functional>
#include <memory>

#include "ui/Geometry.h"

namespace ui {

class View;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    virtual ~GestureRecognizer() = default;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    void attach(std::weak_ptr<View> view) { view_ = std::move(view); }
    // Where the gesture is, in the coordinates of the given view.
    Point locationIn(const View& v) const;
    void setLocationInWindow(Point p) { location_ = p; }

private:
    bool enabled_ = true;
    std::weak_ptr<View> view_;
    Point location_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using Action = std::function<void(TapGestureRecognizer&)>;
    explicit TapGestureRecognizer(Action action) : action_(std::move(action)) {}
    int numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(int n) { taps_ = n; }
    void recognize() {
        if (action_) action_(*this);
    }

private:
    Action action_;
    int taps_ = 1;
};

enum class GestureState { Began, Changed, Ended, Cancelled };

class PanGestureRecognizer : public GestureRecognizer {
public:
    using Action = std::function<void(PanGestureRecognizer&)>;
    // edge: a pan that must start at this screen edge (Right: from the right
    // edge towards the left), or None for a pan anywhere.
    enum class Edge { None, Left, Right };
    explicit PanGestureRecognizer(Action action, Edge edge = Edge::None) : action_(std::move(action)), edge_(edge) {}
    Edge edge() const { return edge_; }
    GestureState state() const { return state_; }
    Point translation() const { return translation_; }
    void update(GestureState state, Point translation) {
        state_ = state;
        translation_ = translation;
        if (action_) action_(*this);
    }

private:
    Action action_;
    Edge edge_;
    GestureState state_ = GestureState::Began;
    Point translation_;
};

}  // namespace ui
