/*
 * Checks that the map draws each trip-stop icon and the located-rider icon in its own colour. Five
 * annotations are laid out 250 world units apart across a 300 by 120 map, and the whole map is
 * rendered to a PNG. For each annotation the test finds its icon frame and samples one pixel from
 * a spot chosen per icon. The three badge icons, 2003 to 2005, also have the foot of the badge and
 * the white rim below it checked.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>

#include "display/Renderer.h"
#include "mapkit/MBMapView.h"
#include "support/PngSurface.h"

namespace {

using Rgb = testsupport::PngPixels::Rgb;
using Shot = testsupport::PngPixels;

TEST(TripIconsTest, TripStopsAndTheLocatedRiderHaveLooksOfTheirOwn) {
    auto map = std::make_shared<mapkit::MBMapView>(ui::Rect{0, 0, 300, 120});
    const mapkit::MapPoint centre{12050000, 3125000};
    map->setWorldCenter(centre);
    struct Case {
        int icon;
        const char* what;
        bool (*looks)(Rgb);
    };
    const Case cases[] = {
        {2004, "boarding: green", [](Rgb c) { return c.g > 140 && c.r < 100 && c.b < 120; }},
        {2005, "alighting: red", [](Rgb c) { return c.r > 200 && c.g < 100 && c.b < 100; }},
        {2003, "transfer: orange", [](Rgb c) { return c.r > 200 && c.g > 100 && c.g < 180 && c.b < 80; }},
        {102, "located rider: blue", [](Rgb c) { return c.b > 200 && c.r < 60; }},
        {9999, "any other number: grey", [](Rgb c) { return c.r == c.g && c.g == c.b && c.r < 200; }},
    };
    std::vector<std::shared_ptr<mapkit::MBAnnotation>> markers;
    // The offsets run -500, -250, 0, 250 and 500 from the centre, so all five icons fit side by
    // side within the 300-point width.
    int x = -500;
    for (const auto& c : cases) {
        auto m = std::make_shared<mapkit::MBAnnotation>(2, mapkit::MapPoint{centre.x + x, centre.y}, c.icon,
                                                        ui::Point{0.5, 0.8});
        map->addAnnotation(m);
        markers.push_back(m);
        x += 250;
    }
    // With scale 1, the points of iconFrame are the PNG's pixels, so frame coordinates can be
    // sampled directly.
    const Shot shot(display::Renderer::renderPNG(*map, 1));
    for (std::size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const ui::Rect r = map->iconFrame(*markers[i]);
        // Beside the middle of the badge or the pin's head, clear of its word or hole.
        const double y = cases[i].icon == 102 ? r.y() + 9.5 : cases[i].icon == 9999 ? r.midY() : r.y() + r.height() * 0.8;
        // The .5 offsets put each sample on a pixel's centre rather than on an edge that
        // anti-aliasing blends.
        const Rgb c = shot.at(r.midX() - 6.5, y);
        EXPECT_TRUE(cases[i].looks(c)) << c.r << "," << c.g << "," << c.b;
        // Only the badges 2003 to 2005 have a foot and rim; the pin, the located rider and the
        // grey fallback stop here.
        if (cases[i].icon < 2003 || cases[i].icon > 2005) continue;
        // A badge is round to its foot, below its icon's box: its colour
        // down to 0.8 + 0.4 of the icon's height, then its white rim.
        const double top = std::round(r.y());
        const Rgb foot = shot.at(r.midX(), top + 27.5);
        EXPECT_TRUE(cases[i].looks(foot)) << foot.r << "," << foot.g << "," << foot.b;
        const Rgb rim = shot.at(r.midX(), top + 29.5);
        EXPECT_TRUE(rim.r > 240 && rim.g > 240 && rim.b > 240) << rim.r << "," << rim.g << "," << rim.b;
    }
}

}  // namespace
