// A marker's icon as the map copies it from its bitmap looks as the icon
// drawn directly, whatever it reaches out of its box: the trip's badges sit
// below theirs, pins and the located rider reach its edges.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "display/MapDrawing.h"
#include "display/TripMapIcons.h"
#include "mapkit/MBAnnotation.h"
#include "ui/TextMetrics.h"

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A clear surface round the box, box.size on every side of it, at scale;
// the box's corner on a whole device pixel.
struct Canvas {
    SurfacePtr surface;
    cairo_t* cr;
    ui::Rect box;
    // The surface is three box sizes plus 2 pixels each way, and the box origin is one box size
    // rounded to whole device pixels. For example, size 25 x 20 at scale 1.5 gives 114 x 92 pixels
    // and an origin x of 38 / 1.5 = 25.33 points, which is pixel 38.
    Canvas(ui::Size size, double scale)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * 3 * scale) + 2,
                                             int(size.height * 3 * scale) + 2),
                  &cairo_surface_destroy),
          cr(cairo_create(surface.get())),
          box{std::round(size.width * scale) / scale, std::round(size.height * scale) / scale, size.width,
              size.height} {
        cairo_scale(cr, scale, scale);
    }
    // The body frees the context before the SurfacePtr member drops the surface. Copying is
    // deleted so neither is freed twice.
    ~Canvas() { cairo_destroy(cr); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Pixels that differ from other's, and the lowest row of them.
    std::pair<int, int> differences(const Canvas& other) {
        // Both canvases must share size and scale, since this one's width, height and stride index
        // both buffers. Flushing puts pending drawing into memory. lowest ends as the last
        // differing row, or -1 when nothing differs.
        cairo_surface_flush(surface.get());
        cairo_surface_flush(other.surface.get());
        const int w = cairo_image_surface_get_width(surface.get()), h = cairo_image_surface_get_height(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        const unsigned char* a = cairo_image_surface_get_data(surface.get());
        const unsigned char* b = cairo_image_surface_get_data(other.surface.get());
        int count = 0, lowest = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (std::memcmp(a + y * stride + x * 4, b + y * stride + x * 4, 4) != 0) ++count, lowest = y;
            }
        }
        return {count, lowest};
    }
    // Returns true only when every byte, row padding included, is zero, that is, the surface is
    // still fully transparent.
    bool blank() {
        cairo_surface_flush(surface.get());
        const int h = cairo_image_surface_get_height(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        const unsigned char* a = cairo_image_surface_get_data(surface.get());
        for (int i = 0; i < h * stride; ++i) {
            if (a[i]) return false;
        }
        return true;
    }
};

TEST(MapIconTest, EveryMarkerIconCopiedFromItsBitmapLooksAsDrawnDirectly) {
    const auto lock = ui::TextMetrics::lock();
    const struct {
        int icon;
        const char* what;
    } icons[] = {
        {mapkit::MBIcon::kStation, "station"},
        {mapkit::MBIcon::kBus, "bus"},
        {mapkit::MBIcon::kRiderPosition, "rider"},
        {mapkit::MBIcon::kStart, "start pin"},
        {mapkit::MBIcon::kEnd, "end pin"},
        {mapkit::MBIcon::kDisclosure, "located rider"},
        {mapkit::MBIcon::kTransferStop, "transfer badge"},
        {mapkit::MBIcon::kBoardingStop, "boarding badge"},
        {mapkit::MBIcon::kAlightingStop, "alighting badge"},
        {1001, "chosen result"},
        {9999, "any other number"},
    };
    for (const auto& icon : icons) {
        const ui::Size usual = mapkit::mbIconSize(icon.icon);
        // Each icon is drawn at its usual size and at a larger one, so 20 x 30 becomes 41 x 45.
        // Scale 1.5 turns such odd point sizes into half pixels.
        for (const ui::Size size : {usual, ui::Size{usual.width * 2 + 1, usual.height * 1.5}}) {
            for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
                SCOPED_TRACE(std::string(icon.what) + " " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + " at " + std::to_string(scale));
                Canvas copied(size, scale), direct(size, scale);
                // The copied canvas goes through drawMarkerIcon. The direct one tries
                // drawTripMarkerIcon first and falls back to drawMapIcon when that returns false.
                display::drawMarkerIcon(copied.cr, icon.icon, copied.box);
                if (!display::drawTripMarkerIcon(direct.cr, icon.icon, direct.box)) {
                    display::drawMapIcon(direct.cr, icon.icon, direct.box);
                }
                // If the direct drawing were blank, zero differences would pass without testing
                // anything.
                ASSERT_FALSE(direct.blank());
                const auto [count, lowest] = copied.differences(direct);
                // The message sets the lowest differing row against the box's bottom in pixels,
                // which shows whether the mismatch lies beyond the box.
                EXPECT_EQ(count, 0) << "lowest row that differs: " << lowest << " (the box ends at "
                                    << copied.box.maxY() * scale << ")";
                // Drawn again, from the bitmap kept.
                Canvas again(size, scale);
                display::drawMarkerIcon(again.cr, icon.icon, again.box);
                EXPECT_EQ(again.differences(direct).first, 0);
            }
        }
    }
}

}  // namespace
