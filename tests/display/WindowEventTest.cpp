// The program's window leaving the screen, coming back and losing or
// regaining the keyboard, as SDL reports it, makes the app's life-cycle
// trips, each once, whatever order and repetition the desktop sends.

#include <gtest/gtest.h>

#if __has_include(<SDL.h>)

#include <SDL.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/EventTranslator.h"
#include "support/AppEnvironment.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using display::EventTranslator;

namespace {

// The hooks the app's delegate hears, in order.
class Hooks : public ui::ApplicationDelegate {
public:
    std::vector<std::string> heard;
    // Records nothing, so only the five life-cycle hooks below ever land in heard.
    bool didFinishLaunching() override { return true; }
    void didBecomeActive() override { heard.push_back("active"); }
    void willResignActive() override { heard.push_back("resign"); }
    void didEnterBackground() override { heard.push_back("background"); }
    void willEnterForeground() override { heard.push_back("foreground"); }
    void willTerminate() override { heard.push_back("terminate"); }
};

// Value-initialised, so every field not set here (timestamp, data1, data2) is zero; windowID 1 is
// the same for every event built.
SDL_WindowEvent windowEvent(Uint8 event) {
    SDL_WindowEvent e{};
    e.type = SDL_WINDOWEVENT;
    e.windowID = 1;
    e.event = event;
    return e;
}

// Maps the short words used in the case strings to SDL event codes; feed looks them up with at(),
// so a misspelt word throws std::out_of_range and fails the test instead of being skipped.
const std::map<std::string, Uint8> kEvents = {
    {"shown", SDL_WINDOWEVENT_SHOWN},         {"hidden", SDL_WINDOWEVENT_HIDDEN},
    {"exposed", SDL_WINDOWEVENT_EXPOSED},     {"minimized", SDL_WINDOWEVENT_MINIMIZED},
    {"maximized", SDL_WINDOWEVENT_MAXIMIZED}, {"restored", SDL_WINDOWEVENT_RESTORED},
    {"focus+", SDL_WINDOWEVENT_FOCUS_GAINED}, {"focus-", SDL_WINDOWEVENT_FOCUS_LOST},
    {"enter", SDL_WINDOWEVENT_ENTER},         {"leave", SDL_WINDOWEVENT_LEAVE},
};

// Puts one space between words and none at the ends, e.g. {"resign", "background"} gives "resign
// background"; an empty list gives "", which is what cases expecting no hooks compare against.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

class WindowEventTest : public testsupport::AppTest {
protected:
    // Members initialise in declaration order, so window exists before input is built from it;
    // declaring input first would hand it an empty pointer.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    EventTranslator input{window};
    std::shared_ptr<Hooks> hooks = std::make_shared<Hooks>();

    // The delegate is set before launch() so that hooks fired during launch reach it.
    void SetUp() override {
        window->makeKeyAndVisible();
        ui::Application::shared().setDelegate(hooks);
        ui::Application::shared().launch();
    }

