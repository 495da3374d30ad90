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
        hook(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

std::string replyForLog(std::string_view reply, std::size_t keep) {
    std::size_t end = reply.size();
    if (keep < end) {
        end = keep;
        while (end > 0 && (static_cast<unsigned char>(reply[end]) & 0xC0) == 0x80) --end;
    }
    std::string line = "reply of " + std::to_string(reply.size()) + " bytes: ";
    line.append(reply.substr(0, end));
    if (end < reply.size()) line += "…";
    return line;
}

LogHook setLogHook(LogHook hook) {
    std::lock_guard lock(logMutex());
    LogHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

}  // namespace foundation
