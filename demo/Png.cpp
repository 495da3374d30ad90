/*
 * Builds an uncompressed PNG for a Picture. pictureBytes fills raw RGB scan lines with a
 * top-to-bottom blend of p.top and p.bottom plus lighter diagonal stripes. It wraps them in a zlib
 * stream of stored deflate blocks followed by their Adler-32, then writes the PNG signature and
 * the IHDR, IDAT and IEND chunks. The helpers in the anonymous namespace do the byte work: put32
 * writes big-endian words, and chunk frames each chunk with its length and a CRC from crc32.
 */
#include "Png.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace demo {

namespace {

// CRC over bytes[from, end); chunk passes the offset of the type field, so the length word before
// it stays out of the checksum, as PNG requires.
std::uint32_t crc32(const std::string& bytes, std::size_t from) {
    // The 256-entry table is a function-local static, built once on the first call.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void put32(std::string& out, std::uint32_t v) {
    // Most significant byte first, the order both PNG fields and the zlib trailer use.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(static_cast<unsigned char>(v >> shift)));
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, std::uint32_t(data.size()));
    // Taken before the type is appended, so the CRC covers type and data but not the length.
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    put32(out, crc32(out, start));
}

// One 8-bit channel of a 0xRRGGBB value: shift 16 is red, 8 green, 0 blue.
unsigned char channel(std::uint32_t rgb, int shift) {
    return static_cast<unsigned char>(rgb >> shift);
}

}  // namespace

std::string pictureBytes(const Picture& p) {
    // Raw scan lines, each led by filter type 0.
    std::string raw;
    // Each row is one filter byte plus three bytes per pixel.
    raw.reserve(std::size_t(p.height) * (std::size_t(p.width) * 3 + 1));
    for (int y = 0; y < p.height; ++y) {
        raw.push_back('\0');
        // Blend weight from 0 on the top row to 255 on the bottom; a one-row picture takes the top
        // colour and avoids dividing by zero. Height 5, row 2: f = 2*255/4 = 127.
        const int f = p.height > 1 ? y * 255 / (p.height - 1) : 0;
        for (int x = 0; x < p.width; ++x) {
            // Bands 24 pixels wide along x+y; every other band is lightened.
            const bool stripe = (x + y) / 24 % 2 == 1;
            for (int shift : {16, 8, 0}) {
                int v = (channel(p.top, shift) * (255 - f) + channel(p.bottom, shift) * f) / 255;
                // Moves a sixth of the way to white: v = 60 becomes 60 + 195/6 = 92.
                if (stripe) v += (255 - v) / 6;
                raw.push_back(char(static_cast<unsigned char>(v)));
            }
        }
    }

    // zlib stream of stored blocks (at most 65535 bytes each) and Adler-32.
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // The `at == 0` test makes an empty picture still produce one final, empty block. Each block
    // header is the final flag, then LEN little-endian and its one's complement NLEN.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? '\x01' : '\x00');
        z.push_back(char(n & 0xff));
        z.push_back(char(n >> 8));
        z.push_back(char(~n & 0xff));
        z.push_back(char((~n >> 8) & 0xff));
        z.append(raw, at, n);
        if (last) break;
    }
    put32(z, (b << 16) | a);

    std::string header;
    put32(header, std::uint32_t(p.width));
    put32(header, std::uint32_t(p.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace demo
