/*
 * Routes the rider's simulated input into the view tree. A tap is tried, in order, on the
 * keyboard, a pending row-delete confirmation, an enabled control, the nearest tap recogniser,
 * then the hit view itself. A drag must run beginDrag, moveDrag, endDrag. beginDrag picks its
 * target once (a scroll view, a pan, or an edge-pan candidate decided on the first long enough
 * move), and that target is held by weak pointers until endDrag. Keyboard ownership and its show
 * and hide notifications live in file-level globals shared by all windows. Snapshots are drawn by
 * one process-wide renderer.
 */
#include "ui/Window.h"

#include <cmath>

#include "foundation/NotificationCenter.h"
#include "ui/Control.h"
#include "ui/GestureRecognizer.h"
#include "ui/Keyboard.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace ui {

namespace {
// The window that last called makeKeyAndVisible. Its destructor clears it, so keyWindow never
// returns a destroyed window.
Window* gKey = nullptr;
Window::SnapshotRenderer& snapshotRenderer() {
    static Window::SnapshotRenderer renderer;
    return renderer;
}
// A drag starting within this many points of the left or right side counts as starting at that
// edge.
constexpr double kEdgeWidth = 20;
// How far a drag from a screen edge moves before its direction decides
// whether it is the edge's pan.
constexpr double kEdgeDecisionPoints = 8;
}  // namespace

Window::Window(Rect frame) : View(frame) {}

Window::~Window() {
    if (gKey == this) gKey = nullptr;
}

Window* Window::keyWindow() { return gKey; }

// Appearance transitions run only while the window is visible; otherwise makeKeyAndVisible
// delivers them later. The old root's view is removed only if loaded, so replacing a root never
// loads its view. The new view goes in at index 0, beneath every other subview.
void Window::setRootViewController(const std::shared_ptr<ViewController>& vc) {
    if (vc == root_) {
        // Setting the same root again changes nothing on screen.
        if (vc && vc->view()->superview().get() != this) insertSubview(vc->view(), 0);
        return;
    }
    auto old = root_;
    root_ = vc;
    if (old) {
        if (visible_) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (visible_) old->endAppearanceTransition();
        old->close();
    }
    if (vc) {
        vc->view()->setFrame(bounds());
        insertSubview(vc->view(), 0);
        if (visible_) {
            vc->beginAppearanceTransition(true, false);
            vc->endAppearanceTransition();
        }
    }
}

// Becomes key on every call, but the root's appearance and changed() happen only the first time.
void Window::makeKeyAndVisible() {
    gKey = this;
    if (visible_) return;
    visible_ = true;
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
    changed();
}

bool Window::tap(Point p) {
    // The keyboard lies over everything in its band.
    if (Keyboard::tap(*this, p)) {
        changed();  // a shift or a page switch changes only the keys
        return true;
    }
    auto hit = hitTest(p);
    // A row's "删除" goes at the next touch anywhere else; a tap in its own
    // table does nothing more.
    if (auto table = TableView::showingDeleteConfirmation()) {
        const auto button = table->shownDeleteButton();
        const bool onButton = hit && (hit == button || hit->isDescendantOf(button.get()));
        if (!onButton) {
            table->hideDeleteConfirmation();
            // A tap elsewhere in the showing table only dismisses the button. A tap outside the
            // table falls through to the steps below.
            if (hit && (hit == table || hit->isDescendantOf(table.get()))) return true;
        }
    }
    if (!hit) return false;
    // Holds the hit view alive while a handler below may remove it from the tree.
    auto keep = hit;
    if (auto control = std::dynamic_pointer_cast<Control>(hit)) {
        if (control->isEnabled()) {
            control->handleTap();
            return true;
        }
    }
    // The nearest view wins, and on each view the first enabled tap recogniser wins.
    for (auto v = hit; v; v = v->superview()) {
        for (const auto& g : v->gestureRecognizers()) {
            auto tapRecogniser = std::dynamic_pointer_cast<TapGestureRecognizer>(g);
            if (tapRecogniser && tapRecogniser->isEnabled()) {
                tapRecogniser->setLocationInWindow(p);
                tapRecogniser->recognize();
                return true;
            }
        }
    }
    // Reached when nothing above took the tap; the point is passed in the hit view's own
    // coordinates.
    return hit->tapEnded(hit->convertPointFromWindow(p));
}

