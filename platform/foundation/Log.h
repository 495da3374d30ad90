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

// A request's address as the log shows it: whole when it is no longer than
// `keep` bytes, else cut as a reply is ("URL of 60123 bytes: http://…"), for
// an address carries what a server sent (identifiers of any length).
std::string urlForLog(std::string_view url, std::size_t keep = 1024);
// Writes a request's address to the log as urlForLog shows it.
void logURL(std::string_view url);

using LogHook = std::function<void(const std::string&)>;
// Replaces the hook (an empty function removes it); returns the previous one.
// While a hook is installed, lines go to it instead of standard error.
LogHook setLogHook(LogHook hook);

}  // namespace foundation
