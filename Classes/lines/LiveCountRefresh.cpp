/*
 * Runs live-count polling on a detached thread that has its own run loop and a repeating timer.
 * Each tick reads the route, segment and station count under mutex_, builds a request, hands it to
 * ticks_ with callbacks that carry the segment asked for, and starts it. mutex_ guards the
 * segment, the station count, the started and stopped flags, the timer and the run loop. The
 * object must be owned by a shared_ptr before start, because start and threadBody call
 * shared_from_this. stop is final; threadBody checks stopped_ under the lock before it installs
 * its timer, so a stop that comes early still ends the thread.
 */
#include "lines/LiveCountRefresh.h"

#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"

LiveCountRefresh::LiveCountRefresh(std::string routeID, Reply onFinish, Reply onFailure, MakeRows makeRows)
    : routeID_(std::move(routeID)),
      onFinish_(std::move(onFinish)),
      onFailure_(std::move(onFailure)),
      makeRows_(std::move(makeRows)),
      ticks_(net::ReplyOrder::Older::Kept) {}

void LiveCountRefresh::start() {
    {
        std::lock_guard lock(mutex_);
        // A second start, or a start after stop, does nothing.
        if (started_ || stopped_) return;
        started_ = true;
    }
    // self keeps this object alive for as long as the thread body runs.
    auto self = shared_from_this();
    foundation::Thread::detach([self] { self->threadBody(); }, "live counts");
}

void LiveCountRefresh::threadBody() {
    // The loop is never run on the main thread.
    if (foundation::Thread::isMainThread()) return;
    auto loop = foundation::RunLoop::current();
    auto period = PublicMethod::getSetData("RefreshInterval").intValue();
    // A stored period the settings page never offers (0, negative) would spin.
    if (period < 1) period = 30;
    // The timer holds only a weak pointer, so it does not keep this object alive.
    std::weak_ptr<LiveCountRefresh> weak = shared_from_this();
    auto timer = foundation::Timer::make(double(period), true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->tick();
    });
    {
        std::lock_guard lock(mutex_);
        // stop came first: the thread ends without adding the timer or running the loop.
        if (stopped_) {
            foundation::log("多线程结束");
            return;
        }
        // Any earlier timer is invalidated before it is replaced.
        if (timer_) timer_->invalidate();
        timer_ = timer;
        loop_ = loop;
    }
    loop->addTimer(timer);
    // Blocks until the loop has nothing left, which happens once stop invalidates the timer.
    loop->run();
    foundation::log("多线程结束");
}

void LiveCountRefresh::tick() {
    std::string url, segmentID;
    std::size_t stations = 0;
    {
        // The values are copied under the lock, so a setSegmentID during the tick cannot mix an
        // old segment with a new station count.
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        segmentID = segmentID_;
        stations = stations_;
        url = foundation::format("%@RouteID=%@&Segmentid=%@", PublicMethod::getRealTimequery(),
                                 URLEncodedString(routeID_), URLEncodedString(segmentID));
    }
    foundation::logURL(url);
    auto request = net::HttpRequest::make(url);
    request->setTimeout(5);
    // makeRows_ runs outside the lock, on the refresh thread.
    if (makeRows_) makeRows_(*request, stations);
    auto finish = onFinish_;
    auto failure = onFailure_;
    {
        std::lock_guard lock(mutex_);
        // Checked again because the lock was released while the request was built; after a stop
        // the request is never tracked or started.
        if (stopped_) return;
        // A tick's reply shows only while no later tick's has shown.
        ticks_.track(
            request, [finish, segmentID](net::HttpRequest& r) { finish(r, segmentID); },
            [failure, segmentID](net::HttpRequest& r) { failure(r, segmentID); });
    }
    request->startAsynchronous();
}

// It takes effect at the next tick; a request already sent keeps its old segment.
void LiveCountRefresh::setSegmentID(const std::string& segmentID, std::size_t stations) {
    std::lock_guard lock(mutex_);
    segmentID_ = segmentID;
    stations_ = stations;
}

void LiveCountRefresh::pause() {
    std::lock_guard lock(mutex_);
    // A fire date in the distant future holds the timer; resume's distant past makes it fire at
    // once.
    if (timer_) timer_->setFireDate(foundation::distantFuture());
}

void LiveCountRefresh::resume() {
    std::lock_guard lock(mutex_);
    if (timer_) timer_->setFireDate(foundation::distantPast());
}

void LiveCountRefresh::stop() {
    std::shared_ptr<foundation::Timer> timer;
    std::shared_ptr<foundation::RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        // Moving timer_ out makes hasTimer report false from now on.
        timer = std::move(timer_);
        loop = loop_.lock();
    }
    // Also a reply whose transfer ended and that is still being read.
    ticks_.cancelAll();
    if (!timer) return;
    // Invalidated on its own thread, whose run loop then has nothing left and returns.
    if (loop) {
        // perform hands the invalidation to the refresh thread's run loop; without a loop it is
        // done here.
        loop->perform([timer] { timer->invalidate(); });
    } else {
        timer->invalidate();
    }
}

bool LiveCountRefresh::hasTimer() const {
    std::lock_guard lock(mutex_);
    return timer_ != nullptr;
}

bool LiveCountRefresh::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}
