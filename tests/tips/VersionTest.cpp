// The version page shows the guide picture, drawn from its JPEG.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TipsFixture.h"
#include "display/Renderer.h"
#include "info/BanBenXinXiPage.h"
#include "support/PngSurface.h"
#include "ui/Screen.h"

using tipstest::InfoPageTest;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb pixel(cairo_surface_t* s, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    std::uint32_t word;
    std::memcpy(&word, row + x * 4, 4);
    return {int(word >> 16 & 255), int(word >> 8 & 255), int(word & 255)};
}

bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24; }

}  // namespace

TEST_F(InfoPageTest, TheVersionPageDrawsTheGuidePicture) {
    auto page = open<BanBenXinXiPage>();
    EXPECT_EQ(page->title(), "版本信息");
    const double screen = ui::Screen::main().bounds().height();
    EXPECT_EQ(page->scrollView->frame(), (ui::Rect{0, 0, 320, screen - 64}));
    EXPECT_EQ(page->scrollView->contentSize(), (ui::Size{320, screen}));
    EXPECT_EQ(page->imageView->frame(), (ui::Rect{0, 0, 320, screen}));
    ASSERT_TRUE(page->imageView->image());

    cairo_surface_t* shot = testsupport::surfaceFromPng(display::Renderer::renderPNG(window(), 1));
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    // Below the 64-point bar: the operator's blue sky at the top of the
    // picture, and lower down the grey road the buses drive on.
    const Rgb sky = pixel(shot, 6, 64 + 6), road = pixel(shot, 6, 64 + 400);
    cairo_surface_destroy(shot);
    EXPECT_TRUE(near(sky, {30, 120, 210})) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_TRUE(near(road, {120, 128, 138})) << road.r << "," << road.g << "," << road.b;
}
