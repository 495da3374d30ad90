/*
 * Reads one Range header against a resource size into a whole, part or unsatisfiable answer; a
 * header it cannot read falls back to the whole resource.
 */
#include "MapFileBytes.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace demo {

namespace {

// Digits to a number; nothing for an empty or non-digit text, the largest
// value for one that does not fit.
std::optional<std::uint64_t> digits(std::string_view s) {
    // The digit test also rejects signs and empty text; an overflowing number becomes the maximum,
    // which then counts as starting beyond the end.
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
    // Size 1000 with "bytes=-300" gives first 700, length 300; a suffix larger than the size takes
    // the whole file.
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
    // With no last byte the range runs to the end: size 1000 and "bytes=100-" give first 100,
    // length 900.
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!b.empty()) {
        const auto l = digits(b);
        if (!l || *l < *first) return whole;
        last = std::min(*l, last);
    }
    // Tested after the last byte is clamped, so a size of 0 never yields a length of 1 from last
    // 0.
    if (*first >= size) return ByteRange{ByteRange::Kind::Unsatisfiable, 0, 0};
    r.first = *first;
    r.length = last - *first + 1;
    return r;
}

}  // namespace demo
