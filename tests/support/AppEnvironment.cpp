/*
 * Sets up and tears down the ground for each test: a temporary app folder, the test clock, the
 * calling thread as the main thread, fresh shared services, and a log kept in memory. The
 * constructor points every shared object at this new state. The destructor settles the clock,
 * resets the app and the store, and removes the folder.
 */
#include "AppEnvironment.h"

#include <cstdlib>
#include <filesystem>

#include "foundation/AppFolders.h"
#include "foundation/Date.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/TestClock.h"
#include "foundation/Thread.h"
#include "foundation/UserDefaults.h"
#include "net/HttpRequest.h"
#include "services/ImageLoader.h"
#include "services/SharingMenu.h"
#include "services/SoundLog.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"

namespace testsupport {

AppEnvironment::AppEnvironment() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelanbus-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern in place, so root_ is taken from it only after it
    // succeeds.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    root_ = pattern;
    foundation::TestClock::install();
    foundation::setTimeZoneOffset(8 * 3600);
    foundation::RunLoop::setMainThread();
    foundation::AppFolders::setRoot(root_);
    foundation::UserDefaults::resetStandard();
    ui::Screen::main().reset();
    ui::Application::shared().reset();
    ui::Image::clearMissingNames();
    services::SoundLog::shared()->clear();
    services::SharingMenu::shared().reset();
    services::ImageLoader::shared().clear();
    // Lines are added under logMutex_, which logLines and logged also take, so lines logged from
    // other threads do not race the readers.
    foundation::setLogHook([this](const std::string& line) {
        std::lock_guard lock(logMutex_);
        log_.push_back(line);
    });
    // A page that parses or walks a big reply on the main thread fails its
    // test, by name, when the check is on (see net::HttpRequest).
    net::HttpRequest::setMainThreadCheckFailure(
        [](const std::string& breach) { ADD_FAILURE() << "main-thread check: " << breach; });
}

// The clock is settled before the app is reset. remove_all takes an error_code so that a failed
// removal does not throw from the destructor.
AppEnvironment::~AppEnvironment() {
    foundation::TestClock::settle();
    ui::Application::shared().reset();
    foundation::setLogHook({});
    foundation::UserDefaults::resetStandard();
    foundation::RunLoop::setMainThread();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void AppEnvironment::advance(double seconds) { foundation::TestClock::advance(seconds); }

void AppEnvironment::settle() { foundation::TestClock::settle(); }

std::vector<std::string> AppEnvironment::logLines() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

bool AppEnvironment::logged(const std::string& fragment) const {
    std::lock_guard lock(logMutex_);
    for (const auto& line : log_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// Dropping the standard store makes the next access read it from its file.
void AppEnvironment::reopenStore() { foundation::UserDefaults::resetStandard(); }

}  // namespace testsupport
