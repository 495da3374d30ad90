#pragma once

// Pictures decoded for drawing. Decoding a PNG every frame would stall the
// window, so decoded surfaces are kept: a named picture by its file, a
// picture made from bytes for as long as that picture lives. PNG is decoded
// with cairo, JPEG (baseline and progressive) with libjpeg-turbo; a broken or
// truncated file gives no surface and the caller draws nothing (an image
// view's background stays). Main thread only.

#include <cairo.h>

#include <memory>
#include <string>

#include "ui/Image.h"

namespace display {

struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const {
        if (s) cairo_surface_destroy(s);
    }
};
// One reference to a surface, released when it goes.
using SurfaceRef = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

class ImageCache {
public:
    // The picture as an image surface, or null when it cannot be decoded.
    static SurfaceRef surfaceFor(const std::shared_ptr<ui::Image>& image);
    // ui::Image::named, remembered per resources folder for names a view
    // keeps only as text (text-field backgrounds), so a frame reads no files.
    static std::shared_ptr<ui::Image> named(const std::string& name);
    static void clear();

    // PNG bytes as an image surface; null for anything else, and for
    // pictures too large to hold (a hostile header may claim any size).
    static SurfaceRef decodePNG(const std::string& bytes);
    // JPEG bytes likewise; the size is read from the header first, so an
    // absurd size is refused before any pixel memory is taken.
    static SurfaceRef decodeJPEG(const std::string& bytes);
};

}  // namespace display
