#pragma once

// The pieces of the offline map files that the demo host sends: a resumed
// download asks for the rest of a file with a Range header.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace demo {

// What a Range header asks of a resource of `size` bytes.
struct ByteRange {
    enum class Kind {
        Whole,          // no usable Range header: the whole resource, 200
        Part,           // one satisfiable range: 206 with Content-Range
        Unsatisfiable,  // starts at or beyond the end: 416 with "bytes */size"
    };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

// Reads one "bytes=first-last", "bytes=first-" or "bytes=-suffix" range. A
// header of another unit, several ranges or one that does not parse is
// ignored (the whole resource), as HTTP allows; numbers too large for 64 bits
// count as beyond the end.
ByteRange byteRange(std::string_view header, std::uint64_t size);

}  // namespace demo
