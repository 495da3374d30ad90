#pragma once

// What the main thread does while it blocks (a synchronous request, the
// reading of its reply): the window goes on drawing. The window installs a
// hook that draws a frame when its picture changed or moves, and leaves the
// rider's input waiting in its queue, to be handled once the main thread
// runs its loop again; a wait on the main thread runs that hook about once a
// frame. Nothing of the app's own runs from the hook: no block, timer or
// input of the main loop.

#include <chrono>
#include <functional>

#include "Activity.h"

namespace foundation {

// How often a waiting main thread runs the hook.
constexpr std::chrono::milliseconds kMainThreadWaitFrame{16};

// Installs the hook (an empty function removes it). Main thread only.
void setMainThreadWaitHook(std::function<void()> hook);
// Whether a hook is installed. Main thread only.
bool mainThreadWaitHookInstalled();
// Runs the hook, if one is installed and it is not running already (a wait
// inside the hook runs nothing). Main thread only.
void runMainThreadWaitHook();
// Blocks the calling thread until waiter is woken or the real-time limit
// passes (false). On the main thread the hook runs about once a frame
// meanwhile, and once as the wait begins.
bool waitWhileDrawing(activity::Waiter& waiter, std::chrono::steady_clock::duration limit);

}  // namespace foundation
