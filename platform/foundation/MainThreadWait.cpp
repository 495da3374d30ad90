/*
 * Keeps one main-thread hook and runs it from waits on the main thread, slicing each wait into
 * frame-long pieces with a hook call before each piece.
 */
#include "MainThreadWait.h"

#include <memory>

#include "RunLoop.h"

namespace foundation {

namespace {

// Set and read on the main thread only.
std::function<void()>& hook() {
    // Allocated and never freed, so the hook outlives static destruction.
    static auto* h = new std::function<void()>;
    return *h;
}

// Guards against reentry: a wait made inside the hook does not run the hook again.
bool inHook = false;

}  // namespace

void setMainThreadWaitHook(std::function<void()> h) {
    if (!RunLoop::isMainThread()) return;
    hook() = std::move(h);
}

bool mainThreadWaitHookInstalled() { return RunLoop::isMainThread() && hook() != nullptr; }

void runMainThreadWaitHook() {
    if (!RunLoop::isMainThread() || inHook || !hook()) return;
    inHook = true;
    // A copy: the hook may remove itself.
    auto h = hook();
    h();
    inHook = false;
}

bool waitWhileDrawing(activity::Waiter& waiter, std::chrono::steady_clock::duration limit) {
    // Off the main thread, or with no hook, this is one plain wait.
    if (!RunLoop::isMainThread() || !hook()) return waiter.wait(limit);
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        runMainThreadWaitHook();
        const auto now = std::chrono::steady_clock::now();
        // At the deadline it reports only whether the waiter was already woken, without waiting
        // further.
        if (now >= end) return waiter.woken();
        const auto slice = std::min<std::chrono::steady_clock::duration>(kMainThreadWaitFrame, end - now);
        if (waiter.wait(slice)) return true;
    }
}

}  // namespace foundation
