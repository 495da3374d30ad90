/*
 * Stores observers in one mutex-guarded list of entries matched by name and optional sender. post
 * copies matching observers and their locked owners out under the lock and calls them after
 * releasing it, so observers may add or remove observers while being called.
 */
#include "NotificationCenter.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, std::weak_ptr<void> owner,
                                                          Observer observer, const void* object) {
    std::lock_guard lock(mutex_);
    const Token token = next_++;
    const void* key = nullptr;
    // The owner's address is taken once here for removeObserversOf; an owner already gone gets a
    // null key.
    if (auto strong = owner.lock()) key = strong.get();
    // The observer sits behind a shared_ptr so a post in progress keeps it even if its entry is
    // removed meanwhile.
    entries_.push_back({token, name, std::move(owner), key, object, std::make_shared<Observer>(std::move(observer))});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; }),
                   entries_.end());
}

void NotificationCenter::removeObserversOf(const void* owner) {
    std::lock_guard lock(mutex_);
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.ownerKey == owner; }),
        entries_.end());
}

void NotificationCenter::post(const std::string& name, const Value& userInfo, const void* object) {
    struct Call {
        std::shared_ptr<void> owner;
        std::shared_ptr<Observer> observer;
    };
    std::vector<Call> calls;
    {
        std::lock_guard lock(mutex_);
        // Each post also prunes entries whose owner has died.
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.owner.expired(); }),
                       entries_.end());
        for (const auto& e : entries_) {
            if (e.name != name) continue;
            if (e.object && e.object != object) continue;
            // Holding the owner keeps it alive while its observer runs, even if it is released
            // elsewhere meanwhile.
            if (auto strong = e.owner.lock()) calls.push_back({std::move(strong), e.observer});
        }
    }
    const Notification n{name, userInfo, object};
    for (auto& c : calls) (*c.observer)(n);
}

}  // namespace foundation
