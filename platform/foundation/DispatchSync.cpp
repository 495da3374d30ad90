#include "DispatchSync.h"

#include <chrono>
#include <memory>

#include "Activity.h"
#include "RunLoop.h"

namespace foundation {

namespace {

// Wakes the waiting thread when the block has run, or when the block is
// dropped unrun: whichever comes first.
class WakeOnRelease {
public:
    explicit WakeOnRelease(std::shared_ptr<activity::Waiter> waiter) : waiter_(std::move(waiter)) {}
    ~WakeOnRelease() { waiter_->wake(); }
    WakeOnRelease(const WakeOnRelease&) = delete;
    WakeOnRelease& operator=(const WakeOnRelease&) = delete;
    void wake() { waiter_->wake(); }

private:
    std::shared_ptr<activity::Waiter> waiter_;
};

}  // namespace

void dispatchMainAndWait(std::function<void()> block) {
    if (RunLoop::isMainThread()) {
        if (block) block();
        return;
    }
    // Made here, so that it knows whether this thread counts as busy.
    auto waiter = std::make_shared<activity::Waiter>();
    auto release = std::make_shared<WakeOnRelease>(waiter);
    RunLoop::main()->perform([block = std::move(block), release = std::move(release)] {
        if (block) block();
        release->wake();
    });
    while (!waiter->wait(std::chrono::hours(1))) {
    }
}

}  // namespace foundation
