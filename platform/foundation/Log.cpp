/*
 * Writes lines to an installed hook or to standard error, one whole line at a time under a single
 * mutex, and builds shortened forms of replies and URLs for the log.
 */
#include "Log.h"

#include <cstdio>
#include <mutex>

namespace foundation {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogHook& hookSlot() {
    static LogHook hook;
    return hook;
}
}  // namespace

void log(const std::string& line) {
    std::lock_guard lock(logMutex());
    if (auto& hook = hookSlot()) {
        // The hook runs with the mutex held, so hook calls never overlap one another or a
        // setLogHook.
        hook(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

namespace {

// text's length in a lead-in, then its first `keep` bytes, cut on a UTF-8
// character boundary, and "…" when there was more.
std::string excerpt(const char* what, std::string_view text, std::size_t keep) {
    std::size_t end = text.size();
    // For example keep 2 on "héllo" lands inside é, so end backs up to 1 and only "h" is kept,
    // followed by "…".
    if (keep < end) {
        end = keep;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    std::string line = std::string(what) + " of " + std::to_string(text.size()) + " bytes: ";
    line.append(text.substr(0, end));
    if (end < text.size()) line += "…";
    return line;
}

}  // namespace

std::string replyForLog(std::string_view reply, std::size_t keep) { return excerpt("reply", reply, keep); }

std::string urlForLog(std::string_view url, std::size_t keep) {
    // Short URLs are logged bare, without the length lead-in.
    return url.size() <= keep ? std::string(url) : excerpt("URL", url, keep);
}

void logURL(std::string_view url) { log(urlForLog(url)); }

LogHook setLogHook(LogHook hook) {
    std::lock_guard lock(logMutex());
    LogHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

}  // namespace foundation
