#pragma once

// JPEG files made in the test, so that a test says in code what picture it
// serves or decodes (and can spoil one on purpose).

#include <turbojpeg.h>

#include <string>
#include <vector>

namespace testsupport {

// Pixels of w x h (three bytes each, RGB; or one, grey) as a JPEG file of
// the given quality; empty if they could not be compressed.
inline std::string jpegOf(const std::vector<unsigned char>& pixels, int w, int h, bool grey, int quality,
                          bool progressive) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(tj, pixels.data(), w, 0, h, grey ? TJPF_GRAY : TJPF_RGB, &out, &size,
                                   grey ? TJSAMP_GRAY : TJSAMP_444, quality, progressive ? TJFLAG_PROGRESSIVE : 0);
    std::string bytes = failed ? std::string() : std::string(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// The same file with the size in its frame header replaced; empty if it has
// no frame header.
inline std::string claimingSize(std::string jpeg, int width, int height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return {};
}

}  // namespace testsupport
