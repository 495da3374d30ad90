#pragma once

// QR-code pictures made in the test with zxing-cpp's writer, as PNG bytes.

#include <cairo.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/PngSurface.h"

namespace querytest {

inline std::string pngOf(cairo_surface_t* surface) { return testsupport::pngBytes(surface); }

// A QR code of these bytes in byte mode, without a character-set mark (as
// the operator's station codes are printed), or of UTF-8 text with its mark.
inline std::string qrPng(const std::string& bytes, bool utf8Marked = false) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(4);
    ZXing::BitMatrix matrix;
    if (utf8Marked) {
        writer.setEncoding(ZXing::CharacterSet::UTF8);
        matrix = writer.encode(bytes, 200, 200);
    } else {
        // Latin-1 code points stand for the bytes; the writer's default marks no set.
        std::wstring raw;
        for (unsigned char c : bytes) raw.push_back(wchar_t(c));
        matrix = writer.encode(raw, 200, 200);
    }
    const int w = matrix.width(), h = matrix.height();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = matrix.get(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
            std::memcpy(data + y * stride + x * 4, &px, 4);
        }
    }
    cairo_surface_mark_dirty(s);
    std::string png = pngOf(s);
    cairo_surface_destroy(s);
    return png;
}

// A picture with no code in it.
inline std::string blankPng() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 120);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png = pngOf(s);
    cairo_surface_destroy(s);
    return png;
}

}  // namespace querytest
