#pragma once

// Every image of the app: its resource name as the pages ask for it, its size
// in points and how it is drawn.

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Picture {
    std::string name;  // as the pages name it: "icontitlebg", "index01.png"
    double width;      // points
    double height;
    std::function<void(cairo_t*)> paint;  // draws in points, from (0, 0)
};

std::vector<Picture> catalogue();

// The file the loader finds first for a name at the given scale:
// "icontitlebg" -> "icontitlebg@2x.png", "index01.png" -> "index01@2x.png",
// "guide.jpg" -> "guide@2x.jpg".
std::string fileName(const std::string& name, int scale);
// Pictures named "….jpg" are written as JPEG, every other one as PNG.
bool isJpeg(const std::string& name);

}  // namespace art
