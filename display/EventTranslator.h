#pragma once

// Turns the pointer and keyboard of a desktop into the rider's touches and
// typing on a ui::Window: a press and release that stay within a few points
// is a tap where the press was; one that moves further is a drag (begun where
// the press was, so the scroll view under the finger follows it from there);
// the wheel goes to the window (a map zooms, elsewhere it scrolls); text (an input method's whole phrase too) goes
// to the text field or text view that has the keyboard, and so do Backspace
// and Return. The window's own events (SDL's, see windowEvent()) are the app's
// life-cycle events: leaving the screen, coming back, the rider turning to
// another window and back.
// Points are in window coordinates. Main thread only.

#include <memory>
#include <string>

#include "ui/Geometry.h"
#include "ui/Window.h"

struct SDL_WindowEvent;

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

    // An event of the program's SDL window (builds without SDL have none).
    // Minimised or hidden, the app enters the background; restored or shown,
    // it comes back to the foreground, and is active again once the window
    // has the keyboard; the keyboard lost while the window stays on screen
    // makes it inactive (another window has the rider's attention), regained
    // active again. Whatever order the desktop sends these in, and however
    // often, the app makes each trip once. A press in progress is dropped.
    // Returns whether the picture must be drawn again.
    bool windowEvent(const SDL_WindowEvent& event);
    // Whether the window is on screen (not minimised or hidden), as its
    // events told.
    bool isOnScreen() const { return onScreen_; }

    bool isPressed() const { return pressed_; }
    bool isDragging() const { return dragging_; }

private:
    std::shared_ptr<ui::Window> window_;
    bool pressed_ = false;
    bool dragging_ = false;
    ui::Point start_;
    // As SDL sees the window: it opens on screen, and has the keyboard only
    // once SDL says so.
    bool onScreen_ = true;
    bool focused_ = false;
};

}  // namespace display
