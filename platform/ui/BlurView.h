#pragma once

// A view that blurs what lies beneath it (the platform's live blur): the
// display draws the picture under its frame softened by the blur radius, and
// the view's background colour over it as a tint, so that what shows through
// is colour and light only, never text that competes with the view's own.

#include "ui/View.h"

namespace ui {

class BlurView : public View {
public:
    explicit BlurView(Rect frame = {}, double blurRadius = 12) : View(frame), blurRadius_(blurRadius) {}

    // In points; 0 draws the tint alone.
    double blurRadius() const { return blurRadius_; }
    void setBlurRadius(double points) {
        blurRadius_ = points;
        changed();
    }

private:
    double blurRadius_;
};

}  // namespace ui
