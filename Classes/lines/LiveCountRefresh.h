#pragma once

// The refresh thread of the line detail: a thread with its own run loop and
// a repeating timer of the rider's period whose tick starts one asynchronous
// live-count request. The page talks to it from the main thread only; the
// thread reads the line and direction it asks for under a lock, so a tick
// sees either the old or the new direction, and the tick's reply carries the
// direction it was asked for. Nothing here holds the page: replies reach it
// through the weak callbacks the page gives.
//
// Stop is for good: the timer is invalidated on the refresh thread (so its
// run loop returns and the thread ends), running ticks are cancelled with
// their callbacks cleared, and a stop that comes before the thread has
// scheduled its timer still ends the thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"

class LiveCountRefresh : public std::enable_shared_from_this<LiveCountRefresh> {
public:
    // On the main thread, with the reply and the Segmentid the request carried.
    using Reply = std::function<void(net::HttpRequest&, const std::string& segmentID)>;

    // makeRows (if given) sets up each tick's request before it starts (its
    // row maker, see HttpRequest::setRowMaker), with the station count of
    // the direction asked for. It runs on the refresh thread.
    using MakeRows = std::function<void(net::HttpRequest&, std::size_t stations)>;
    LiveCountRefresh(std::string routeID, Reply onFinish, Reply onFailure, MakeRows makeRows = {});

    // Starts the thread (once); the period is read from the settings when it runs.
    void start();
    // The direction the ticks ask for, and how many stations it has.
    void setSegmentID(const std::string& segmentID, std::size_t stations = 0);
    // Pause: no tick until resume; resume fires a tick at once, then every period.
    void pause();
    void resume();
    void stop();

    bool hasTimer() const;
    bool isStopped() const;

private:
    void threadBody();
    void tick();

    mutable std::mutex mutex_;
    const std::string routeID_;
    std::string segmentID_;
    std::size_t stations_ = 0;
    Reply onFinish_, onFailure_;
    MakeRows makeRows_;
    bool started_ = false;
    bool stopped_ = false;
    std::shared_ptr<foundation::Timer> timer_;
    std::weak_ptr<foundation::RunLoop> loop_;
    net::ReplyOrder ticks_;
};
