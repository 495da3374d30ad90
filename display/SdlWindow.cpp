#include "display/SdlWindow.h"

#include <cstdio>

#ifdef KELAN_DISPLAY_SDL

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "display/EventTranslator.h"
#include "display/FramePacer.h"
#include "display/Renderer.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/MainThreadWait.h"
#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/TextField.h"

namespace display {

namespace {

// Room left on the display for the window's title bar and the desktop's panels.
constexpr double kDisplayMargin = 60;
// A vibration: the picture shakes sideways for this long, this far.
constexpr Uint32 kShakeMs = 400;
constexpr double kShakePixels = 8;
Uint32 shakeEnd = 0;
// Frames put to the window so far.
std::atomic<std::uint64_t> frames{0};

// The sideways offset of the picture now (0 when it does not shake).
int shakeOffset() {
    const Uint32 now = SDL_GetTicks();
    if (shakeEnd == 0 || SDL_TICKS_PASSED(now, shakeEnd)) return 0;
    return static_cast<int>(std::lround(kShakePixels * std::sin(double(now % 1000) * 0.12)));
}

bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Where the phone's screen lies in the window: its size in points, and how
// many window units (or output pixels) one point takes, centred.
struct Fit {
    double scale = 1;
    double x = 0, y = 0;
};

Fit fitInto(double width, double height, ui::Size screen) {
    Fit f;
    f.scale = std::max(0.05, std::min(width / screen.width, height / screen.height));
    f.x = (width - screen.width * f.scale) / 2;
    f.y = (height - screen.height * f.scale) / 2;
    return f;
}

class Session {
public:
    Session(std::shared_ptr<ui::Window> window, ui::Size screen)
        : window_(std::move(window)), screen_(screen), input_(window_) {}
    ~Session() {
        if (surface_) cairo_surface_destroy(surface_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (sdl_) SDL_DestroyWindow(sdl_);
    }

    bool open() {
        double scale = ui::Screen::main().scale();
        if (!(scale > 0) || !std::isfinite(scale)) scale = 2;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            scale = std::min({scale, usable.w / screen_.width, (usable.h - kDisplayMargin) / screen_.height});
        }
        scale = std::max(scale, 0.25);
        sdl_ = SDL_CreateWindow("柯岚公交", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                static_cast<int>(std::lround(screen_.width * scale)),
                                static_cast<int>(std::lround(screen_.height * scale)),
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!sdl_) return false;
        // Each frame is drawn whole by cairo and only copied to the window:
        // SDL's software renderer does that with one image put to the display
        // server. A GL renderer would gain nothing and, on a display without
        // a GPU (Mesa's llvmpipe), wakes a pool of rasterizer threads for
        // every frame.
        renderer_ = SDL_CreateRenderer(sdl_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(sdl_, -1, SDL_RENDERER_ACCELERATED);
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(sdl_, &mode) == 0 && mode.refresh_rate > 0) pacer_ = FramePacer(mode.refresh_rate);
        return renderer_ != nullptr;
    }

