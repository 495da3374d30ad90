#include "MapFileBytes.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace demo {

namespace {

// SplitMix64: one well-mixed word per 8-byte block, so any block can be made
// without the ones before it.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The first bytes name the format and the file's size, as a map file would.
constexpr char kMagic[8] = {'K', 'L', 'P', 'V', 'F', '0', '0', '1'};
constexpr std::uint64_t kHeader = 16;

unsigned char byteAt(const MapFile& file, std::uint64_t offset) {
    if (offset < sizeof kMagic) return static_cast<unsigned char>(kMagic[offset]);
    if (offset < kHeader) return static_cast<unsigned char>(file.size >> (8 * (offset - sizeof kMagic)));
    return static_cast<unsigned char>(mix(file.seed ^ mix(offset / 8)) >> (8 * (offset % 8)));
}

// Digits to a number; nothing for an empty or non-digit text, the largest
// value for one that does not fit.
std::optional<std::uint64_t> digits(std::string_view s) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint64_t n = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (r.ec == std::errc::result_out_of_range) return std::numeric_limits<std::uint64_t>::max();
    return n;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

void mapFileBytes(const MapFile& file, std::uint64_t offset, char* out, std::size_t count) {
    std::size_t i = 0;
    // Byte by byte up to a block boundary, then whole blocks.
    for (; i < count && ((offset + i) % 8 != 0 || offset + i < kHeader); ++i) out[i] = char(byteAt(file, offset + i));
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t word = mix(file.seed ^ mix((offset + i) / 8));
        for (int b = 0; b < 8; ++b) out[i + std::size_t(b)] = char(static_cast<unsigned char>(word >> (8 * b)));
    }
    for (; i < count; ++i) out[i] = char(byteAt(file, offset + i));
}

ByteRange byteRange(std::string_view header, std::uint64_t size) {
    ByteRange whole;
    header = trim(header);
    constexpr std::string_view unit = "bytes=";
    if (!header.starts_with(unit)) return whole;
    const std::string_view ranges = trim(header.substr(unit.size()));
    if (ranges.find(',') != std::string_view::npos) return whole;
    const auto dash = ranges.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view a = trim(ranges.substr(0, dash)), b = trim(ranges.substr(dash + 1));

    ByteRange r;
    r.kind = ByteRange::Kind::Part;
    if (a.empty()) {  // the last b bytes
        const auto suffix = digits(b);
        if (!suffix) return whole;
        if (*suffix == 0 || size == 0) return ByteRange{ByteRange::Kind::Unsatisfiable, 0, 0};
        r.length = std::min(*suffix, size);
        r.first = size - r.length;
        return r;
    }
    const auto first = digits(a);
    if (!first) return whole;
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!b.empty()) {
        const auto l = digits(b);
        if (!l || *l < *first) return whole;
        last = std::min(*l, last);
    }
    if (*first >= size) return ByteRange{ByteRange::Kind::Unsatisfiable, 0, 0};
    r.first = *first;
    r.length = last - *first + 1;
    return r;
}

}  // namespace demo
