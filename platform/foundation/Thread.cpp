#include "Thread.h"

#include <atomic>
#include <pthread.h>
#include <thread>

#include "Activity.h"
#include "RunLoop.h"

namespace foundation {

namespace {
std::atomic<std::size_t> gLive{0};
}

void Thread::detach(std::function<void()> body, std::string name) {
    // Counted busy from here, so a settling test clock never sees a gap
    // between the start and the first step of the new thread.
    activity::addBusy();
    ++gLive;
    std::thread([body = std::move(body), name = std::move(name)]() mutable {
        if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        activity::markCurrentThreadTracked();
        body();
        body = nullptr;
        RunLoop::currentThreadEnding();
        --gLive;
        activity::removeBusy();
    }).detach();
}

std::size_t Thread::liveCount() { return gLive.load(); }

bool Thread::isMainThread() { return RunLoop::isMainThread(); }

}  // namespace foundation
