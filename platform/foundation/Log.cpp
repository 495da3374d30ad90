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

LogHook setLogHook(LogHook hook) {
    std::lock_guard lock(logMutex());
    LogHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

}  // namespace foundation
