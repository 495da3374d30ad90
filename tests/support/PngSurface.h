#pragma once

// A PNG (a screenshot, say) decoded from its bytes into a cairo image
// surface, for tests that look at the pixels drawn, and a surface written
// out as PNG bytes, for pictures a test serves.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace testsupport {

// The surface of png; the caller destroys it. A broken file gives a surface
// in an error state (see cairo_surface_status).
inline cairo_surface_t* surfaceFromPng(const std::string& png) {
    struct Reader {
        const std::string& bytes;
        std::size_t at = 0;
    } reader{png};
    return cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes.data() + r->at, length);
            r->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
}

// The pixels of a PNG drawn at one pixel per point, read by point.
class PngPixels {
public:
    struct Rgb {
        int r, g, b;
    };
    explicit PngPixels(const std::string& png) : surface_(surfaceFromPng(png)) {}
    ~PngPixels() { cairo_surface_destroy(surface_); }
    PngPixels(const PngPixels&) = delete;
    PngPixels& operator=(const PngPixels&) = delete;

    Rgb at(double x, double y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + int(y) * stride) + int(x);
        return {int((*px >> 16) & 0xff), int((*px >> 8) & 0xff), int(*px & 0xff)};
    }

private:
    cairo_surface_t* surface_;
};

// The surface as PNG bytes.
inline std::string pngBytes(cairo_surface_t* surface) {
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

}  // namespace testsupport
