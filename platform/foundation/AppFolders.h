#pragma once

// The app's folders, all below one root: the program sets it (the user's data
// folder by default), a test points it at a temporary folder.

#include <string>

namespace foundation {

class AppFolders {
public:
    // Sets the root and creates the four folders below it.
    static void setRoot(const std::string& root);
    static std::string root();
    static std::string documents();  // root/Documents
    static std::string library();    // root/Library
    static std::string caches();     // root/Library/Caches
    static std::string temporary();  // root/tmp
};

}  // namespace foundation
