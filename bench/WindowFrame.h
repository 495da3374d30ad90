#pragma once

// A frame of a window as the display draws it, at the phone's scale of 2,
// into one surface kept from frame to frame, as the SDL window does.

#include <cairo.h>

#include "display/Renderer.h"
#include "ui/Window.h"

namespace bench {

class WindowFrame {
public:
    explicit WindowFrame(const ui::Window& window, double scale = 2) : window_(window) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(window.frame().width() * scale),
                                              int(window.frame().height() * scale));
        cr_ = cairo_create(surface_);
        cairo_scale(cr_, scale, scale);
    }
    ~WindowFrame() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    void draw() {
        cairo_save(cr_);
        display::Renderer::render(cr_, window_);
        cairo_restore(cr_);
        cairo_surface_flush(surface_);
    }
    cairo_surface_t* surface() const { return surface_; }
    cairo_t* context() const { return cr_; }

private:
    const ui::Window& window_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace bench
