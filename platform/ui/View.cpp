/*
 * Keeps the state of the view tree and carries out its geometry changes, subview ordering,
 * coordinate conversion, hit testing and timed animations. Setters that really change something
 * call changed(), which bumps a global counter only when the view's topmost ancestor is a Window.
 * Inside an Animation::animate block, setFrame, setBoundsOrigin, setTransform and setAlpha store
 * the new value at once and also record a Tween from the currently shown value. The presentation
 * getters ease along these tweens by the application clock. A frame size change resizes subviews
 * by their autoresizing masks and then calls layoutSubviews.
 */
#include "ui/View.h"

#include <algorithm>
#include <atomic>

#include "foundation/Dispatch.h"
#include "ui/GestureRecognizer.h"
#include "ui/Window.h"

namespace ui {

namespace {

// Read through changeCount(); comparing two readings tells whether any view in a window changed in
// between.
std::atomic<std::uint64_t> gChanges{0};

// One open animate block, in seconds; animate clamps both values to zero or more.
struct AnimationContext {
    double duration;
    double delay;
};
// Stack of open animate blocks; nested blocks push on top, and addTween always uses the innermost
// one.
std::vector<AnimationContext> gContexts;

// Interpolates each component on its own: t 0 gives a, t 1 gives b, and x going from 0 to 100 at t
// 0.25 gives 25.
Rect lerp(const Rect& a, const Rect& b, double t) {
    auto m = [t](double x, double y) { return x + (y - x) * t; };
    return {m(a.x(), b.x()), m(a.y(), b.y()), m(a.width(), b.width()), m(a.height(), b.height())};
}

Transform lerp(const Transform& a, const Transform& b, double t) {
    auto m = [t](double x, double y) { return x + (y - x) * t; };
    return {m(a.a, b.a), m(a.b, b.b), m(a.c, b.c), m(a.d, b.d), m(a.tx, b.tx), m(a.ty, b.ty)};
}

}  // namespace

View::View(Rect frame) : frame_(frame) {}

// A child that others still hold outlives its parent; clearing parent_ keeps it from reaching a
// destroyed view.
View::~View() {
    for (auto& v : subviews_) v->parent_ = nullptr;
}

// parent_ is a plain pointer; locking weak_from_this turns it into an owning pointer, and gives
// nullptr when the parent is not held by a shared_ptr.
std::shared_ptr<View> View::superview() const { return parent_ ? parent_->weak_from_this().lock() : nullptr; }

std::uint64_t View::changeCount() { return gChanges.load(); }

void View::changedSomewhere() { ++gChanges; }

// Only trees rooted in a Window count, so views built or changed off screen do not ask for a
// redraw.
void View::changed() const {
    const View* top = this;
    while (top->parent_) top = top->parent_;
    if (dynamic_cast<const Window*>(top)) ++gChanges;
}

Rect View::frame() const { return frame_; }

void View::setFrame(Rect frame) {
    // An equal frame adds no tween, counts no change and runs no layout.
    if (frame == frame_) return;
    const Rect old = frame_;
    if (Animation::inAnimationBlock()) {
        Tween t{};
        t.property = Tween::Property::Frame;
        // Starting from the shown frame lets an interrupted animation carry on from where the
        // display is, rather than jump.
        t.fromRect = presentationFrame();
        t.toRect = frame;
        addTween(t);
    }
    // The model frame takes the new value at once, even when animated, so layout and tests see the
    // end state.
    frame_ = frame;
    changed();
    // Only a change of size resizes and lays out subviews; moving the origin alone does not.
    if (old.size != frame.size) frameSizeChanged(old.size);
}

// Autoresizing runs first so that layoutSubviews sees the subviews already resized.
void View::frameSizeChanged(Size oldSize) {
    if (autoresizesSubviews_) resizeSubviews(oldSize);
    layoutSubviews();
}

// Keeps each subview's fixed margins and sizes and spreads the size change
// over its flexible ones, as autoresizing masks say.
void View::resizeSubviews(Size oldSize) {
    // Example: a parent going from width 100 to 160 gives dw 60; a subview with a flexible left
    // margin and flexible width gets 30 added to x and 30 to its width.
    const double dw = frame_.width() - oldSize.width;
    const double dh = frame_.height() - oldSize.height;
    for (auto& v : subviews_) {
        const unsigned m = v->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = v->frame_;
        auto spread = [](double delta, bool lead, bool size, bool trail, double& origin, double& length) {
            const int parts = int(lead) + int(size) + int(trail);
            // With no flexible part on an axis, the subview keeps its origin and length on it; a
            // flexible trailing margin takes its share by leaving origin and length alone.
            if (parts == 0) return;
            const double share = delta / parts;
            if (lead) origin += share;
            if (size) length += share;
        };
        double w = f.width(), h = f.height(), x = f.x(), y = f.y();
        spread(dw, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin, x, w);
        spread(dh, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin, y, h);
        // Sizes are floored at zero when the parent shrinks; setFrame cascades into the subview's
        // own subviews and animates if inside a block.
        v->setFrame({x, y, std::max(0.0, w), std::max(0.0, h)});
    }
}

void View::setBoundsOrigin(Point origin) {
    if (origin == bounds_.origin) return;
    if (Animation::inAnimationBlock()) {
        Tween t{};
        t.property = Tween::Property::BoundsOrigin;
        const Point from = presentationBoundsOrigin();
        // The bounds origin tween keeps its points in the origins of zero-sized rects so that the
        // Rect lerp can be reused.
        t.fromRect = Rect(from, {});
        t.toRect = Rect(origin, {});
        addTween(t);
    }
    bounds_.origin = origin;
    changed();
}

void View::setCenter(Point c) {
    Rect f = frame_;
    // Keeps the size and moves the origin so the centre lands on c: width 100 centred at x 50
    // gives origin x 0.
    f.origin = {c.x - f.width() / 2, c.y - f.height() / 2};
    setFrame(f);
}

void View::setTransform(const Transform& t) {
    if (t == transform_) return;
    if (Animation::inAnimationBlock()) {
        Tween tw{};
        tw.property = Tween::Property::Transform;
        tw.fromTransform = presentationTransform();
        tw.toTransform = t;
        addTween(tw);
    }
    transform_ = t;
    changed();
}

void View::setHidden(bool hidden) {
    // Hidden has no tween, so showing or hiding never animates.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    changed();
}

void View::setAlpha(double alpha) {
    // Clamping comes before the comparison, so setting 1.5 when alpha is already 1 does nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    if (Animation::inAnimationBlock()) {
        Tween t{};
        t.property = Tween::Property::Alpha;
        t.fromAlpha = presentationAlpha();
        t.toAlpha = alpha;
        addTween(t);
    }
    alpha_ = alpha;
    changed();
}

