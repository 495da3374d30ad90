/*
 * Drives one run of the app. start sets up folders, resources, audio, configuration, map positions
 * and the snapshot renderer, launches the application with a new AppDelegate, then starts the
 * script runner, whose completion writes the optional screenshot. end undoes the launch once and
 * flushes the settings store before releasing the delegate; the destructor calls it. printStore is
 * a static, read-only path that prints the stored settings as JSON without starting anything.
 */
#include "Program.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "display/Renderer.h"
#include "display/SdlAudio.h"
#include "foundation/AppFolders.h"
#include "foundation/UserDefaults.h"
#include "mapkit/MBLocationService.h"
#include "mapkit/MBMapView.h"
#include "net/Json.h"
#include "shell/AppConfig.h"
#include "ui/Application.h"
#include "ui/Image.h"

Program::Program(ProgramOptions options) : options_(std::move(options)) {}

Program::~Program() { end(); }

void Program::start() {
    // A file-size limit must not end the app at its next write: the write
    // fails instead, and what it would have saved stays pending, as on a
    // full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    foundation::AppFolders::setRoot(options_.root);
    if (!options_.resources.empty()) ui::Resources::setFolder(options_.resources);
    // With a window the reminder is heard; headless runs only record their sounds.
    if (!options_.headless) display::SdlAudio::install();
    AppConfig::load(options_.root, options_.appArguments);
    mapkit::MBMapView::setStartingCenter(AppConfig::current().mapCenterPoint());
    mapkit::MBLocationService::setConfiguredPosition(
        mapkit::MapPoint::fromDegrees(options_.longitude, options_.latitude));
    ui::Window::setSnapshotRenderer(
        [](const ui::Window& w, double scale) { return display::Renderer::renderPNG(w, scale); });

    app_ = std::make_shared<AppDelegate>();
    auto& application = ui::Application::shared();
    application.setDelegate(app_);
    application.launch();

    runner_ = std::make_shared<ScriptRunner>(options_.script, [](const ui::Window& w, const std::string& path) {
        return display::Renderer::writePNG(w, path);
    });
    // The completion captures this, so the Program must outlive the script run.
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
    // ended_ makes end and the destructor together shut down only once; before start, app_ is null
    // and nothing happens.
    if (ended_ || !app_) return;
    ended_ = true;
    auto& application = ui::Application::shared();
    application.terminate();
    // Whatever the app's hooks did, what the store holds is on disk before the program ends.
    foundation::UserDefaults::standard()->synchronize();
    // The delegate and the snapshot renderer are detached only after terminate, so the terminate
    // hooks still see them.
    application.setDelegate(nullptr);
    ui::Window::setSnapshotRenderer({});
    app_.reset();
}

std::string Program::storePath(const std::string& root) {
    // Where UserDefaults::standard() keeps it once AppFolders has this root.
    return foundation::UserDefaults::pathIn((std::filesystem::path(root) / "Library").string());
}

int Program::printStore(const std::string& root, std::ostream& out, std::ostream& err) {
    const std::string path = storePath(root);
    std::error_code ec;
    // A missing store is not an error: an empty object is printed and the status is 0.
    if (!std::filesystem::exists(path, ec)) {
        err << "kelanbus: no settings store at " << path << " (nothing kept yet)" << std::endl;
        out << "{}" << std::endl;
        return 0;
    }
    // Opening the file is checked on its own, so an unreadable file is told apart from a damaged
    // one.
    if (!std::ifstream(path, std::ios::binary)) {
        err << "kelanbus: cannot read the settings store " << path << std::endl;
        return 1;
    }
    std::vector<std::string> unreadable;
    const foundation::Value store = foundation::UserDefaults::read(path, &unreadable);
    // Anything but a dictionary counts as damaged; its size goes to err, ec absorbing any size
    // error, and nothing goes to out.
    if (!store.isDictionary()) {
        err << "kelanbus: the settings store " << path << " is damaged (" << std::filesystem::file_size(path, ec)
            << " bytes that do not read back as a whole store); it was left as it is" << std::endl;
        return 1;
    }
    out << "{";
    bool first = true;
    // Keys print in the store's iteration order, one per line; first picks the separator, so an
    // empty store prints {}.
    for (const auto& [key, value] : store.dictionaryItems()) {
        out << (first ? "\n  " : ",\n  ") << net::toJson(foundation::Value(key)) << ": " << net::toJson(value);
        first = false;
    }
    out << (first ? "}" : "\n}") << std::endl;
    // Keys whose values could not be read are left out of the output and each is reported, and the
    // status becomes 1 even though the rest printed.
    if (unreadable.empty()) return 0;
    for (const auto& key : unreadable) {
        err << "kelanbus: the value of " << net::toJson(foundation::Value(key)) << " in the settings store " << path
            << " is damaged (its file beside the store is missing or does not read back); it was left out and left as it is"
            << std::endl;
    }
    return 1;
}
