#include "Program.h"

#include <iostream>

#include "display/Renderer.h"
#include "foundation/AppFolders.h"
#include "shell/AppConfig.h"
#include "ui/Application.h"
#include "ui/Image.h"

Program::Program(ProgramOptions options) : options_(std::move(options)) {}

Program::~Program() { end(); }

void Program::start() {
    foundation::AppFolders::setRoot(options_.root);
    if (!options_.resources.empty()) ui::Resources::setFolder(options_.resources);
    AppConfig::load(options_.root, options_.appArguments);
    ui::Window::setSnapshotRenderer(
        [](const ui::Window& w, double scale) { return display::Renderer::renderPNG(w, scale); });

    app_ = std::make_shared<AppDelegate>();
    auto& application = ui::Application::shared();
    application.setDelegate(app_);
    application.launch();

    runner_ = std::make_shared<ScriptRunner>(options_.script, [](const ui::Window& w, const std::string& path) {
        return display::Renderer::writePNG(w, path);
    });
    runner_->start([this] {
        scriptDone_ = true;
        if (options_.screenshot.empty() || !app_ || !app_->window) return;
        if (display::Renderer::writePNG(*app_->window, options_.screenshot)) {
            std::cout << "screenshot: " << options_.screenshot << std::endl;
        } else {
            std::cerr << "kelanbus: cannot write " << options_.screenshot << std::endl;
        }
    });
}

void Program::end() {
    if (ended_ || !app_) return;
    ended_ = true;
    auto& application = ui::Application::shared();
    application.terminate();
    application.setDelegate(nullptr);
    ui::Window::setSnapshotRenderer({});
    app_.reset();
}
