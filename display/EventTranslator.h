#pragma once

// Turns the pointer and keyboard of a desktop into the rider's touches and
// typing on a ui::Window: a press and release that stay within a few points
// is a tap where the press was; one that moves further is a drag (begun where
// the press was, so the scroll view under the finger follows it from there);
// the wheel goes to the window (a map zooms, elsewhere it scrolls); text (an input method's whole phrase too) goes
// to the text field or text view that has the keyboard, and so do Backspace
// and Return.
// Points are in window coordinates. Main thread only.

#include <memory>
#include <string>

#include "ui/Geometry.h"
#include "ui/Window.h"

namespace display {

class EventTranslator {
public:
    // How far (in points) a press may move and still be a tap.
    static constexpr double kTapSlop = 8;

    explicit EventTranslator(std::shared_ptr<ui::Window> window);

    void press(ui::Point p);
    void move(ui::Point p);
    void release(ui::Point p);
    // Drops a press without a tap (the pointer left the window, focus went).
    void cancel();

    // The wheel turned at p by so many notches (positive y: away from the
    // rider, positive x: to the right), as ui::Window::wheel takes them.
    void wheel(ui::Point p, ui::Point notches);

    // Returns whether a text field or text view took the text.
    bool text(const std::string& utf8);
    enum class Key { Backspace, Return };
    bool key(Key key);

    // A file dropped on the window: a picture for the QR scanner on screen,
    // which reads it as its camera would. False when no scanner is open.
    bool dropFile(const std::string& path);

    bool isPressed() const { return pressed_; }
    bool isDragging() const { return dragging_; }

private:
    std::shared_ptr<ui::Window> window_;
    bool pressed_ = false;
    bool dragging_ = false;
    ui::Point start_;
};

}  // namespace display
