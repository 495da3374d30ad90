// libFuzzer's own mutations, and one of its own: a piece of the input
// written many times over where it stands (a tag, a pair of tags, an
// element with a picture), to any length up to -max_len. Mutations that
// change a byte or two rarely make a page of 300,000 open tags, and it is
// such pages that reach what only long pages reach: the parts a long page
// is read in, the thread it is read on, and nesting without end.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    if (size == 0 || size >= maxSize || random() % 4 != 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t start = random() % size;
    const std::size_t length = 1 + random() % std::min<std::size_t>(64, size - start);
    // As often a handful of copies as hundreds of thousands.
    const std::size_t most = (maxSize - size) / length;
    if (most == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t copies = std::min<std::size_t>(most, std::size_t(1) << (random() % 21));
    const std::string piece(reinterpret_cast<const char*>(data) + start, length);
    const std::size_t after = start + length;
    std::memmove(data + after + copies * length, data + after, size - after);
    for (std::size_t i = 0; i < copies; ++i) std::memcpy(data + after + i * length, piece.data(), length);
    return size + copies * length;
}
