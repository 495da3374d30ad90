#include "display/EventTranslator.h"

#include <glib.h>

#include <cmath>

#ifdef KELAN_DISPLAY_SDL
#include <SDL.h>
#endif

#include "services/QRScannerViewController.h"
#include "ui/Application.h"

namespace display {

namespace {

bool usable(ui::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

EventTranslator::EventTranslator(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}

void EventTranslator::press(ui::Point p) {
    if (!window_ || !usable(p)) return;
    cancel();
    pressed_ = true;
    start_ = p;
}

void EventTranslator::move(ui::Point p) {
    if (!window_ || !pressed_ || !usable(p)) return;
    if (!dragging_) {
        if (std::hypot(p.x - start_.x, p.y - start_.y) <= kTapSlop) return;
        dragging_ = true;
        window_->beginDrag(start_);
    }
    window_->moveDrag(p);
}

void EventTranslator::release(ui::Point p) {
    if (!window_ || !pressed_) return;
    if (usable(p)) move(p);
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        window_->endDrag();
        return;
    }
    // Keep the window alive through whatever the tap sets off.
    auto window = window_;
    window->tap(start_);
}

void EventTranslator::cancel() {
    if (dragging_ && window_) window_->endDrag();
    pressed_ = false;
    dragging_ = false;
}

void EventTranslator::wheel(ui::Point p, ui::Point notches) {
    if (!window_ || pressed_ || !usable(p) || !usable(notches) || (notches.x == 0 && notches.y == 0)) return;
    auto window = window_;
    window->wheel(p, notches);
}

bool EventTranslator::text(const std::string& utf8) {
    if (!window_ || utf8.empty()) return false;
    if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return window_->typeText(utf8);
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    const std::string fixed(valid);
    g_free(valid);
    return window_->typeText(fixed);
}

bool EventTranslator::dropFile(const std::string& path) {
    auto scanner = services::QRScannerViewController::active();
    if (!scanner) return false;
    scanner->takePictureFile(path);  // no code: the scanner stays open with its hint
    return true;
}

bool EventTranslator::key(Key key) {
    if (!window_) return false;
    return key == Key::Backspace ? window_->deleteBackward() : window_->pressReturn();
}

#ifdef KELAN_DISPLAY_SDL

bool EventTranslator::windowEvent(const SDL_WindowEvent& event) {
    auto& app = ui::Application::shared();
    switch (event.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            // A press whose release never comes while the window is away.
            cancel();
            onScreen_ = false;
            app.enterBackground();
            return false;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            if (!onScreen_) {
                onScreen_ = true;
                app.leaveBackground();
                // SDL tells of the keyboard only when it changes: a window
                // that kept it through its trip off screen gets no word of it.
                if (focused_) app.becomeActive();
            }
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A press whose release went to another window never ends here.
            cancel();
            focused_ = false;
            app.resignActive();
            return false;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            // Off screen the app waits for the window to come back.
            if (onScreen_) app.becomeActive();
            return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            return true;
        default:  // the pointer entering or leaving: nothing to draw
            return false;
    }
}

#endif

}  // namespace display
