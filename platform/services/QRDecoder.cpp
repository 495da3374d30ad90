/*
 * Turns PNG or JPEG bytes into an 8-bit grey image, reads one QR code from it, and chooses how the
 * code's bytes become UTF-8 text. readQRCode tries the cairo PNG path first and falls back to the
 * libjpeg-turbo path only when that gives nothing. Both paths produce a Grey with one byte per
 * pixel, from 0 for black to 255 for white. gbkToUtf8 applies the GBK text rule to raw bytes on
 * their own.
 */
#include "services/QRDecoder.h"

#include <cairo.h>
#include <iconv.h>
#include <turbojpeg.h>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1  // Result::text() as UTF-8
#endif
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <cstring>
#include <vector>

#include "foundation/Utf8.h"

namespace services {

namespace {

// One luminance byte per pixel, row after row with no padding, so pixels.size() is width * height;
// ZXing reads it as a Lum image view.
struct Grey {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// Read cursor over the PNG bytes for cairo's stream callback; at counts the bytes already handed
// out.
struct PngStream {
    const std::string* bytes;
    std::size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* s = static_cast<PngStream*>(closure);
    // cairo asks for exact lengths, so a request past the end is a read error; the surface then
    // fails and pngPixels returns nothing, just as for bytes that are not PNG.
    if (s->bytes->size() - s->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, s->bytes->data() + s->at, length);
    s->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::optional<Grey> pngPixels(const std::string& bytes) {
    PngStream stream{&bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &stream);
    std::optional<Grey> out;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Flushed before the pixel data is read directly, as cairo requires.
        cairo_surface_flush(surface);
        Grey g;
        g.width = cairo_image_surface_get_width(surface);
        g.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const cairo_format_t format = cairo_image_surface_get_format(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // A zero-sized surface or one without data gives nothing, which readQRCode treats as not a
        // picture.
        if (data && g.width > 0 && g.height > 0) {
            g.pixels.resize(std::size_t(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    unsigned char v = 255;
                    // An alpha-only image: full coverage is ink, so alpha 255 becomes 0 (black)
                    // and alpha 0 becomes 255 (white).
                    if (format == CAIRO_FORMAT_A8) {
                        v = 255 - data[y * stride + x];
                    } else {
                        std::uint32_t px;
                        // Each pixel is one native-endian 32-bit word holding alpha, red, green
                        // and blue from the high byte down; RGB24 leaves its alpha byte unused,
                        // hence the 255.
                        std::memcpy(&px, data + y * stride + x * 4, 4);
                        const unsigned a = format == CAIRO_FORMAT_RGB24 ? 255 : (px >> 24) & 0xFF;
                        // Integer luma weights that sum to 1000: opaque pure red gives
                        // 255*299/1000 = 76, and a fully transparent (0,0,0,0) pixel gives 0 + 255
                        // = 255.
                        const unsigned r = (px >> 16) & 0xFF, gr = (px >> 8) & 0xFF, b = px & 0xFF;
                        // Premultiplied: a transparent pixel reads as white paper.
                        v = static_cast<unsigned char>((r * 299 + gr * 587 + b * 114) / 1000 + (255 - a));
                    }
                    g.pixels[std::size_t(y) * g.width + x] = v;
                }
            }
            out = std::move(g);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

std::optional<Grey> jpegPixels(const std::string& bytes) {
    // Bytes that do not begin with the JPEG start-of-image marker are refused before libjpeg-turbo
    // is set up.
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return std::nullopt;
    tjhandle tj = tjInitDecompress();
    if (!tj) return std::nullopt;
    int w = 0, h = 0, sub = 0, space = 0;
    auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    std::optional<Grey> out;
    // Caps width * height from the header before the buffer is allocated: 8000 x 5000 (40 000 000
    // pixels) passes, while 8000 x 5001 gives nothing.
    constexpr long kMostPixels = 40L * 1000 * 1000;
    if (tjDecompressHeader3(tj, src, bytes.size(), &w, &h, &sub, &space) == 0 && w > 0 && h > 0 &&
        long(w) * h <= kMostPixels) {
        Grey g;
        g.width = w;
        g.height = h;
        g.pixels.resize(std::size_t(w) * h);
        // TJPF_GRAY has the library convert to one luminance byte per pixel, and pitch 0 packs
        // rows width bytes apart; if decoding fails, the Grey is dropped.
        if (tjDecompress2(tj, src, bytes.size(), g.pixels.data(), w, 0, h, TJPF_GRAY, 0) == 0) out = std::move(g);
    }
    tjDestroy(tj);
    return out;
}

// GBK byte ranges: a lead byte from 0x81 to 0xFE, followed by a trail byte from 0x40 to 0xFE other
// than 0x7F.
bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

}  // namespace

std::optional<std::string> gbkToUtf8(const std::string& bytes) {
    bool high = false;
    // Checks before iconv runs: each high byte must be a lead followed by a trail, and the pair is
    // skipped as one unit. For "A\xC4\xE3", A passes, C4 leads and E3 trails; a lone final 0xC4
    // fails.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) continue;
        if (!isGbkLead(c) || i + 1 >= bytes.size() || !isGbkTrail(static_cast<unsigned char>(bytes[i + 1])))
            return std::nullopt;
        high = true;
        ++i;
    }
    // Pure ASCII gives nothing here and is left to the UTF-8 branch of readQRCode.
    if (!high) return std::nullopt;
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // iconv takes a non-const input pointer, so it works on a copy.
    std::string in = bytes;
    // Each two-byte pair becomes at most three UTF-8 bytes and each ASCII byte one, so twice the
    // input plus 4 fits; 4 input bytes get a 12-byte buffer.
    std::string out(bytes.size() * 2 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // A pair that GBK leaves unassigned is no GBK text.
    if (r == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    // outLeft is the unused tail of the buffer; trimming it leaves just the converted text.
    out.resize(out.size() - outLeft);
    return out;
}

// When neither decoder yields pixels the result is NotAPicture; a picture with no valid QR code
// keeps the default NoCode status and empty text.
QRReadResult readQRCode(const std::string& pictureBytes) {
    QRReadResult result;
    auto grey = pngPixels(pictureBytes);
    if (!grey) grey = jpegPixels(pictureBytes);
    if (!grey) {
        result.status = QRReadResult::Status::NotAPicture;
        return result;
    }
    ZXing::DecodeHints hints;
    // Only QR codes are looked for, and try-harder makes more attempts on a poor picture.
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::ImageView image(grey->pixels.data(), grey->width, grey->height, ZXing::ImageFormat::Lum);
    const ZXing::Result read = ZXing::ReadBarcode(image, hints);
    if (!read.isValid()) return result;
    const auto& raw = read.bytes();
    const std::string bytes(raw.begin(), raw.end());
    // Text is chosen in this order: a code naming its character set is taken as ZXing decoded it;
    // otherwise the raw bytes are tried as GBK, then kept unchanged if they are valid UTF-8, and
    // only then is ZXing's own text used.
    if (read.hasECI()) {
        result.text = read.text();
    } else if (auto gbk = gbkToUtf8(bytes)) {
        result.text = *gbk;
    } else if (foundation::isValidUtf8(bytes)) {
        result.text = bytes;
    } else {
        result.text = read.text();
    }
    result.status = QRReadResult::Status::Read;
    return result;
}

}  // namespace services
