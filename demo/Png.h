#pragma once

// The pictures the demo server shows in place of the operator's photos
// (start-up advert, advert rows, charter vehicle types): a vertical colour
// gradient with light diagonal stripes, written as a PNG. No image library is
// needed: the pixels go into stored (uncompressed) deflate blocks.

#include <string>

#include "CityData.h"

namespace demo {

std::string pictureBytes(const Picture& picture);

}  // namespace demo
