#pragma once

// The offline map files of the demo host: a few megabytes of bytes made from
// a seed on the fly, so that nothing large lies in the repository and any
// piece of a file can be produced on its own (a resumed download asks for
// the rest only). The same name, size and seed always give the same bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CityData.h"

namespace demo {

// Writes bytes [offset, offset + count) of the file into out; the range must
// lie within the file.
void mapFileBytes(const MapFile& file, std::uint64_t offset, char* out, std::size_t count);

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