Point View::convertPointToWindow(Point p) const {
    const View* v = this;
    while (v) {
        // Each step adds the frame origin minus the scroll offset, giving p in the parent's
        // coordinates: a view at x 10 with scroll 0 turns x 5 into 15.
        p.x += v->frame_.x() - v->bounds_.origin.x;
        p.y += v->frame_.y() - v->bounds_.origin.y;
        const View* parent = v->parent_;
        if (!parent) {
            // The window's own frame is its coordinate space.
            if (dynamic_cast<const Window*>(v)) {
                // The root window's own frame origin is taken off again, so window coordinates
                // start at zero; a root that is not a window keeps its offset.
                p.x -= v->frame_.x();
                p.y -= v->frame_.y();
            }
            break;
        }
        v = parent;
    }
    return p;
}

// Only the origin is converted and the size is kept; transform_ is not applied here or in the
// point conversion.
Rect View::convertRectToWindow(Rect r) const { return {convertPointToWindow(r.origin), r.size}; }

Point View::convertPointFromWindow(Point p) const {
    // The conversion is a pure translation, so subtracting where this view's origin lands undoes
    // it.
    const Point zero = convertPointToWindow({0, 0});
    return {p.x - zero.x, p.y - zero.y};
}

// Depth-first, this view before its subviews, in subview order.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& v : subviews_) {
        if (auto found = v->viewWithTag(tag)) return found;
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    // Adding an ancestor of this view would make a cycle in the tree, so it is ignored, as are
    // null and the view itself.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    auto keep = view;  // removing it from its old parent must not release it
    if (View* old = view->parent_) {
        auto& list = old->subviews_;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
        old->changed();
    }
    // An index beyond the end appends the view on top.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    view->parent_ = this;
    changed();
    // The view and all its descendants hear didMoveToWindow, even when it only moved within the
    // same window.
    view->notifyMovedToWindow();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // When the sibling is not a subview, the view goes to the back; insertSubviewAbove puts it on
    // top instead.
    insertSubview(view, it == subviews_.end() ? 0 : std::size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubview(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    // The last subview is drawn on top and hit-tested first, since hitTest walks the list
    // backwards.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
    changed();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    changed();
}

void View::removeFromSuperview() {
    View* parent = parent_;
    if (!parent) return;
    auto self = shared_from_this();  // alive until the end of this call
    auto& list = parent->subviews_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    parent_ = nullptr;
    parent->changed();  // what changes on screen is the parent's
    // parent_ is already cleared, so window() gives nullptr inside didMoveToWindow overrides.
    notifyMovedToWindow();
}

void View::removeAllSubviews() {
    if (subviews_.empty()) return;
    // All at once: a list of thousands of rows is emptied in one pass.
    const auto removed = std::move(subviews_);
    // The moved-from vector is cleared so that it is certainly empty.
    subviews_.clear();
    // All parents are cleared before any notification, so each view already sees the others
    // detached, and only one changed() is made for the whole batch.
    for (const auto& v : removed) v->parent_ = nullptr;
    changed();
    for (const auto& v : removed) v->notifyMovedToWindow();
}

// Strict: a view is not its own descendant, and a null other never matches.
bool View::isDescendantOf(const View* other) const {
    for (const View* v = parent_; v; v = v->parent_) {
        if (v == other) return true;
    }
    return false;
}

Window* View::window() const {
    const View* top = this;
    while (top->parent_) top = top->parent_;
    // nullptr when the root is not a Window; the const_cast is needed because this method is
    // const.
    return const_cast<Window*>(dynamic_cast<const Window*>(top));
}

// Pre-order: a parent hears before its subviews.
void View::notifyMovedToWindow() {
    didMoveToWindow();
    for (auto& v : subviews_) v->notifyMovedToWindow();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    // The recogniser is given only a weak reference to this view.
    g->attach(weak_from_this());
    gestures_.push_back(g);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    // Removes every entry equal to g; an absent g changes nothing.
    gestures_.erase(std::remove(gestures_.begin(), gestures_.end(), g), gestures_.end());
}

// p is in the view's own coordinates, which start at its bounds origin (the scroll offset).
bool View::pointInside(Point p) const { return bounds().contains(p); }

std::shared_ptr<View> View::hitTest(Point p) {
    // An alpha below 0.01 counts as invisible, and such a view and its whole subtree are never
    // hit.
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_) return nullptr;
    if (!pointInside(p)) return nullptr;
    // A view that clips shows nothing of a subview wholly outside its
    // bounds: a long scrolled list asks only the rows in sight.
    const Rect visible = bounds();
    // Walking from the last subview finds the topmost one under p first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& v = *it;
        if (clipsToBounds_ && !v->frame_.intersects(visible)) continue;
        // Into the subview's coordinates: subtract its frame origin and add its scroll offset, the
        // reverse of one step of convertPointToWindow.
        const Point local{p.x - v->frame_.x() + v->bounds_.origin.x, p.y - v->frame_.y() + v->bounds_.origin.y};
        if (auto hit = v->hitTest(local)) return hit;
    }
    // No subview took the point, so this view is the deepest hit.
    return shared_from_this();
}

