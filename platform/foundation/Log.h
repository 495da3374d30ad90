#pragma once

// The app's diagnostics: free-text lines to standard error, no levels, no file.
// Tests install a hook to read what was written.

#include <functional>
#include <string>

#include "Format.h"

namespace foundation {

void log(const std::string& line);

template <class... Args>
void logf(const std::string& fmt, const Args&... args) {
    log(format(fmt, args...));
}

using LogHook = std::function<void(const std::string&)>;
// Replaces the hook (an empty function removes it); returns the previous one.
// While a hook is installed, lines go to it instead of standard error.
LogHook setLogHook(LogHook hook);

}  // namespace foundation
