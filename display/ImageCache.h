#pragma once

// Pictures decoded for drawing. A picture is decoded once, on a worker
// thread and never during a frame, at the largest size it is drawn in device
// pixels (never larger than its own size: cairo scales it up as it draws);
// every smaller size it is drawn at is made from that decoded copy, a few of
// them kept, so drawing it again copies pixels. The picture is decoded again
// only when it is drawn larger than it was decoded, or after the cache let
// it go. Until its decode is done a picture draws as the nearest size it has
// decoded, or not at all; when it is done, every window redraws. The
// decodes a frame asks for start when the frame ends, so that a picture
// drawn at several sizes in one frame is decoded once, at the largest. The
// cache keeps to a budget in bytes, the pictures drawn longest ago going
// first. A named picture is known by its file, a picture made from bytes for
// as long as that picture lives. PNG is decoded with cairo, JPEG (baseline,
// progressive, CMYK) with libjpeg-turbo, scaled down while it is decoded
// when it is drawn small; a broken or truncated file gives no surface and
// the caller draws nothing (an image view's background stays). surfaceFor
// and the frame are for the main thread.
//
// The picture pipeline (docs/architecture.md, "A picture"): services::ImageLoader
// -> ui::Image -> ui::ImageView or web::WebPageView -> display::draw::image -> display::ImageCache.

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
    // Decoded bytes kept at most. A picture is decoded at no more pixels
    // than the surface it is drawn on (draw::image), the phone's screen at
    // its scale of 2 is some 3 MB, so it holds a score of full-screen
    // pictures; the picture just drawn stays whatever its size.
    static constexpr std::size_t kBudget = std::size_t(64) << 20;
    // Sizes made from a decoded picture kept at most, besides the decoded one.
    static constexpr std::size_t kSizesPerPicture = 3;
    // Bytes of the files of pictures waiting for a decode at most (one
    // picture waits whatever its size); beyond it those asked for longest
    // ago are dropped, and asked for again if they are drawn again.
    static constexpr std::size_t kWaitingBytes = std::size_t(64) << 20;
    // Decoder threads at most, and the pixel bytes they may decode at once
    // (a single larger picture is decoded alone).
    static constexpr std::size_t kDecoders = 2;
    static constexpr std::size_t kDecodingBytes = std::size_t(64) << 20;

    // Held while a frame is drawn: the decodes it asks for start when it
    // ends, each at the largest size the frame drew the picture.
    class Frame {
    public:
        Frame();
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
        // Whether a picture drawn in this frame was not ready at its size.
        bool missed() const;

    private:
        std::uint64_t missesBefore_;
    };

    // The picture to be drawn over width x height device pixels: of that
    // size, or of the picture's own size when it is drawn at about that size
    // or larger (the picture's own size along an axis it is stretched
    // along). While its decode is pending: the nearest size decoded, or
    // null with *decoding set; null too when it cannot be decoded.
    static SurfaceRef surfaceFor(const std::shared_ptr<ui::Image>& image, int width, int height,
                                 bool* decoding = nullptr);
    // ui::Image::named, remembered per resources folder for names a view
    // keeps only as text (text-field backgrounds), so a frame reads no files.
    static std::shared_ptr<ui::Image> named(const std::string& name);
    static void clear();
    // Waits until the decodes asked for are done (a screenshot, which is not
    // a rider's frame, shows the pictures it draws).
    static void waitForDecodes();

    // PNG bytes as an image surface; null for anything else, and for
    // pictures too large to hold (a hostile header may claim any size).
    static SurfaceRef decodePNG(const std::string& bytes);
    // JPEG bytes likewise; the size is read from the header first, so an
    // absurd size is refused before any pixel memory is taken. Given a size
    // (both sides above 0), the picture is decoded at the smallest of
    // libjpeg-turbo's scales that still covers it, else at its own size.
    // CMYK pictures are turned into RGB (those with an APP14 segment, which
    // states the colour transform, stored inverted).
    static SurfaceRef decodeJPEG(const std::string& bytes, int atLeastWidth = 0, int atLeastHeight = 0);

    // For tests and benchmarks: pictures decoded since the program started,
    // the bytes the cache holds now, and a budget in place of kBudget (0
    // puts kBudget back).
    static std::uint64_t decodeCount();
    static std::size_t heldBytes();
    static void setBudget(std::size_t bytes);
};

}  // namespace display
