#pragma once

// Running a block on the main thread and waiting until it has run, for a
// thread that must hand screen work to the main thread and go on only after
// it. Called on the main thread, the block runs at once.

#include <functional>

namespace foundation {

// Blocks the calling thread until the main run loop has run block. While it
// waits the thread does not count as busy, so a test clock that settles runs
// the main loop meanwhile. A block that the main loop drops without running
// (its loop torn down) also ends the wait.
void dispatchMainAndWait(std::function<void()> block);

}  // namespace foundation
