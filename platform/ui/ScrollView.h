#pragma once

// A scroll view: content size and offset, paging, insets, and the reports of
// scrolling (every offset change, animated ones included), dragging and
// deceleration. While the rider drags or the view decelerates, the main run
// loop runs in tracking mode, so default-mode timers wait.

#include <memory>
#include <optional>

#include "foundation/Timer.h"
#include "ui/View.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p, bool animated = false);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(EdgeInsets i);
    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool on) { paging_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // The rider's finger: begin (at: where it went down, in the view's own
    // coordinates, when known), move by a distance (finger motion, so moving
    // right by 100 shows content further left), end. A drag that starts
    // sideways on a view that cannot scroll sideways is first offered to the
    // view as a swipe of its own (beginSwipe); else it goes on as a drag of
    // the nearest enclosing scroll view that can (an article inside a pager).
    void beginDragging(std::optional<Point> at = std::nullopt);
    void dragBy(Point fingerDelta);
    void endDragging();

    // The offsets the content may rest at.
    Point minimumOffset() const;
    Point maximumOffset() const;

protected:
    // A change of the offset, reported to the delegate.
    virtual void didScroll();
    void applyOffset(Point p);
    // The content above what is shown grew (dy > 0) or shrank: the offset,
    // and a scrolling animation under way with it, move by dy, so what is
    // shown stays where it is.
    void shiftContentOffset(double dy);
    // The content grew shorter: an offset past its end, or the target of a
    // scrolling animation under way, comes back to the end; a finger still
    // on the content keeps it where it is until it lifts.
    void keepOffsetWithinEnd();
    // A drag that starts sideways where the view does not scroll sideways:
    // start is where the finger went down, finger its first move. A view
    // that takes it as a gesture of its own (a table row's swipe) returns
    // true; its content then stays where it is, and the finger's travel
    // since it went down comes to swipeMoved on every move of this drag.
    virtual bool beginSwipe(Point /*start*/, Point /*finger*/) { return false; }
    virtual void swipeMoved(Point /*travel*/) {}

private:
    void animateTo(Point target, bool deceleration);
    void stopAnimation();
    void step();
    void settleAfterDrag();
    void setTracking(bool on);
    bool scrollsSideways() const;

    Size contentSize_;
    EdgeInsets inset_;
    bool paging_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    bool showsH_ = true, showsV_ = true, scrollsToTop_ = true;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    bool tracking_ = false, dragging_ = false, decelerating_ = false;
    // Whether this drag's direction was judged yet, and the view it went on in.
    bool dragJudged_ = false;
    std::weak_ptr<ScrollView> handedTo_;
    std::optional<Point> dragStart_;
    bool swiping_ = false;
    Point swipeTravel_;

    std::shared_ptr<foundation::Timer> animation_;
    Point animFrom_, animTo_;
    foundation::TimePoint animStart_;
    bool animIsDeceleration_ = false;
};

}  // namespace ui
