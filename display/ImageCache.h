#pragma once

// Pictures decoded for drawing. Decoding a picture every frame would stall
// the window, so a picture is decoded once and kept at the size it is drawn
// in device pixels: every later draw of it at that size is a copy. A picture
// drawn at about its own size or larger is kept at its own size (never
// larger: cairo scales it up as it draws). Each picture keeps a few sizes at
// most, so that a picture drawn at a new size every frame cannot fill the
// cache, and the cache as a whole keeps to a budget in bytes, the pictures
// drawn longest ago going first. A named picture is known by its file, a
// picture made from bytes for as long as that picture lives. PNG is decoded
// with cairo, JPEG (baseline and progressive) with libjpeg-turbo, scaled down
// while it is decoded when it is drawn small; a broken or truncated file
// gives no surface and the caller draws nothing (an image view's background
// stays). Main thread only.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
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
    // Decoded bytes kept at most. The largest picture the image loader takes
    // is a quarter of it, so no picture pushes out all the others.
    static constexpr std::size_t kBudget = std::size_t(256) << 20;
    // Sizes kept of one picture at most.
    static constexpr std::size_t kSizesPerPicture = 3;

    // The picture to be drawn over width x height device pixels, or null
    // when it cannot be decoded. The surface is of that size, or of the
    // picture's own size when it is drawn at about that size or larger
    // (the picture's own size along an axis it is stretched along).
    static SurfaceRef surfaceFor(const std::shared_ptr<ui::Image>& image, int width, int height);
    // ui::Image::named, remembered per resources folder for names a view
    // keeps only as text (text-field backgrounds), so a frame reads no files.
    static std::shared_ptr<ui::Image> named(const std::string& name);
    static void clear();

    // PNG bytes as an image surface; null for anything else, and for
    // pictures too large to hold (a hostile header may claim any size).
    static SurfaceRef decodePNG(const std::string& bytes);
    // JPEG bytes likewise; the size is read from the header first, so an
    // absurd size is refused before any pixel memory is taken. Given a size
    // (both sides above 0), the picture is decoded at the smallest of
    // libjpeg-turbo's scales that still covers it, else at its own size.
    static SurfaceRef decodeJPEG(const std::string& bytes, int atLeastWidth = 0, int atLeastHeight = 0);

    // For tests and benchmarks: pictures decoded since the program started,
    // the bytes the cache holds now, and a budget in place of kBudget (0
    // puts kBudget back).
    static std::uint64_t decodeCount();
    static std::size_t heldBytes();
    static void setBudget(std::size_t bytes);
};

}  // namespace display
