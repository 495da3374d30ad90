// What the app's opening of an address does here: every address is
// recorded; an http or https address goes on to the web-address handler (the
// window's hands it to the desktop's browser), nothing else does; a phone
// call shows the number as written in place of the call screen, and only a
// number: a call address holding anything else does nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using ui::Application;

class OpenURLTest : public testsupport::AppTest {};

TEST_F(OpenURLTest, OnlyWebAddressesLeaveTheAppAndACallShowsItsNumberAsWritten) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    std::vector<std::string> handed;
    Application::shared().setWebAddressHandler([&](const std::string& url) { handed.push_back(url); });
    const struct {
        std::string url;
        bool handedOn;
        std::string callScreen;  // the number the stand-in shows, "" for none
    } cases[] = {
        {"https://bus.kelan.example/app", true, ""},
        {"HTTP://A.example/x?y=1#top", true, ""},
        {"tel://0000-6602701", false, "0000-6602701"},
        {"tel:110", false, "110"},
        {"tel:+86 (512) 6602-701", false, "+86 (512) 6602-701"},
        {"tel:0000-6602701,,2#", false, "0000-6602701,,2#"},
        // After "tel:" only a number shows; anything else does nothing.
        {"tel:$(touch pwned)", false, ""},
        {"tel://0000-6602701;rm", false, ""},
        {"tel:本机", false, ""},
        {"tel:--", false, ""},
        {"tel:", false, ""},
        {"file:///etc/passwd", false, ""},
        {"javascript:alert(1)", false, ""},
        {"ftp://x.example/", false, ""},
        {"weixin://dl/business", false, ""},
        {"http:///etc/passwd", false, ""},  // no host
        {"http://", false, ""},
        {"http://a.example/x y", false, ""},  // white space or control characters: no address
        {"http://a.example/\n--new-window", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        handed.clear();
        EXPECT_TRUE(Application::shared().openURL(c.url));
        EXPECT_EQ(Application::shared().openedURLs().back(), c.url);
        EXPECT_EQ(handed, c.handedOn ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        const auto alerts = ui::AlertView::visibleAlerts();
        if (c.callScreen.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), c.callScreen);
            alerts[0]->dismiss(alerts[0]->cancelButtonIndex());
        }
    }

    // Without a window there is no handler: web addresses are only recorded.
    Application::shared().reset();
    EXPECT_TRUE(Application::shared().openURL("https://bus.kelan.example/app"));
    EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"https://bus.kelan.example/app"});
    EXPECT_EQ(handed.size(), 0u);
    EXPECT_TRUE(env.logged("openURL: no desktop here to open https://bus.kelan.example/app"));
}
