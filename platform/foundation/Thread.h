#pragma once

// Detached threads of the app (the version check, the news refresh, the
// refresh and poll threads). A thread may run a run loop of its own
// (RunLoop::current()->run()); it ends when its body returns.

#include <cstddef>
#include <functional>
#include <string>

namespace foundation {

class Thread {
public:
    static void detach(std::function<void()> body, std::string name = {});
    // Threads started and not yet ended.
    static std::size_t liveCount();
    static bool isMainThread();
};

}  // namespace foundation
