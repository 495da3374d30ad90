#include "trip/MapTapCheck.h"

std::optional<mapkit::MapPoint> MapTapCheck::pointToName() {
    if (isAnnotationClicking_) {
        isAnnotationClicking_ = false;
        return std::nullopt;
    }
    if (tapCount_ != 1) return std::nullopt;
    // The point the map reported under the finger: a pan or zoom within the
    // delay moves nothing that is named.
    return tapPoint_;
}
