#pragma once

// Handing work to the main thread, now or after a delay on the application clock.

#include <functional>
#include <memory>

#include "Timer.h"

namespace foundation {

void dispatchMain(std::function<void()> block);

// Runs block on the main run loop after delaySeconds; invalidate the returned
// timer to cancel it.
std::shared_ptr<Timer> dispatchMainAfter(double delaySeconds, std::function<void()> block);

}  // namespace foundation