// Example: an uncovered rectangle at (10, 20), 100 by 40, is tapped at (60, 40). Nothing is tapped
// when the view hit there is neither v nor inside v.
bool Window::tapView(const View& v) {
    const Rect r = Keyboard::uncovered(*this, v, v.convertRectToWindow(v.bounds()));
    if (r.isEmpty()) return false;
    const Point c{r.x() + r.width() / 2, r.y() + r.height() / 2};
    auto hit = hitTest(c);
    if (!hit || !(hit.get() == &v || hit->isDescendantOf(&v))) return false;
    return tap(c);
}

// Ending the previous drag first gives its pan an Ended. The start point is recorded even on the
// keyboard, where no target is set, so later moves do nothing.
void Window::beginDrag(Point p) {
    endDrag();
    dragStart_ = dragLast_ = p;
    // A finger on the keyboard moves nothing under it.
    if (Keyboard::takesPoint(*this, p)) return;
    if (auto table = TableView::showingDeleteConfirmation()) table->hideDeleteConfirmation();
    auto hit = hitTest(p);
    // A drag from the screen edge may be the edge's pan, when a view on the
    // way asks for one: which it is shows only once the finger moves.
    for (auto v = hit; v; v = v->superview()) {
        for (const auto& g : v->gestureRecognizers()) {
            auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
            if (!pan || !pan->isEnabled()) continue;
            // On a window 320 wide, the right edge means x at least 300.
            const bool atEdge = (pan->edge() == PanGestureRecognizer::Edge::Right && p.x >= frame().width() - kEdgeWidth) ||
                                (pan->edge() == PanGestureRecognizer::Edge::Left && p.x <= kEdgeWidth);
            if (pan->edge() != PanGestureRecognizer::Edge::None && atEdge) {
                // Nothing begins yet; moveDrag decides between the edge pan and an ordinary drag.
                edgeCandidate_ = pan;
                dragHit_ = hit;
                return;
            }
        }
    }
    beginOrdinaryDrag(hit);
}

// Walking up from the hit view, the first enabled scroll view or plain non-edge pan becomes the
// target. A view's own scroll view is checked before its recognisers.
void Window::beginOrdinaryDrag(const std::shared_ptr<View>& hit) {
    const Point p = dragStart_;
    for (auto v = hit; v; v = v->superview()) {
        if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v); scroll && scroll->isScrollEnabled()) {
            dragScroll_ = scroll;
            scroll->beginDragging(scroll->convertPointFromWindow(p));
            return;
        }
        for (const auto& g : v->gestureRecognizers()) {
            auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
            if (pan && pan->isEnabled() && pan->edge() == PanGestureRecognizer::Edge::None) {
                dragPan_ = pan;
                pan->setLocationInWindow(p);
                pan->update(GestureState::Began, {0, 0});
                return;
            }
        }
    }
}

void Window::moveDrag(Point p) {
    if (auto edge = edgeCandidate_.lock()) {
        const double dx = p.x - dragStart_.x, dy = p.y - dragStart_.y;
        // Too short a move to tell its direction yet: nothing moves.
        if (std::hypot(dx, dy) < kEdgeDecisionPoints) return;
        // The decision is made once; clearing the candidate makes later moves skip it.
        edgeCandidate_.reset();
        auto hit = dragHit_.lock();
        dragHit_.reset();
        // Only a pan mostly sideways, away from its edge, is the edge's;
        // anything else moves what lies under the finger, as anywhere else.
        const bool away = edge->edge() == PanGestureRecognizer::Edge::Right ? dx < 0 : dx > 0;
        if (away && std::fabs(dx) > std::fabs(dy)) {
            dragPan_ = edge;
            edge->setLocationInWindow(dragStart_);
            edge->update(GestureState::Began, {0, 0});
        } else {
            beginOrdinaryDrag(hit);
        }
    }
    // A scroll view moves by the step since the last point, while a pan gets its whole translation
    // from the start.
    const Point delta{p.x - dragLast_.x, p.y - dragLast_.y};
    dragLast_ = p;
    if (auto scroll = dragScroll_.lock()) {
        scroll->dragBy(delta);
    } else if (auto pan = dragPan_.lock()) {
        pan->setLocationInWindow(p);
        pan->update(GestureState::Changed, {p.x - dragStart_.x, p.y - dragStart_.y});
    }
}

