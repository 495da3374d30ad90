#include "trip/MapTapCheck.h"

std::optional<mapkit::MapPoint> MapTapCheck::pointToName() {
    if (isAnnotationClicking_) {
        isAnnotationClicking_ = false;
        return std::nullopt;
    }
    if (tapCount_ != 1) return std::nullopt;
    // The map never rotates: the tap's map point is kept as reported.
    return tapPoint_;
}
