#pragma once

// The app's one window, and the way the rider's touches and typing come in:
// a tap goes to the control under it, else to a tap recogniser on the view
// under it or one of its parents, else to that view (table rows take it); a
// drag scrolls the scroll view under it (or swipes a table row) or moves a
// pan recogniser (a drag that starts at a screen edge goes to an edge pan
// only when it moves mostly sideways, away from that edge); the mouse wheel
// goes to the view under it that takes it (a map zooms), else scrolls. A
// table row's "删除" goes at the next touch elsewhere.

#include <functional>
#include <memory>
#include <string>

#include "ui/View.h"

namespace ui {

class ViewController;
class ScrollView;
class PanGestureRecognizer;

class Window : public View {
public:
    explicit Window(Rect frame);
    ~Window() override;

    static Window* keyWindow();

    void setRootViewController(const std::shared_ptr<ViewController>& vc);
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void makeKeyAndVisible();
    bool isVisible() const { return visible_; }

    // ---- The rider's input (points in window coordinates)
    // Returns whether anything took the tap.
    bool tap(Point p);
    // Taps the middle of a view's visible rectangle; false when something else covers it.
    bool tapView(const View& v);
    void beginDrag(Point p);
    void moveDrag(Point p);
    void endDrag();
    // The whole drag at once, in a few moves.
    void drag(Point from, Point to, int steps = 4);
    // The mouse wheel turned over p by so many notches (positive y: away from
    // the rider; positive x: to the right). The view under p, or the nearest
    // of its parents that takes it, has it (a map zooms); otherwise it is a
    // short drag of kWheelNotchPoints a notch (content moves down when turned
    // away), which scrolls the scroll view under it.
    static constexpr double kWheelNotchPoints = 40;
    void wheel(Point p, Point notches);
    // Typing, Backspace and Return go to the text field or text view that
    // has the keyboard; false when none has it.
    bool typeText(const std::string& text);
    bool deleteBackward();
    bool pressReturn();
    // The text field or text view that has the keyboard now, or nullptr.
    static std::shared_ptr<View> keyboardOwner();

    // ---- The keyboard's reports, posted on the default notification centre
    // "keyboard did show" when a text field or text view takes the keyboard
    // (userInfo: kKeyboardHeightKey, the keyboard's height in points), and
    // "keyboard will hide" when it gives it up and no other takes it.
    static constexpr const char* keyboardDidShowNotification = "KeyboardDidShow";
    static constexpr const char* keyboardWillHideNotification = "KeyboardWillHide";
    static constexpr const char* kKeyboardHeightKey = "KeyboardHeight";
    static constexpr double kKeyboardHeight = 216;  // portrait
    // Text fields and text views call this right after they took the keyboard
    // (after their did-begin-editing) or gave it up (after their did-end-editing).
    static void keyboardOwnerChanged();
    static bool isKeyboardShown();
    // Ends editing: the field or box that has the keyboard resigns it (its
    // did-end-editing runs, then "keyboard will hide"). False when none had it.
    bool endEditing();

    // A PNG picture of the window as it shows now, at the given scale, drawn
    // by the display layer once it has installed its renderer ("" before).
    std::string snapshotPNG(double scale) const;
    using SnapshotRenderer = std::function<std::string(const Window&, double scale)>;
    static void setSnapshotRenderer(SnapshotRenderer renderer);

private:
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
    std::weak_ptr<ScrollView> dragScroll_;
    std::weak_ptr<PanGestureRecognizer> dragPan_;
    // A drag that began at a screen edge whose pan it may be: decided once
    // the finger has moved far enough to tell the direction.
    std::weak_ptr<PanGestureRecognizer> edgeCandidate_;
    std::weak_ptr<View> dragHit_;
    Point dragStart_, dragLast_;
    void beginOrdinaryDrag(const std::shared_ptr<View>& hit);
};

}  // namespace ui
