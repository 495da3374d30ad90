#include "net/ReplyOrder.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace net {

struct ReplyOrder::State {
    explicit State(Older o) : older(o) {}

    const Older older;
    mutable std::mutex mutex;
    std::uint64_t sent = 0;   // the number of the newest request sent
    std::uint64_t shown = 0;  // the number of the newest reply let through
    struct Sent {
        std::uint64_t number;
        std::weak_ptr<HttpRequest> request;
    };
    // Requests sent that may still be on their way, oldest first.
    std::vector<Sent> onTheirWay;

    // Forgets requests that are over. With mutex held.
    void prune() {
        std::erase_if(onTheirWay, [](const Sent& s) {
            auto r = s.request.lock();
            return !r || r->isDelivered() || r->isCancelled();
        });
    }

    // Takes the requests numbered below `number` out of the list.
    std::vector<std::shared_ptr<HttpRequest>> takeOlder(std::uint64_t number) {
        std::vector<std::shared_ptr<HttpRequest>> older;
        std::erase_if(onTheirWay, [&](const Sent& s) {
            if (s.number >= number) return false;
            if (auto r = s.request.lock()) older.push_back(std::move(r));
            return true;
        });
        return older;
    }

    // Whether the reply of request `number` may be shown; if so, it is the
    // newest shown, and the requests before it still on their way go.
    bool letThrough(std::uint64_t number) {
        std::vector<std::shared_ptr<HttpRequest>> stale;
        {
            std::lock_guard lock(mutex);
            if (number <= shown) return false;
            if (older == Older::Replaced && number != sent) return false;
            shown = number;
            stale = takeOlder(number);
        }
        for (const auto& r : stale) r->cancel();
        return true;
    }
};

ReplyOrder::ReplyOrder(Older older) : state_(std::make_shared<State>(older)) {}

ReplyOrder::~ReplyOrder() { cancelAll(); }

void ReplyOrder::track(const std::shared_ptr<HttpRequest>& request, HttpRequest::Callback onFinish,
                       HttpRequest::Callback onFailure) {
    if (!request) return;
    std::uint64_t number;
    std::vector<std::shared_ptr<HttpRequest>> replaced;
    {
        std::lock_guard lock(state_->mutex);
        state_->prune();
        number = ++state_->sent;
        if (state_->older == Older::Replaced) replaced = state_->takeOlder(number);
        state_->onTheirWay.push_back({number, request});
    }
    for (const auto& r : replaced) r->cancel();
    std::weak_ptr<State> weak = state_;
    auto checked = [weak, number](HttpRequest::Callback callback) -> HttpRequest::Callback {
        if (!callback) return {};
        return [weak, number, callback = std::move(callback)](HttpRequest& r) {
            auto state = weak.lock();
            if (!state || !state->letThrough(number)) return;
            callback(r);
        };
    };
    request->setOnFinish(checked(std::move(onFinish)));
    request->setOnFailure(checked(std::move(onFailure)));
}

void ReplyOrder::cancelAll() {
    std::vector<std::shared_ptr<HttpRequest>> all;
    {
        std::lock_guard lock(state_->mutex);
        all = state_->takeOlder(state_->sent + 1);
    }
    for (const auto& r : all) r->cancel();
}

bool ReplyOrder::waiting() const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->onTheirWay.begin(), state_->onTheirWay.end(), [](const State::Sent& s) {
        auto r = s.request.lock();
        return r && !r->isDelivered() && !r->isCancelled();
    });
}

std::shared_ptr<HttpRequest> ReplyOrder::newest() const {
    std::lock_guard lock(state_->mutex);
    if (state_->onTheirWay.empty() || state_->onTheirWay.back().number != state_->sent) return nullptr;
    return state_->onTheirWay.back().request.lock();
}

}  // namespace net
