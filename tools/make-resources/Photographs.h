#pragma once

// The photographs the demo server sends in place of the operator's: the
// adverts' shop fronts and dishes, the charter vehicle types and their
// slideshow on the city's streets, the start-up advert and the vehicle
// condition pictures from the camera in a bus. Named as the server names
// them ("ad-701.jpg"), sized in points and written at twice that in pixels.

#include <vector>

#include "Pictures.h"

namespace art {

std::vector<Picture> photographs();

}  // namespace art
