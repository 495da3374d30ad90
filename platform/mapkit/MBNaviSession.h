#pragma once

// The kit's navigation session: one per app, given parameters and a weak
// delegate once the engine is ready. During route guidance the session asks
// its delegate to show the junction view (MBExpandView). The app itself
// starts no route, so the request only comes from simulateExpandViewRequest.
// Main thread only.

#include <memory>

namespace mapkit {

struct MBNaviSessionParams {
    enum class RouteRule { Fastest, Shortest, AvoidTolls };

    RouteRule routeRule = RouteRule::Fastest;
    bool voicePrompts = true;
    // How far off the route, in metres, the rider may be before a new route is sought.
    int rerouteDistance = 50;

    static MBNaviSessionParams defaultParams() { return {}; }
    bool operator==(const MBNaviSessionParams&) const = default;
};

class MBNaviSessionDelegate {
public:
    virtual ~MBNaviSessionDelegate() = default;
    // The guidance reached a junction: the delegate enables and sizes the expand view.
    virtual void naviSessionExpandViewShow() {}
};

class MBNaviSession {
public:
    static MBNaviSession& sharedInstance();

    const MBNaviSessionParams& params() const { return params_; }
    void setParams(const MBNaviSessionParams& params) { params_ = params; }
    void setDelegate(std::weak_ptr<MBNaviSessionDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MBNaviSessionDelegate> delegate() const { return delegate_.lock(); }

    // What guidance does at a junction; returns whether a delegate was there to answer.
    bool simulateExpandViewRequest();

    // Default parameters and no delegate; MBEngine::reset calls it.
    void reset();

private:
    MBNaviSession() = default;
    MBNaviSessionParams params_;
    std::weak_ptr<MBNaviSessionDelegate> delegate_;
};

}  // namespace mapkit