bool View::tapEnded(Point locationInSelf) {
    auto parent = superview();
    if (!parent) return false;
    // Converts into the parent's coordinates before passing up; at the root it returns false, as
    // nothing took the tap.
    const Point inParent{locationInSelf.x - bounds_.origin.x + frame_.x(),
                         locationInSelf.y - bounds_.origin.y + frame_.y()};
    return parent->tapEnded(inParent);
}

Size View::sizeThatFits(Size) const { return frame_.size; }

void View::sizeToFit() {
    // A size of a million points on each side stands for unlimited room; the origin is kept.
    const Size s = sizeThatFits({1e6, 1e6});
    setFrame({frame_.origin, s});
}

// ---- Presentation values

void View::addTween(Tween t) {
    // Only setters call this, and only after inAnimationBlock() returned true, so the stack is not
    // empty here.
    const auto& ctx = gContexts.back();
    t.start = foundation::AppClock::now() + foundation::seconds(ctx.delay);
    t.duration = foundation::seconds(ctx.duration);
    // A newer animation of the same property replaces the older one.
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& o) { return o.property == t.property; }),
                  tweens_.end());
    // A duration that converts to zero removes the older tween without adding one, so the shown
    // value snaps to the model value.
    if (t.duration.count() > 0) tweens_.push_back(t);
}

