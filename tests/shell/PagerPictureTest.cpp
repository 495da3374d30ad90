// The picture pager's pictures from addresses, frame by frame as the window
// draws them: "noimg" stays until the picture that replaces it can be drawn,
// never an empty room in between.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "display/ImageCache.h"
#include "display/Renderer.h"
#include "services/ImageLoader.h"
#include "shell/ADView.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/Pictures.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace pagerpicture {

class PagerPictureTest : public testsupport::AppTest {
protected:
    testsupport::LoopbackServer server;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    cairo_surface_t* surface = nullptr;

    void SetUp() override {
        display::ImageCache::clear();
        window->makeKeyAndVisible();
        // Black below, so that an empty room shows.
        auto ground = ui::View::make(window->bounds());
        ground->setBackgroundColor(ui::Color::black());
        window->addSubview(ground);
    }
    void TearDown() override {
        if (surface) cairo_surface_destroy(surface);
        services::ImageLoader::shared().clear();
        display::ImageCache::clear();
    }
    // One frame of the window, as the window draws it (it never waits for a decode).
    void frame() {
        if (surface) cairo_surface_destroy(surface);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        display::Renderer::render(cr, *window);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    std::uint32_t at(int x, int y) const {
        std::uint32_t word;
        std::memcpy(&word, cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4,
                    4);
        return word & 0xFFFFFF;
    }
    // Pixels across the pager's room, away from its caption.
    std::vector<std::uint32_t> room() const {
        std::vector<std::uint32_t> out;
        for (int x : {40, 320, 600}) {
            for (int y : {30, 120, 180}) out.push_back(at(x, y));
        }
        return out;
    }
};

}  // namespace pagerpicture

using pagerpicture::PagerPictureTest;

TEST_F(PagerPictureTest, ThePlaceholderStaysUntilThePictureThatReplacesItCanBeDrawn) {
    std::vector<unsigned char> red(640 * 250 * 3, 0);
    for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
    server.reply("/ad.jpg", testsupport::Reply{200, testsupport::jpegOf(red, 640, 250, false, 90, false), "image/jpeg", {}});
    server.hold("/ad.jpg");
    auto pager = ADView::initWithFrame({0, 0, 320, 125}, 1, {320, 125}, true, 2.0);
    pager->initImageViewWithImagesURL({server.base() + "ad.jpg"}, {""});
    window->addSubview(pager);

    frame();
    env.settle();
    frame();
    const auto placeholder = room();
    for (std::uint32_t pixel : placeholder) ASSERT_NE(pixel, 0u) << "noimg shows";

    // The picture arrives; the frame that asks for its decode still shows noimg.
    server.release("/ad.jpg");
    env.settle();
    frame();
    EXPECT_EQ(room(), placeholder);
    env.settle();
    frame();
    for (std::uint32_t pixel : room()) EXPECT_GT(pixel >> 16 & 0xFF, 200u) << std::hex << pixel;
}
