#pragma once

// Named notifications with a user-info value. Observers are held weakly
// through an owner: once the owner is gone its observers are dropped.
// Posting calls the observers on the posting thread, in the order they were added.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Value.h"

namespace foundation {

struct Notification {
    std::string name;
    Value userInfo;
    const void* object = nullptr;  // the sender, when it matters (a text field)
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // object: only notifications from this sender (nullptr: from any).
    Token addObserver(const std::string& name, std::weak_ptr<void> owner, Observer observer,
                      const void* object = nullptr);
    void removeObserver(Token token);
    // Removes every observer of this owner.
    void removeObserversOf(const void* owner);
    void post(const std::string& name, const Value& userInfo = {}, const void* object = nullptr);

private:
    struct Entry {
        Token token;
        std::string name;
        std::weak_ptr<void> owner;
        const void* ownerKey;
        const void* object;
        std::shared_ptr<Observer> observer;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace foundation
