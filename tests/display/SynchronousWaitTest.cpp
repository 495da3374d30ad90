// A synchronous request on the main thread keeps its caller's contract (the
// tap's handler goes on once the reply has come), but the window goes on
// drawing meanwhile, and the rider's next tap waits in the queue until the
// request has returned. Run in SDL's window without a display (its dummy
// video driver), through clicks as SDL reports them.

#include <gtest/gtest.h>

#if __has_include(<SDL.h>)

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/SdlWindow.h"
#include "foundation/Dispatch.h"
#include "net/HttpRequest.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

// Clicks at window points, as SDL reports them for the window the display
// opened (the phone's screen fitted into it, as the window does).
void pushClick(SDL_Window* sdl, ui::Point at) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    const double scale = std::min(w / 320.0, h / 568.0);
    const int x = int((w - 320 * scale) / 2 + at.x * scale);
    const int y = int((h - 568 * scale) / 2 + at.y * scale);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(sdl);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

SDL_Window* openedWindow() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    }
    return nullptr;
}

}  // namespace

TEST(SynchronousWaitTest, TheWindowDrawsWhileTheRequestWaitsAndTheNextTapWaitsItsTurn) {
    // No window on the tester's desktop: SDL's dummy display.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testsupport::AppEnvironment env;
    testsupport::LoopbackServer server;
    server.reply("/slow", 200, "late but here");
    server.hold("/slow");
    server.releaseAfter("/slow", 2);

    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
    auto page = std::make_shared<ui::ViewController>();
    window->setRootViewController(page);
    window->makeKeyAndVisible();
    auto asks = std::make_shared<ui::Button>(ui::Rect{20, 100, 120, 44});
    auto other = std::make_shared<ui::Button>(ui::Rect{20, 300, 120, 44});
    page->view()->addSubview(asks);
    page->view()->addSubview(other);

    std::vector<std::string> order;
    std::uint64_t framesWhileWaiting = 0;
    asks->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) {
        order.push_back("tap");
        ui::ProgressOverlay::showIn(page->view(), "加载中...");
        const auto before = display::SdlWindow::framesDrawn();
        auto r = net::HttpRequest::make(server.base() + "slow");
        r->setOnFinish([&](net::HttpRequest& q) { order.push_back(q.responseString()); });
        r->startSynchronous();
        framesWhileWaiting = display::SdlWindow::framesDrawn() - before;
        ui::ProgressOverlay::hideIn(page->view());
        order.push_back("returned");
    });
    other->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { order.push_back("next tap"); });

    // Once the window is open: a tap that asks, at once another, then the end.
    foundation::dispatchMain([] {
        SDL_Window* sdl = openedWindow();
        ASSERT_TRUE(sdl);
        pushClick(sdl, {80, 122});
        pushClick(sdl, {80, 322});
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const int status = display::SdlWindow::run(window, {});
    if (saved.empty()) {
        unsetenv("SDL_VIDEODRIVER");
    } else {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    }
    if (status == 3) GTEST_SKIP() << "this build shows no window";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"tap", "late but here", "returned", "next tap"}));
    EXPECT_GE(framesWhileWaiting, 1u);
}

#endif
