#pragma once

// The junction view that route guidance shows at a junction: switched on and
// sized by the app (class operations, as the app calls them without holding
// a view). Off and of no size until the app sets it. Main thread only.

#include "ui/Geometry.h"

namespace mapkit {

class MBExpandView {
public:
    static void setEnable(bool enabled);
    static bool isEnabled();
    // Sizes in points; a negative size is taken as 0.
    static void setViewWidth(double width, double height);
    static ui::Size viewSize();
    // Off, 0 x 0; MBEngine::reset calls it.
    static void reset();
};

}  // namespace mapkit
