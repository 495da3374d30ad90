/*
 * Moves the bounds origin as the content offset, either directly, under the finger, or through a
 * timed ease-out animation, and reports each change through didScroll. A drag runs beginDragging,
 * then dragBy for each move, then endDragging. The first move that is not zero decides whether a
 * mostly sideways drag becomes the view's own swipe, goes to an enclosing scroll view that scrolls
 * sideways, or scrolls this view. endDragging snaps the offset to a page and within the edges and
 * decelerates there through animateTo, whose repeating timer calls step until 0.3 seconds have
 * passed. From the start of a drag until the drag or its deceleration ends, tracking_ keeps the
 * main run loop in tracking mode.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"

namespace ui {

namespace {
constexpr double kAnimationSeconds = 0.3;
constexpr double kStepSeconds = 1.0 / 30;
}  // namespace

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

// A view destroyed mid-drag would otherwise leave the run loop in tracking mode and hold
// default-mode timers back.
ScrollView::~ScrollView() {
    if (animation_) animation_->invalidate();
    if (tracking_) foundation::RunLoop::main()->setMode(foundation::RunLoopMode::Default);
}

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    changed();
}

void ScrollView::setContentInset(EdgeInsets i) {
    inset_ = i;
    changed();
}

Point ScrollView::minimumOffset() const { return {-inset_.left, -inset_.top}; }

// The maximum never falls below the minimum, so content shorter than the frame rests at the
// minimum. Example: content height 1000, bottom inset 0 and frame height 568 give a maximum y of
// 432.
Point ScrollView::maximumOffset() const {
    const Point lo = minimumOffset();
    return {std::max(lo.x, contentSize_.width + inset_.right - frame().width()),
            std::max(lo.y, contentSize_.height + inset_.bottom - frame().height())};
}

void ScrollView::didScroll() {
    if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::applyOffset(Point p) {
    // Setting the offset it already has reports nothing.
    if (p == contentOffset()) return;
    setBoundsOrigin(p);
    // Keeps this alive through didScroll, whose delegate may release the last owner.
    auto self = shared_from_this();  // a delegate may drop the view
    didScroll();
}

void ScrollView::shiftContentOffset(double dy) {
    // Both ends of a running animation move by dy too, so it keeps heading for the same content.
    animFrom_.y += dy;
    animTo_.y += dy;
    applyOffset({contentOffset().x, contentOffset().y + dy});
}

void ScrollView::keepOffsetWithinEnd() {
    // While the finger is down the offset stays where it is; the drag's end clamps it.
    if (dragging_) return;
    const double end = maximumOffset().y;
    if (animation_) {
        // A running animation only has its target lowered, and its last step lands there.
        animTo_.y = std::min(animTo_.y, end);
        return;
    }
    if (contentOffset().y > end) applyOffset({contentOffset().x, end});
}

void ScrollView::setContentOffset(Point p, bool animated) {
    stopAnimation();
    if (!animated) {
        applyOffset(p);
        return;
    }
    animateTo(p, false);
}

void ScrollView::animateTo(Point target, bool deceleration) {
    stopAnimation();
    animFrom_ = contentOffset();
    animTo_ = target;
    animStart_ = foundation::AppClock::now();
    animIsDeceleration_ = deceleration;
    if (deceleration) decelerating_ = true;
    // A deceleration or an animation to the offset it already has still finishes through step on a
    // later run-loop turn, so its end report comes after the caller returns.
    if (animFrom_ == animTo_) {
        // Nothing to move; still report the end as the phone does.
        auto self = shared_from_this();
        foundation::RunLoop::main()->perform([weak = std::weak_ptr<View>(self)] {
            if (auto v = std::dynamic_pointer_cast<ScrollView>(weak.lock())) v->step();
        });
        return;
    }
    std::weak_ptr<View> weak = shared_from_this();
    // The timer captures only a weak pointer, so it does not keep the view alive; it repeats every
    // thirtieth of a second.
    animation_ = foundation::Timer::make(kStepSeconds, true, [weak](foundation::Timer&) {
        if (auto v = std::dynamic_pointer_cast<ScrollView>(weak.lock())) v->step();
    });
    // Scrolling animations run in every mode, also while tracking.
    foundation::RunLoop::main()->addTimer(animation_, true);
}

void ScrollView::stopAnimation() {
    if (animation_) {
        animation_->invalidate();
        animation_.reset();
    }
}

void ScrollView::step() {
    auto self = shared_from_this();
    const double elapsed = foundation::toSeconds(foundation::AppClock::now() - animStart_);
    // The last step lands on the end (steps fall at whole thirtieths of a second).
    if (elapsed + kStepSeconds / 2 >= kAnimationSeconds || animFrom_ == animTo_) {
        stopAnimation();
        applyOffset(animTo_);
        // Tracking ends only here, since endDragging leaves it on while a deceleration runs.
        if (animIsDeceleration_) {
            decelerating_ = false;
            setTracking(false);
            if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
        } else if (auto d = delegate_.lock()) {
            d->scrollViewDidEndScrollingAnimation(*this);
        }
        return;
    }
    const double t = elapsed / kAnimationSeconds;
    // Example: at t = 0.5, e is 0.75, so three quarters of the distance is covered in half the
    // time.
    const double e = 1 - (1 - t) * (1 - t);  // ease out
    applyOffset({animFrom_.x + (animTo_.x - animFrom_.x) * e, animFrom_.y + (animTo_.y - animFrom_.y) * e});
}

void ScrollView::setTracking(bool on) {
    tracking_ = on;
    foundation::RunLoop::main()->setMode(on ? foundation::RunLoopMode::Tracking : foundation::RunLoopMode::Default);
}

void ScrollView::beginDragging(std::optional<Point> at) {
    // With scrolling disabled no drag state is set, so the later dragBy and endDragging calls
    // return early.
    if (!scrollEnabled_) return;
    stopAnimation();
    decelerating_ = false;
    setTracking(true);
    dragging_ = true;
    dragJudged_ = false;
    handedTo_.reset();
    dragStart_ = at;
    swiping_ = false;
    if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

bool ScrollView::scrollsSideways() const { return contentSize_.width + inset_.left + inset_.right > frame().width(); }

void ScrollView::dragBy(Point finger) {
    // Once a drag is handed over, every later move goes to the outer view.
    if (auto outer = handedTo_.lock()) {
        outer->dragBy(finger);
        return;
    }
    if (!dragging_) return;
    if (swiping_) {
        swipeTravel_ = {swipeTravel_.x + finger.x, swipeTravel_.y + finger.y};
        auto self = shared_from_this();
        swipeMoved(swipeTravel_);
        return;
    }
    // The direction is judged once, on the first move that is not zero; later moves skip straight
    // to scrolling.
    if (!dragJudged_ && (finger.x != 0 || finger.y != 0)) {
        dragJudged_ = true;
        if (std::fabs(finger.x) > std::fabs(finger.y) && !scrollsSideways()) {
            auto self = shared_from_this();
            if (dragStart_ && beginSwipe(*dragStart_, finger)) {
                swiping_ = true;
                swipeTravel_ = finger;
                swipeMoved(swipeTravel_);
                return;
            }
            for (auto v = superview(); v; v = v->superview()) {
                auto outer = std::dynamic_pointer_cast<ScrollView>(v);
                if (!outer || !outer->isScrollEnabled() || !outer->scrollsSideways()) continue;
                dragging_ = false;
                // Clearing the flag without setTracking leaves the run loop in tracking mode,
                // which the outer view's beginDragging keeps.
                tracking_ = false;  // the outer view keeps the run loop tracking
                if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, false);
                handedTo_ = outer;
                outer->beginDragging();
                outer->dragBy(finger);
                return;
            }
        }
    }
    // The offset moves against the finger. Example: a finger moving right by 100 lowers the
    // offset's x by 100, which shows content further to the left.
    Point p{contentOffset().x - finger.x, contentOffset().y - finger.y};
    // Content no wider than the view does not move sideways under the finger.
    if (!scrollsSideways()) p.x = contentOffset().x;
    if (!bounces_) {
        // Without bouncing the content stops at its edges.
        const Point lo = minimumOffset(), hi = maximumOffset();
        p.x = std::clamp(p.x, lo.x, hi.x);
        p.y = std::clamp(p.y, lo.y, hi.y);
    }
    applyOffset(p);
}

void ScrollView::endDragging() {
    if (auto outer = handedTo_.lock()) {
        handedTo_.reset();
        outer->endDragging();
        return;
    }
    if (!dragging_) return;
    dragging_ = false;
    if (swiping_) {
        // The swipe kept the content where it was.
        swiping_ = false;
        auto self = shared_from_this();
        if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, false);
        setTracking(false);
        return;
    }
    Point target = contentOffset();
    const Point lo = minimumOffset(), hi = maximumOffset();
    // Paging rounds the offset to a whole number of frames. Example: frame width 320 and offset x
    // 500 give round(1.5625) = 2, so 640, which is then clamped to the edges.
    if (paging_ && frame().width() > 0 && frame().height() > 0) {
        target.x = std::round(target.x / frame().width()) * frame().width();
        target.y = std::round(target.y / frame().height()) * frame().height();
    }
    target.x = std::clamp(target.x, lo.x, hi.x);
    target.y = std::clamp(target.y, lo.y, hi.y);
    // When the offset is already at its target there is nothing to animate, and tracking ends at
    // once.
    const bool decelerate = target != contentOffset();
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, decelerate);
    if (decelerate) {
        animateTo(target, true);
    } else {
        setTracking(false);
    }
}

}  // namespace ui
