#pragma once

// The settings page as the rider reaches it: the app started to its home page,
// the settings button, and the back button that leaves again.

#include <signal.h>
#include <sys/resource.h>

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

// A limit on the size of the files this process writes, while it lasts:
// a write past it fails as on a full disk (SIGXFSZ ignored, as the program
// does). lift() gives the room back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : handler_(::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        lift();
        ::signal(SIGXFSZ, handler_);
    }
    void lift() { ::setrlimit(RLIMIT_FSIZE, &before_); }

private:
    rlimit before_{};
    void (*handler_)(int);
};
