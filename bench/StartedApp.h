#pragma once

// The app started to its home page against a loopback server, as the
// program starts it, with its window drawn as the display draws it: the
// benchmarks that time real pages push them here.

#include <memory>

#include "WindowFrame.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

namespace bench {

struct StartedApp {
    testsupport::AppEnvironment env;
    testsupport::AppHarness harness{env};
    std::unique_ptr<WindowFrame> drawn;

    // Call once the server's replies for start-up are set.
    void launch() {
        harness.launchToHome();
        drawn = std::make_unique<WindowFrame>(harness.window());
    }
    void frame() { drawn->draw(); }
    void push(const std::shared_ptr<ui::ViewController>& page) {
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
    }
    void popToHome() {
        harness.stack()->popToRootViewController(false);
        env.settle();
    }
};

}  // namespace bench
