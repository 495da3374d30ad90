#pragma once

// Starts the app as the program does, on the test clock, in a temporary app
// folder, with its servers pointed at a loopback server whose replies each
// test sets; and reads the screen as a rider sees it.

#include <memory>
#include <string>
#include <vector>

#include "shell/AppDelegate.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/Screen.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace testsupport {

class AppHarness {
public:
    explicit AppHarness(AppEnvironment& env);
    ~AppHarness();

    LoopbackServer& server() { return server_; }
    // Launches: finished launching, became active; the first replies arrive.
    void launch();
    // Launch, then let the start page hand over to the home page.
    void launchToHome();

    std::shared_ptr<AppDelegate> app() const { return app_; }
    ui::Window& window() const { return *app_->window; }
    // The content navigation stack and its top page.
    std::shared_ptr<ui::NavigationController> stack() const;
    std::shared_ptr<ui::ViewController> top() const;
    template <class T>
    std::shared_ptr<T> topAs() const {
        return std::dynamic_pointer_cast<T>(top());
    }

    // A tap on the shown button with that title, or on the shown view with that tag.
    bool tapTitle(const std::string& title);
    bool tapTag(int tag);

private:
    AppEnvironment& env_;
    LoopbackServer server_;
    std::shared_ptr<AppDelegate> app_;
};

}  // namespace testsupport
