/*
 * Keeps one root path behind a mutex and builds the four folder paths from it on each call.
 * setRoot stores the root, then creates each folder, logging a folder it cannot create rather than
 * failing.
 */
#include "AppFolders.h"

#include <filesystem>
#include <mutex>

#include "Log.h"

namespace foundation {

namespace {
std::mutex gMutex;
std::string gRoot;

std::string below(const char* name) {
    std::lock_guard lock(gMutex);
    return (std::filesystem::path(gRoot) / name).string();
}
}  // namespace

void AppFolders::setRoot(const std::string& root) {
    {
        std::lock_guard lock(gMutex);
        gRoot = root;
    }
    // The paths are taken after the lock is released, since below() locks the same mutex.
    for (const auto& folder : {documents(), library(), caches(), temporary()}) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) log("cannot create the folder " + folder + ": " + ec.message());
    }
}

std::string AppFolders::root() {
    std::lock_guard lock(gMutex);
    return gRoot;
}

std::string AppFolders::documents() { return below("Documents"); }
std::string AppFolders::library() { return below("Library"); }
std::string AppFolders::caches() { return below("Library/Caches"); }
std::string AppFolders::temporary() { return below("tmp"); }

}  // namespace foundation
