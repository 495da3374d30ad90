/*
 * Keeps the junction view's switch and size in one function-local static that the class operations
 * read and write.
 */
#include "mapkit/MBExpandView.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

struct ExpandViewState {
    bool enabled = false;
    ui::Size size;
};

ExpandViewState& state() {
    static ExpandViewState s;
    return s;
}

// Infinities and NaN become 0 as well, so the stored size is always finite and non-negative.
double nonNegative(double v) { return std::isfinite(v) ? std::max(v, 0.0) : 0.0; }

}  // namespace

void MBExpandView::setEnable(bool enabled) { state().enabled = enabled; }

bool MBExpandView::isEnabled() { return state().enabled; }

void MBExpandView::setViewWidth(double width, double height) { state().size = {nonNegative(width), nonNegative(height)}; }

ui::Size MBExpandView::viewSize() { return state().size; }

void MBExpandView::reset() { state() = {}; }

}  // namespace mapkit
