/*
 * Converts between the kit's 32-bit colour word and ui::Color by scaling each byte to and from the
 * range 0-1.
 */
#include "mapkit/MBColor.h"

#include <algorithm>
#include <cmath>

namespace mapkit {

namespace {

double channel(std::uint32_t abgr, int shift) { return static_cast<double>((abgr >> shift) & 0xFFu) / 255.0; }

// NaN and infinities give 0; for example 0.5 gives lround(127.5) = 128.
std::uint32_t byteOf(double component) {
    if (!std::isfinite(component)) return 0;
    return static_cast<std::uint32_t>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}

}  // namespace

ui::Color colorFromABGR(std::uint32_t abgr) {
    return {channel(abgr, 0), channel(abgr, 8), channel(abgr, 16), channel(abgr, 24)};
}

std::uint32_t abgrFromColor(const ui::Color& c) {
    return byteOf(c.alpha) << 24 | byteOf(c.blue) << 16 | byteOf(c.green) << 8 | byteOf(c.red);
}

}  // namespace mapkit