    // Sleeps until an event, the main loop's next timer, work handed to the
    // main loop (the loop's wake hook pushes an event that ends the wait) or
    // the next motion on screen; draws only when something on screen changed
    // or moved: frames follow one another only while something moves all
    // the time, a spinning wheel is drawn at its steps, a marquee not in its
    // pauses, and a still screen is not drawn at all; a change after an idle
    // time at once, and frames that follow frames never more than once a
    // refresh of the display, however fast the events come.
    void loop() {
        auto main = foundation::RunLoop::main();
        const Uint32 wakeType = SDL_RegisterEvents(1);
        if (wakeType != Uint32(-1)) {
            // Owned by the hook too: another thread may still be inside it as the window closes.
            main->setWakeHook([pending = wakePending_, wakeType] {
                // One wake-up event in the queue at a time is enough.
                if (pending->exchange(true)) return;
                SDL_Event wake{};
                wake.type = wakeType;
                if (SDL_PushEvent(&wake) != 1) *pending = false;
            });
        }
        drawn_ = ui::View::changeCount() - 1;
        bool running = true;
        dirty_ = true;
        // While the main thread waits for a synchronous request the window
        // goes on drawing; the rider's input stays in SDL's queue, handled
        // once this loop takes it again.
        foundation::setMainThreadWaitHook([this] {
            SDL_PumpEvents();
            drawIfWanted(foundation::AppClock::now());
        });
        while (running) {
            main->runUntil(foundation::AppClock::now());
            syncTextInput();
            const auto now = foundation::AppClock::now();
            drawIfWanted(now);
            const bool onScreen = input_.isOnScreen();
            const auto motion = nextMotion_;
            const bool moving = onScreen && (motion <= now || shakeOffset() != 0);

            auto until = main->nextFireDate();
            until = std::min(until, moving ? pacer_.nextFrame(now) : motion);
            // A change that came too soon after the last frame is drawn at the next refresh.
            if (onScreen) until = std::min(until, pacer_.waitingUntil());
            SDL_Event e;
            int got;
            if (until >= foundation::distantFuture()) {
                got = SDL_WaitEvent(&e);
            } else {
                const double ms = std::ceil(foundation::toSeconds(until - now) * 1000);
                got = SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp(ms, 0.0, 3600000.0)));
            }
            if (!got) continue;
            do {
                if (wakeType != Uint32(-1) && e.type == wakeType) {
                    *wakePending_ = false;
                } else {
                    running = handle(e);
                }
            } while (running && SDL_PollEvent(&e));
        }
        foundation::setMainThreadWaitHook({});
        main->setWakeHook({});
        input_.cancel();
    }

private:
    // Draws a frame when something on screen changed or moved, and the
    // display's refresh allows one; a minimised or hidden window shows
    // nothing (it is drawn again when it comes back). Notes when the picture
    // moves by itself next.
    void drawIfWanted(foundation::TimePoint now) {
        const bool onScreen = input_.isOnScreen();
        const auto motion = onScreen ? Renderer::nextMotion(*window_, now) : foundation::distantFuture();
        const bool moving = onScreen && (motion <= now || shakeOffset() != 0);
        // The step a wheel or a marquee was to take by now has come.
        const bool stepped = nextMotion_ <= now;
        const bool wanted = onScreen && (dirty_ || ui::View::changeCount() != drawn_ || moving || stepped);
        if (onScreen && pacer_.shouldDraw(now, wanted)) {
            drawn_ = ui::View::changeCount();
            dirty_ = false;
            draw();
        }
        nextMotion_ = motion;
    }

