#pragma once

// The settings page as the rider reaches it: the app started to its home page,
// the settings button, and the back button that leaves again.

#include <memory>

#include "shell/settings.h"
#include "support/app/AppHarness.h"
#include "ui/Button.h"

class SettingsPageTest : public testsupport::AppTest {
public:
    testsupport::AppHarness harness{env};
    std::shared_ptr<settings> page;

    void SetUp() override { harness.launchToHome(); }

    // The home page's settings button.
    void open() {
        ASSERT_TRUE(harness.tapTag(110));
        env.advance(ui::ViewController::kTransitionSeconds);
        page = harness.topAs<settings>();
        ASSERT_TRUE(page);
    }
    void leave() {
        ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->leftView()));
        env.advance(ui::ViewController::kTransitionSeconds);
        page.reset();
    }
    std::shared_ptr<ui::Button> button(int tag) { return testsupport::findTag<ui::Button>(*page->view(), tag); }
    void tapButton(int tag) { ASSERT_TRUE(testsupport::tap(button(tag))) << tag; }
};
