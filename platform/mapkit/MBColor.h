#pragma once

// The kit's colour word: one 32-bit value with alpha in bits 24-31, blue in
// 16-23, green in 8-15 and red in 0-7 (so 0xFF0000FF is opaque red), and its
// conversion to and from the platform's colour for the display.

#include <cstdint>

#include "ui/Color.h"

namespace mapkit {

ui::Color colorFromABGR(std::uint32_t abgr);
// Components are held within 0-1 and rounded to the nearest step of 1/255.
std::uint32_t abgrFromColor(const ui::Color& color);

}  // namespace mapkit
