// kelanbus: the bus-rider app of 柯岚, run as the phone would run it: launch,
// become active, show the window; without a display, run headless with a
// scripted sequence and screenshots.

#include <iostream>
#include <memory>

#include "ProgramOptions.h"
#include "ScriptRunner.h"
#include "display/Renderer.h"
#include "display/SdlWindow.h"
#include "foundation/AppFolders.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "shell/AppConfig.h"
#include "shell/AppDelegate.h"
#include "ui/Application.h"
#include "ui/Image.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::cerr << "kelanbus: " << error << "\n" << usage();
        return 2;
    }
    if (options->help) {
        std::cout << usage();
        return 0;
    }

    foundation::RunLoop::setMainThread();
    foundation::AppFolders::setRoot(options->root);
    if (!options->resources.empty()) ui::Resources::setFolder(options->resources);
    AppConfig::load(options->root, options->appArguments);
    ui::Window::setSnapshotRenderer(
        [](const ui::Window& w, double scale) { return display::Renderer::renderPNG(w, scale); });

    auto app = std::make_shared<AppDelegate>();
    auto& application = ui::Application::shared();
    application.setDelegate(app);
    application.launch();

    auto runner = std::make_shared<ScriptRunner>(options->script, [](const ui::Window& w, const std::string& path) {
        return display::Renderer::writePNG(w, path);
    });
    bool scriptDone = false;
    runner->start([&] {
        scriptDone = true;
        if (!options->screenshot.empty()) {
            if (display::Renderer::writePNG(*app->window, options->screenshot)) {
                std::cout << "screenshot: " << options->screenshot << std::endl;
            } else {
                std::cerr << "kelanbus: cannot write " << options->screenshot << std::endl;
            }
        }
    });

    int status = 0;
    bool windowed = false;
    if (!options->headless) {
        status = display::SdlWindow::run(app->window, [&] { application.terminate(); });
        windowed = status == 0;
        if (!windowed) std::cerr << "kelanbus: no display to open a window on; running headless" << std::endl;
    }
    if (!windowed) {
        // Headless: the main run loop on the real clock until the script has run.
        auto main = foundation::RunLoop::main();
        while (!scriptDone) main->runUntil(foundation::AppClock::now() + foundation::seconds(0.05));
        application.terminate();
        status = runner->failures() > 0 ? 1 : 0;
    }
    application.setDelegate(nullptr);
    return status;
}
