/*
 * Hands a block to the main run loop, either queued to run next or wrapped in a timer, added for
 * common modes, that calls it after the delay.
 */
#include "Dispatch.h"

namespace foundation {

void dispatchMain(std::function<void()> block) { RunLoop::main()->perform(std::move(block)); }

std::shared_ptr<Timer> dispatchMainAfter(double delaySeconds, std::function<void()> block) {
    auto timer = Timer::make(delaySeconds, false, [block = std::move(block)](Timer&) { block(); });
    RunLoop::main()->addTimer(timer, true);
    return timer;
}

}  // namespace foundation
