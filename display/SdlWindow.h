#pragma once

// The app on a desktop: an SDL window of the phone's screen, drawn at the
// phone's scale (or smaller, keeping the shape, when the display is too
// small), which turns clicks, drags, the wheel and typing into the rider's
// touches and typing, and its minimising, restoring and keyboard focus into
// the app's life-cycle events (see EventTranslator), and between events runs
// the app's main run loop on the real clock. While the main thread waits for
// a synchronous request the window goes on drawing, and the rider's input
// waits in its queue until the request has returned. Escape or the window's
// close button ends it.

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/Window.h"

namespace display {

class SdlWindow {
public:
    // Runs until the rider closes the window; calls onQuit then and returns 0.
    // Returns non-zero at once, with a message on standard error, when no
    // display can be opened (no DISPLAY or WAYLAND_DISPLAY, or this build has
    // no SDL): the program then carries on headless. Main thread only.
    static int run(std::shared_ptr<ui::Window> window, std::function<void()> onQuit);
    // Closes the open window as its close button does: run() then returns.
    // Nothing happens without a window. Main thread only.
    static void close();
    // The phone vibrates: the picture in the open window shakes for a moment.
    // Nothing happens without a window. Main thread only.
    static void shake();
    // Frames put to a window so far (for tests).
    static std::uint64_t framesDrawn();
};

}  // namespace display