    ui::Point toPoints(double x, double y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl_, &w, &h);
        const Fit f = fitInto(w, h, screen_);
        return {(x - f.x) / f.scale, (y - f.y) / f.scale};
    }

    // Returns false when the rider asked to close the window.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_KEYDOWN:
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                        return false;
                    case SDLK_BACKSPACE:
                        input_.key(EventTranslator::Key::Backspace);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        input_.key(EventTranslator::Key::Return);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_TEXTINPUT:
                input_.text(e.text.text);
                break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    input_.dropFile(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) input_.press(toPoints(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.state & SDL_BUTTON_LMASK) input_.move(toPoints(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) input_.release(toPoints(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                input_.wheel(toPoints(x, y), {e.wheel.preciseX * sign, e.wheel.preciseY * sign});
                break;
            }
            case SDL_WINDOWEVENT:
                if (input_.windowEvent(e.window)) dirty_ = true;
                break;
            default:
                break;
        }
        return true;
    }

    // The desktop's input method is on while a text field or text view has
    // the keyboard, its candidate box placed at it.
    void syncTextInput() {
        auto field = ui::Window::keyboardOwner();
        if (!field) {
            if (SDL_IsTextInputActive()) SDL_StopTextInput();
            return;
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl_, &w, &h);
        const Fit f = fitInto(w, h, screen_);
        const ui::Rect r = field->convertRectToWindow(field->bounds());
        SDL_Rect rect{static_cast<int>(f.x + r.x() * f.scale), static_cast<int>(f.y + r.y() * f.scale),
                      static_cast<int>(r.width() * f.scale), static_cast<int>(r.height() * f.scale)};
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
        SDL_SetTextInputRect(&rect);
    }

    void draw() {
        int outW = 0, outH = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0) return;
        const Fit f = fitInto(outW, outH, screen_);
        const int pw = std::max(1, static_cast<int>(std::lround(screen_.width * f.scale)));
        const int ph = std::max(1, static_cast<int>(std::lround(screen_.height * f.scale)));
        const bool sameSize = surface_ && cairo_image_surface_get_width(surface_) == pw &&
                              cairo_image_surface_get_height(surface_) == ph;
        if (!sameSize) {
            if (surface_) cairo_surface_destroy(surface_);
            if (texture_) SDL_DestroyTexture(texture_);
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
        }
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || !texture_) return;

        cairo_t* cr = cairo_create(surface_);
        // The phone's window is black where no view covers it.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_scale(cr, f.scale, f.scale);
        Renderer::render(cr, *window_);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);

        // cairo's ARGB32 is a native-endian 32-bit word, as SDL's ARGB8888.
        SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface_),
                          cairo_image_surface_get_stride(surface_));
        SDL_SetRenderDrawColor(renderer_, 32, 32, 32, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect dst{static_cast<int>(std::lround(f.x)) + shakeOffset(), static_cast<int>(std::lround(f.y)), pw, ph};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
        ++frames;
    }

    std::shared_ptr<ui::Window> window_;
    ui::Size screen_;
    EventTranslator input_;
    SDL_Window* sdl_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    bool dirty_ = true;
    // The views' change count at the last frame.
    std::uint64_t drawn_ = 0;
    FramePacer pacer_;
    // When the picture was to move next, as seen at the last frame.
    foundation::TimePoint nextMotion_ = foundation::distantFuture();
    std::shared_ptr<std::atomic<bool>> wakePending_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

void SdlWindow::shake() { shakeEnd = SDL_GetTicks() + kShakeMs; }

void SdlWindow::close() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

std::uint64_t SdlWindow::framesDrawn() { return frames.load(); }

int SdlWindow::run(std::shared_ptr<ui::Window> window, std::function<void()> onQuit) {
    if (!window) return 2;
    if (!hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY") && !hasEnv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "display: no DISPLAY or WAYLAND_DISPLAY; no window can be opened\n");
        return 3;
    }
    // The program handles its own signals; the input method shows its own box.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // The window's frame buffer is plain memory put to the display server, not a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "display: cannot open a window: %s\n", SDL_GetError());
        return 3;
    }
    ui::Size screen = window->frame().size;
    if (!(screen.width >= 1) || !(screen.height >= 1) || !std::isfinite(screen.width) ||
        !std::isfinite(screen.height)) {
        screen = ui::Screen::main().bounds().size;
    }
    if (!(screen.width >= 1) || !(screen.height >= 1) || !std::isfinite(screen.width) ||
        !std::isfinite(screen.height)) {
        screen = {320, 568};
    }
    int status = 0;
    {
        Session session(window, screen);
        if (session.open()) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
            // A web address the app opens leaves it for the desktop's web
            // browser, as on the phone (SDL starts the desktop's opener
            // directly, with the address as its argument, not through a shell).
            ui::Application::shared().setWebAddressHandler([](const std::string& url) {
                if (SDL_OpenURL(url.c_str()) != 0) {
                    foundation::log(std::string("display: the desktop cannot open the address: ") + SDL_GetError());
                }
            });
#endif
            session.loop();
            ui::Application::shared().setWebAddressHandler({});
        } else {
            std::fprintf(stderr, "display: cannot open a window: %s\n", SDL_GetError());
            status = 3;
        }
    }
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (status == 0 && onQuit) onQuit();
    return status;
}

}  // namespace display

#else  // no SDL in this build

namespace display {

int SdlWindow::run(std::shared_ptr<ui::Window>, std::function<void()>) {
    std::fprintf(stderr, "display: built without SDL2 (package libsdl2-dev); no window can be opened\n");
    return 3;
}

void SdlWindow::shake() {}

void SdlWindow::close() {}

std::uint64_t SdlWindow::framesDrawn() { return 0; }

}  // namespace display

#endif