    // Feeds the window events named in `events` to `to` ("quit": the window
    // closes, and the program ends the app as it does then); returns the
    // hooks the app heard meanwhile.
    std::string feed(EventTranslator& to, const std::string& events) {
        // Clears whatever launch or an earlier feed recorded, so the result holds only the hooks
        // fired by these events.
        hooks->heard.clear();
        std::istringstream words(events);
        // Splits on whitespace; an empty string feeds no events and returns "".
        for (std::string w; words >> w;) {
            // "quit" goes to the application directly rather than through the translator, as a
            // closing window's program would.
            if (w == "quit") {
                ui::Application::shared().terminate();
            } else {
                to.windowEvent(windowEvent(kEvents.at(w)));
            }
        }
        return joined(hooks->heard);
    }
};

TEST_F(WindowEventTest, EachTripOfTheWindowIsOneTripOfTheApp) {
    struct Case {
        const char* what;
        const char* events;  // from the window's opening on, as SDL sends them
        const char* heard;
    };
    // Each heard string is the expected joined hook words, e.g. "another window and back": focus-
    // gives resign, focus+ gives active, and no background because the window never left the
    // screen.
    const Case cases[] = {
        {"the window opens with the keyboard", "shown exposed focus+ enter leave", ""},
        {"minimised", "shown focus+ hidden minimized focus-", "resign background"},
        {"minimised, the keyboard lost first", "shown focus+ focus- minimized hidden", "resign background"},
        {"minimised and restored", "shown focus+ hidden minimized focus- restored shown exposed focus+",
         "resign background foreground active"},
        {"restored, the keyboard back first", "shown focus+ hidden minimized focus- focus+ restored shown",
         "resign background foreground active"},
        {"restored while another window keeps the keyboard", "shown focus+ minimized focus- restored shown",
         "resign background foreground"},
        {"the keyboard comes back later", "shown focus+ minimized focus- restored exposed enter focus+",
         "resign background foreground active"},
        {"the keyboard never reported lost", "shown focus+ minimized restored", "resign background foreground active"},
        {"another window and back", "shown focus+ focus- focus+", "resign active"},
        {"the keyboard lost alone", "shown focus+ focus- leave", "resign"},
        {"each event twice", "shown focus+ focus- focus- focus+ focus+", "resign active"},
        {"each event twice, off screen",
         "shown focus+ minimized hidden minimized focus- focus- restored shown restored exposed focus+ focus+",
         "resign background foreground active"},
        {"minimised while another window has the keyboard", "shown focus+ focus- minimized hidden focus-",
         "resign background"},
        {"unmaximised on screen", "shown focus+ maximized restored exposed", ""},
        {"two trips", "shown focus+ minimized focus- restored focus+ hidden focus- shown focus+",
         "resign background foreground active resign background foreground active"},
        {"the window opens without the keyboard", "shown exposed", ""},
        {"it opens without the keyboard and goes", "shown minimized restored", "resign background foreground"},
        {"... and gets the keyboard back", "shown minimized restored focus+", "resign background foreground active"},
        {"the window opens hidden", "hidden", "resign background"},
        {"it opens hidden and comes", "hidden shown exposed focus+", "resign background foreground active"},
        {"quit while minimised", "shown focus+ minimized focus- quit", "resign background terminate"},
        {"nothing after the quit", "shown focus+ minimized quit restored shown focus+ quit",
         "resign background terminate"},
        {"quit while another window has the keyboard", "shown focus+ focus- quit", "resign terminate"},
    };
    for (const auto& c : cases) {
        // Names the failing case in gtest's output, since all cases share one test.
        SCOPED_TRACE(c.what);
        // A window opening on a freshly launched app.
        ui::Application::shared().launch();
        EventTranslator opened{window};
        EXPECT_EQ(feed(opened, c.events), c.heard);
    }
}

// A window away shows nothing and is not drawn; coming back, it is drawn again.
TEST_F(WindowEventTest, TheWindowIsDrawnAgainWhenItComesBack) {
    // The bool windowEvent returns is read here as whether the window must be drawn: false for
    // minimised and for focus gained, true for restored, shown and exposed.
    EXPECT_TRUE(input.isOnScreen());
    EXPECT_FALSE(input.windowEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED)));
    EXPECT_FALSE(input.isOnScreen()) << "nothing is drawn while the window is away";
    EXPECT_TRUE(input.windowEvent(windowEvent(SDL_WINDOWEVENT_RESTORED)));
    EXPECT_TRUE(input.isOnScreen());
    EXPECT_TRUE(input.windowEvent(windowEvent(SDL_WINDOWEVENT_SHOWN)));
    EXPECT_TRUE(input.windowEvent(windowEvent(SDL_WINDOWEVENT_EXPOSED)));
    EXPECT_FALSE(input.windowEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)));
}

// A press whose release the window never sees is no tap.
TEST_F(WindowEventTest, APressIsDroppedWhenTheWindowLosesTheKeyboardOrTheScreen) {
    // taps counts TouchUpInside actions through a reference capture, so it reflects every tap the
    // button fires.
    int taps = 0;
    auto button = std::make_shared<ui::Button>(ui::Rect{20, 20, 100, 44});
    button->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    window->addSubview(button);
    // Each round brings the window back with "shown focus+ restored", presses at (30, 30), inside
    // the button's 20..120 by 20..64 frame, then leaves by one route; the later release must not
    // complete a tap.
    for (const char* away : {"focus-", "minimized", "hidden"}) {
        SCOPED_TRACE(away);
        // Without this step the window would still be away from the previous round when the press
        // arrives.
        feed(input, "shown focus+ restored");
        input.press({30, 30});
        feed(input, away);
        EXPECT_FALSE(input.isPressed());
        input.release({30, 30});
    }
    EXPECT_EQ(taps, 0);
    // Control case: the same press and release with the window present gives exactly one tap, so
    // the zero above comes from leaving, not from a missed hit.
    feed(input, "shown focus+ restored");
    input.press({30, 30});
    input.release({30, 30});
    EXPECT_EQ(taps, 1);
}

#endif
