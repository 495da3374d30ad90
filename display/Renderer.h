#pragma once

// Draws a view tree as the phone would show it, with cairo and Pango: each
// view that is not hidden and not fully transparent, in tree order, at its
// presentation values (so animations show while they run): background and
// corners, shadow and border, its own content (text, pictures, controls,
// map markers and lines), then its subviews, clipped where the view clips
// and shifted by its bounds origin (scroll views). Needs no display server.
// Main thread only, like the views it reads.

#include <cairo.h>

#include <string>

#include "foundation/Clock.h"
#include "ui/View.h"

namespace display {

class Renderer {
public:
    // The tree under root (root at the top left, whatever its own position)
    // as PNG bytes, scale pixels per point (the phone's 2 by default; a
    // scale that is not a positive number is taken as 2).
    static std::string renderPNG(const ui::View& root, double scale = 2);
    // renderPNG written to a file; false when it cannot be written.
    static bool writePNG(const ui::View& root, const std::string& path, double scale = 2);
    // Draws the tree under root onto cr in points: root's top left at cr's
    // origin, in cr's current transformation (scale it for pixels).
    static void render(cairo_t* cr, const ui::View& root);

    // Whether anything shown under root moves by itself now, drawn from the
    // clock (a timed animation, a spinning wheel, a scrolling marquee): a
    // window keeps redrawing while it does. A decelerating scroll view steps
    // on a timer of its own, and each step is a change of the view.
    static bool isMoving(const ui::View& root);
    // When the picture under root next changes by itself, seen at now: now
    // while something moves all the time (a timed animation, a marquee on
    // its way), the next step of a spinning wheel (twelve a second), the end
    // of a marquee's pause; distantFuture() when nothing will. A window
    // draws then and sleeps in between.
    static foundation::TimePoint nextMotion(const ui::View& root, foundation::TimePoint now);
};

}  // namespace display