// An edge drag that never moved far enough ends with nothing reported.
void Window::endDrag() {
    edgeCandidate_.reset();
    dragHit_.reset();
    if (auto scroll = dragScroll_.lock()) scroll->endDragging();
    if (auto pan = dragPan_.lock()) pan->update(GestureState::Ended, {dragLast_.x - dragStart_.x, dragLast_.y - dragStart_.y});
    dragScroll_.reset();
    dragPan_.reset();
}

// Steps below 1 become 1. From (0,0) to (0,100) in 4 steps moves to y 25, 50, 75 and 100, so the
// last move lands exactly on to.
void Window::drag(Point from, Point to, int steps) {
    beginDrag(from);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        moveDrag({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    endDrag();
}

// Views under p are offered the wheel first. Otherwise one notch away (y = 1) drags from p down to
// p.y + 40, and x = 1 drags left by 40.
void Window::wheel(Point p, Point notches) {
    for (auto v = hitTest(p); v; v = v->superview()) {
        if (v->wheelTurned(v->convertPointFromWindow(p), notches)) return;
    }
    beginDrag(p);
    moveDrag({p.x - notches.x * kWheelNotchPoints, p.y + notches.y * kWheelNotchPoints});
    endDrag();
}

// A text field with the keyboard is served before a text view.
bool Window::typeText(const std::string& text) {
    if (auto field = TextField::firstResponder()) {
        field->typeText(text);
        return true;
    }
    if (auto box = TextView::firstResponder()) {
        box->typeText(text);
        return true;
    }
    return false;
}

bool Window::deleteBackward() {
    if (auto field = TextField::firstResponder()) {
        field->deleteBackward();
        return true;
    }
    if (auto box = TextView::firstResponder()) {
        box->deleteBackward();
        return true;
    }
    return false;
}

bool Window::pressReturn() {
    if (auto field = TextField::firstResponder()) {
        field->pressReturn();
        return true;
    }
    if (auto box = TextView::firstResponder()) {
        box->pressReturn();
        return true;
    }
    return false;
}

std::shared_ptr<View> Window::keyboardOwner() {
    if (auto field = TextField::firstResponder()) return field;
    return TextView::firstResponder();
}

namespace {
// Whether the keyboard is up, and for whom it was last shown.
bool gKeyboardShown = false;
// Held weakly, so a destroyed owner simply stops matching.
std::weak_ptr<View> gKeyboardFor;
}  // namespace

// The same owner taking the keyboard again posts nothing. Moving straight to another owner resets
// the keys and posts "did show" again without a hide in between.
void Window::keyboardOwnerChanged() {
    auto owner = keyboardOwner();
    auto& centre = foundation::NotificationCenter::defaultCenter();
    if (owner) {
        if (gKeyboardShown && gKeyboardFor.lock() == owner) return;
        Keyboard::reset();
        gKeyboardShown = true;
        gKeyboardFor = owner;
        centre.post(keyboardDidShowNotification,
                    foundation::Value::dictionary({{kKeyboardHeightKey, foundation::Value(kKeyboardHeight)}}));
    } else if (gKeyboardShown) {
        Keyboard::reset();
        gKeyboardShown = false;
        gKeyboardFor.reset();
        centre.post(keyboardWillHideNotification,
                    foundation::Value::dictionary({{kKeyboardHeightKey, foundation::Value(kKeyboardHeight)}}));
    }
}

bool Window::isKeyboardShown() { return gKeyboardShown; }

bool Window::endEditing() {
    if (auto field = TextField::firstResponder()) return field->resignFirstResponder();
    if (auto box = TextView::firstResponder()) return box->resignFirstResponder();
    return false;
}

}  // namespace ui

namespace ui {

// Returns an empty string until a renderer is installed.
std::string Window::snapshotPNG(double scale) const {
    const auto& renderer = snapshotRenderer();
    return renderer ? renderer(*this, scale) : std::string();
}

void Window::setSnapshotRenderer(SnapshotRenderer renderer) { snapshotRenderer() = std::move(renderer); }

}  // namespace ui
