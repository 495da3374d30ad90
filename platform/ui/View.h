#pragma once

// The retained view tree: everything a page sets on a view (frame, tag,
// colours, hidden, alpha, interaction, autoresizing, corner radius, shadow)
// is held here, so that tests read it and the display draws it. A parent
// owns its children; a child knows its parent weakly. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace ui {

class GestureRecognizer;
class Window;

enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    template <class T = View, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    // ---- Geometry
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return {bounds_.origin, frame_.size}; }
    void setBoundsOrigin(Point origin);
    Point center() const { return frame().center(); }
    void setCenter(Point center);
    const Transform& transform() const { return transform_; }
    void setTransform(const Transform& t);
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // A rect or point of this view in the coordinates of its window (or of the
    // topmost ancestor when it is in no window).
    Rect convertRectToWindow(Rect r) const;
    Point convertPointToWindow(Point p) const;
    Point convertPointFromWindow(Point p) const;

    // ---- Tree
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view if it has the tag, else the first match depth-first in subview order.
    std::shared_ptr<View> viewWithTag(int tag);
    template <class T>
    std::shared_ptr<T> viewWithTag(int tag) {
        return std::dynamic_pointer_cast<T>(viewWithTag(tag));
    }
    std::shared_ptr<View> superview() const;
    View* superviewPointer() const { return parent_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    void removeAllSubviews();
    bool isDescendantOf(const View* other) const;
    // The window this view is in, or nullptr.
    Window* window() const;

    // ---- Appearance
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color c) { backgroundColor_ = c; changed(); }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool on) { clipsToBounds_ = on; changed(); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; changed(); }

    struct Layer {
        double cornerRadius = 0;
        bool masksToBounds = false;
        Color borderColor;
        double borderWidth = 0;
        Color shadowColor = Color::black();
        Size shadowOffset{0, -3};
        double shadowOpacity = 0;
        double shadowRadius = 3;
    };
    const Layer& layer() const { return layer_; }
    Layer& mutableLayer() {
        changed();
        return layer_;
    }

    // ---- Values as the display shows them now, between animation ends.
    double presentationAlpha() const;
    Rect presentationFrame() const;
    Transform presentationTransform() const;
    Point presentationBoundsOrigin() const;
    bool isAnimating() const;

    // ---- Interaction
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
    // Whether p (in this view's coordinates) lies within it.
    virtual bool pointInside(Point p) const;
    // The deepest visible, interactive view under p (this view's coordinates), or nullptr.
    virtual std::shared_ptr<View> hitTest(Point p);
    // A tap ended on this view and nothing under it took it (no control, no recogniser).
    // Returns whether the view took it; the default passes it on to the superview.
    virtual bool tapEnded(Point locationInSelf);
    // The mouse wheel turned over this view by so many notches (positive y:
    // away from the rider). Returns whether the view took it; the window then
    // looks no further (see Window::wheel).
    virtual bool wheelTurned(Point /*locationInSelf*/, Point /*notches*/) { return false; }

    // Lays out subviews; called after the size changed.
    virtual void layoutSubviews() {}
    // The size that fits the view's content (labels, buttons); the frame size otherwise.
    virtual Size sizeThatFits(Size available) const;
    void sizeToFit();

    // A number that grows with every change of any view, for the display.
    static std::uint64_t changeCount();

protected:
    // Marks the tree as changed (the display redraws).
    static void changed();
    virtual void didMoveToWindow() {}
    virtual void frameSizeChanged(Size oldSize);

private:
    friend class Animation;
    void resizeSubviews(Size oldSize);
    void notifyMovedToWindow();

    Rect frame_;
    Rect bounds_;  // only the origin is used: the scroll offset
    Transform transform_;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    int tag_ = 0;
    // The parent owns its children; a child's pointer to it is cleared when
    // it leaves or the parent goes. (A plain pointer, so that views can add
    // subviews while they are being made.)
    View* parent_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    Color backgroundColor_ = Color::clear();
    bool hidden_ = false;
    double alpha_ = 1;
    bool userInteractionEnabled_ = true;
    bool clipsToBounds_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Layer layer_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;

    // Animations in flight for the presentation values.
    struct Tween {
        enum class Property { Alpha, Frame, Transform, BoundsOrigin } property;
        Rect fromRect, toRect;
        Transform fromTransform, toTransform;
        double fromAlpha = 0, toAlpha = 0;
        foundation::TimePoint start;
        foundation::Duration duration;
    };
    std::vector<Tween> tweens_;
    void addTween(Tween t);
    double progress(const Tween& t) const;
};

// Timed animations of alpha, frame, transform and bounds origin on the
// application clock, as the phone's view animations: the new values hold at
// once for layout and tests, the display eases towards them, and the
// completion runs on the main run loop when the animation ends.
class Animation {
public:
    static void animate(double duration, std::function<void()> changes,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, std::function<void()> changes,
                        std::function<void(bool finished)> completion = {});
    // Whether changes made now are recorded as animated.
    static bool inAnimationBlock();
};

// Casts a view to a subclass; nullptr when it is not one.
template <class T>
std::shared_ptr<T> viewAs(const std::shared_ptr<View>& v) {
    return std::dynamic_pointer_cast<T>(v);
}

}  // namespace ui
