#pragma once

// The check of a map tap: a tap is looked at 0.3 s after it, on the main
// loop, so that a second tap of a double tap, or the click on a marker or
// callout that the same touch makes, is known by then. Only a single tap
// that no click came with is handed on to be named. One check per map page;
// the page runs it only while it lives and is open. Main thread only.

#include <memory>
#include <optional>

#include "foundation/Dispatch.h"
#include "mapkit/MapPoint.h"

class MapTapCheck {
public:
    static constexpr double kDelaySeconds = 0.3;

    // Remembers the tap's count and point and runs page's check operation
    // kDelaySeconds later, while the page lives and is open.
    template <class Page>
    void tapped(Page& page, int tapCount, mapkit::MapPoint pos, void (Page::*check)()) {
        tapCount_ = tapCount;
        tapPoint_ = pos;
        std::weak_ptr<Page> weak = page.template sharedAs<Page>();
        foundation::dispatchMainAfter(kDelaySeconds, [weak, check] {
            auto self = weak.lock();
            if (self && !self->isClosed()) ((*self).*check)();
        });
    }

    // A marker or callout was clicked: the touch's tap names nothing.
    void markAnnotationClick() { isAnnotationClicking_ = true; }
    bool isAnnotationClicking() const { return isAnnotationClicking_; }

    // The check itself: the point to name for a single tap without a click;
    // nothing otherwise. A pending click is used up by the check.
    std::optional<mapkit::MapPoint> pointToName();

private:
    int tapCount_ = 0;
    mapkit::MapPoint tapPoint_;
    bool isAnnotationClicking_ = false;
};
