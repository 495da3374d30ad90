#pragma once

// The app's diagnostics: free-text lines to standard error, no levels, no file.
// Tests install a hook to read what was written.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Format.h"

namespace foundation {

void log(const std::string& line);

template <class... Args>
void logf(const std::string& fmt, const Args&... args) {
    log(format(fmt, args...));
}

// A server's reply as the log shows it: its length and its first `keep`
// bytes, cut on a UTF-8 character boundary, so a reply of any size makes one
// short line ("reply of 52311 bytes: {...}…").
std::string replyForLog(std::string_view reply, std::size_t keep = 1024);

using LogHook = std::function<void(const std::string&)>;
// Replaces the hook (an empty function removes it); returns the previous one.
// While a hook is installed, lines go to it instead of standard error.
LogHook setLogHook(LogHook hook);

}  // namespace foundation
