#pragma once

// The one check by which a page never shows a reply older than one it has
// already shown, nor the reply of a request it has replaced. Replies come
// back in another order than their requests went out: a small reply is not
// read ahead and a big one is, on one of several readers, and a transfer
// that ended is still read before it is delivered. A page sends the requests
// of one kind (its suggestions, its live refresh, its list) through one
// order, which gives each request the page's callbacks wrapped in the check:
//
// - Older::Replaced: a new request replaces those sent before it; any of them
//   not delivered yet is cancelled with its callbacks cleared, and its reply,
//   transferred or not, is dropped unread.
// - Older::Kept: earlier requests go on, and the first reply delivered wins
//   over every request sent before it: those still on their way are then
//   cancelled, so that none of their replies shows over the newer one.
//
// Failures go through the same check (a replaced request's failure says
// nothing). Thread-safe: a refresh thread may send requests, the callbacks
// run on the thread that delivers them (the main thread). The callbacks hold
// nothing of the order: once it is gone (its page with it) they run nothing.

#include <cstdint>
#include <memory>

#include "net/HttpRequest.h"

namespace net {

class ReplyOrder {
public:
    enum class Older { Replaced, Kept };

    explicit ReplyOrder(Older older = Older::Replaced);
    // Cancels every request still on its way.
    ~ReplyOrder();
    ReplyOrder(const ReplyOrder&) = delete;
    ReplyOrder& operator=(const ReplyOrder&) = delete;

    // Gives request onFinish and onFailure, run only while its reply may be
    // shown, and (Older::Replaced) cancels those sent before it. Call before
    // the request starts; the caller starts it.
    void track(const std::shared_ptr<HttpRequest>& request, HttpRequest::Callback onFinish,
               HttpRequest::Callback onFailure = {});
    // The same with a page's own methods, run only while the page lives.
    template <class Page>
    void track(const std::shared_ptr<HttpRequest>& request, const std::weak_ptr<Page>& page,
               void (Page::*onFinish)(HttpRequest&), void (Page::*onFailure)(HttpRequest&)) {
        track(
            request,
            [page, onFinish](HttpRequest& r) {
                if (auto p = page.lock()) (p.get()->*onFinish)(r);
            },
            [page, onFailure](HttpRequest& r) {
                if (auto p = page.lock()) (p.get()->*onFailure)(r);
            });
    }
    // Cancels every request still on its way, with its callbacks cleared: the
    // page closes, or what they were asked for is no longer shown.
    void cancelAll();
    // Whether a request sent through this order is still on its way (neither
    // delivered nor cancelled).
    bool waiting() const;
    // The newest request sent through this order, while it lives.
    std::shared_ptr<HttpRequest> newest() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace net
