#pragma once

// The phone's screen: portrait 320 x 568 points at scale 2 unless the
// program or a test sets another.

#include <string>

#include "ui/Geometry.h"

namespace ui {

enum class DeviceIdiom { Phone, Pad, Unspecified };

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {0, 0, width_, height_}; }
    // 0 means the screen reports no scale factor.
    double scale() const { return scale_; }
    DeviceIdiom idiom() const { return idiom_; }
    // The system version the app sees, as text ("7.0").
    const std::string& systemVersion() const { return systemVersion_; }

    void configure(double width, double height, double scale, DeviceIdiom idiom = DeviceIdiom::Phone);
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    void reset() { configure(320, 568, 2, DeviceIdiom::Phone); systemVersion_ = "7.0"; }

private:
    double width_ = 320, height_ = 568, scale_ = 2;
    DeviceIdiom idiom_ = DeviceIdiom::Phone;
    std::string systemVersion_ = "7.0";
};

inline Screen& Screen::main() {
    static Screen screen;
    return screen;
}

inline void Screen::configure(double width, double height, double scale, DeviceIdiom idiom) {
    width_ = width;
    height_ = height;
    scale_ = scale;
    idiom_ = idiom;
}

}  // namespace ui
