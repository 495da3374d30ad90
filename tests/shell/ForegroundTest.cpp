// The rider minimises the program's window and restores it, or turns to
// another window and back: the app becomes active again and asks for the
// latest news once, clears the badge, and gives back the background time it
// asked for on leaving the screen.

#include <gtest/gtest.h>

#if __has_include(<SDL.h>)

#include <SDL.h>

#include <initializer_list>
#include <memory>

#include "display/EventTranslator.h"
#include "support/app/AppHarness.h"
#include "ui/Application.h"
#include "ui/Label.h"

namespace {

// Path of the latest-news query; the fake server answers it and counts the requests made to it.
constexpr const char* kNews = "/BusService/Query_ByNewInfoPartNP/";

// Builds a JSON array of three items whose ID and Title are both the prefix plus 1 to 3; the
// prefix A gives A1, A2, A3.
std::string newsReply(const std::string& prefix) {
    std::string s = "[";
    for (int i = 1; i <= 3; ++i) {
        s += (i > 1 ? "," : "") + std::string(R"({"ID":")") + prefix + std::to_string(i) + R"(","Title":")" + prefix +
             std::to_string(i) + "\"}";
    }
    return s + "]";
}

}  // namespace

class ForegroundTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    // Built in SetUp after launchToHome, since it is bound to the app's window.
    std::unique_ptr<display::EventTranslator> input;

    void SetUp() override {
        harness.server().reply(kNews, 200, newsReply("旧闻"));
        harness.launchToHome();
        // The program's window opens and gets the keyboard.
        input = std::make_unique<display::EventTranslator>(harness.app()->window);
        // The opening sequence; the first test checks that it adds no news request to the one made
        // at launch.
        feed({SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_GAINED});
        env.settle();
    }

    // Sends each event, in list order, as an SDL window event for window 1. The same events in a
    // different order give different counts below, so the order is part of each case.
    void feed(std::initializer_list<Uint8> events) {
        for (Uint8 event : events) {
            SDL_WindowEvent e{};
            e.type = SDL_WINDOWEVENT;
            e.windowID = 1;
            e.event = event;
            input->windowEvent(e);
        }
    }

    std::string newsBarTitle() {
        // Tag 3004 is the news bar's title label; the placeholder text makes a missing bar visible
        // in failure output.
        auto label = harness.top()->view()->viewWithTag<ui::Label>(3004);
        return label ? label->text() : "(no bar)";
    }
};

TEST_F(ForegroundTest, EachReturnToTheFrontAsksForTheNewsOnce) {
    EXPECT_EQ(harness.server().requestCount(kNews), 1u) << "once at launch, not again as the window opens";
    struct Case {
        const char* what;
        std::initializer_list<Uint8> events;
        std::size_t newsRequests;
        std::size_t backgroundTasks;
    };
    // All cases run in turn on one app, so each starts where the previous one left off: after
    // FOCUS_LOST alone, RESTORED and SHOWN bring no request, and the next case's FOCUS_GAINED
    // brings it. A doubled FOCUS_GAINED asks only once. Hidden plus minimised, or two hides in a
    // row, open a single background task.
    const Case cases[] = {
        {"minimised and restored",
         {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED},
         1, 1},
        {"another window and back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, 1, 0},
        {"another window", {SDL_WINDOWEVENT_FOCUS_LOST}, 0, 0},
        {"back from another window, told twice", {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_GAINED}, 1, 0},
        {"minimised while another window has the keyboard", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}, 0, 1},
        {"restored while another window keeps the keyboard", {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}, 0, 0},
        {"the keyboard back", {SDL_WINDOWEVENT_FOCUS_GAINED}, 1, 0},
        {"hidden and shown twice",
         {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED,
          SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_SHOWN,
          SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED},
         2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is cumulative across cases, so only the difference is compared.
        const auto before = harness.server().requestCount(kNews);
        feed(c.events);
        // Asked for on leaving the screen, and given back at once.
        EXPECT_EQ(ui::Application::shared().openBackgroundTaskCount(), c.backgroundTasks);
        env.settle();
        EXPECT_EQ(ui::Application::shared().openBackgroundTaskCount(), 0u);
        EXPECT_EQ(harness.server().requestCount(kNews) - before, c.newsRequests);
    }
}

TEST_F(ForegroundTest, TheNewsBarShowsTheLatestNewsAfterTheWindowComesBack) {
    // Opens a page with the news bar so that its title can be read.
    ASSERT_TRUE(harness.tapTag(106));  // 我的收藏
    env.advance(1);
    EXPECT_EQ(newsBarTitle().rfind("旧闻", 0), 0u) << newsBarTitle();
    // The server now holds the new list, but nothing asks for it until the app is active again.
    harness.server().reply(kNews, 200, newsReply("新闻"));

    feed({SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST});
    ui::Application::shared().setApplicationIconBadgeNumber(3);  // a reminder came meanwhile
    // After 30 s away the bar still shows an old title, so no refresh happened while hidden.
    env.advance(30);
    EXPECT_EQ(newsBarTitle().rfind("旧闻", 0), 0u) << newsBarTitle();

    // Back on screen, the app waits for the keyboard before it is active.
    feed({SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN});
    env.settle();
    // Still 3 after RESTORED and SHOWN; only the returning focus makes the app active and clears
    // the badge to 0.
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
    feed({SDL_WINDOWEVENT_FOCUS_GAINED});
    env.settle();
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    env.advance(10);
    // Ten seconds later the bar has moved to the new list's second entry.
    EXPECT_EQ(newsBarTitle(), "新闻2") << "the bar's next title, from the new list";
}

#endif