// 0 before the start, including the delay, and 1 after the end; in between it follows x squared
// times (3 minus 2x), so x 0.25 gives 0.15625 and x 0.5 gives 0.5.
double View::progress(const Tween& t) const {
    const auto now = foundation::AppClock::now();
    if (now <= t.start) return 0;
    if (t.duration.count() <= 0 || now >= t.start + t.duration) return 1;
    const double x = double((now - t.start).count()) / double(t.duration.count());
    return x * x * (3 - 2 * x);  // ease in and out
}

double View::presentationAlpha() const {
    // addTween keeps at most one tween per property, so the first match is the only one; finished
    // tweens stay in the list, and progress 1 gives their target.
    for (const auto& t : tweens_) {
        if (t.property == Tween::Property::Alpha) return t.fromAlpha + (t.toAlpha - t.fromAlpha) * progress(t);
    }
    return alpha_;
}

Rect View::presentationFrame() const {
    for (const auto& t : tweens_) {
        if (t.property == Tween::Property::Frame) return lerp(t.fromRect, t.toRect, progress(t));
    }
    return frame_;
}

Transform View::presentationTransform() const {
    for (const auto& t : tweens_) {
        if (t.property == Tween::Property::Transform) return lerp(t.fromTransform, t.toTransform, progress(t));
    }
    return transform_;
}

Point View::presentationBoundsOrigin() const {
    for (const auto& t : tweens_) {
        if (t.property == Tween::Property::BoundsOrigin) return lerp(t.fromRect, t.toRect, progress(t)).origin;
    }
    return bounds_.origin;
}

// True also while a tween is still waiting out its delay.
bool View::isAnimating() const {
    for (const auto& t : tweens_) {
        if (progress(t) < 1) return true;
    }
    return false;
}

// ---- Animation blocks

void Animation::animate(double duration, std::function<void()> changes, std::function<void(bool)> completion) {
    animate(duration, 0, std::move(changes), std::move(completion));
}

void Animation::animate(double duration, double delay, std::function<void()> changes,
                        std::function<void(bool)> completion) {
    // Pushed before the changes run so their setters see it, and popped after so that an outer
    // block is in effect again; negative values count as zero.
    gContexts.push_back({std::max(0.0, duration), std::max(0.0, delay)});
    if (changes) changes();
    gContexts.pop_back();
    if (completion) {
        // The completion is always passed true and runs after delay plus duration, even when no
        // property changed or a later animation replaced these tweens.
        foundation::dispatchMainAfter(std::max(0.0, duration) + std::max(0.0, delay),
                                      [completion = std::move(completion)] { completion(true); });
    }
}

// A zero-length block counts as not animating, so its changes apply with no tweens.
bool Animation::inAnimationBlock() { return !gContexts.empty() && gContexts.back().duration > 0; }

}  // namespace ui
