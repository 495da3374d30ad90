/*
 * Converts the stored window location into a given view's coordinates.
 */
#include "ui/GestureRecognizer.h"

#include "ui/View.h"

namespace ui {

Point GestureRecognizer::locationIn(const View& v) const { return v.convertPointFromWindow(location_); }

}  // namespace ui
