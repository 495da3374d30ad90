// Pictures decoded once at the size they are drawn, on a thread: a window's
// frame never waits for a decode, a picture drawn at several sizes is decoded
// once, every later frame copies it, pictures far larger than the screen
// drawn small stay decoded side by side, and past its budget the cache lets
// the pictures drawn longest ago go.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/ImageCache.h"
#include "display/Renderer.h"
#include "services/ImageLoader.h"
#include "support/AppEnvironment.h"
#include "support/Pictures.h"
#include "support/PngSurface.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace ui;

namespace picturesize {

struct Colour {
    int r, g, b;
};

// A PNG of w x h pixels: its left half red, its right half blue.
std::string halvesPng(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, w / 2.0, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, w / 2.0, 0, w / 2.0, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string bytes = testsupport::pngBytes(s);
    cairo_surface_destroy(s);
    return bytes;
}

// The same as a JPEG.
std::string halvesJpeg(int w, int h, bool progressive = false) {
    std::vector<unsigned char> rgb(std::size_t(w) * std::size_t(h) * 3, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + (x < w / 2 ? 0 : 2)] = 255;
    }
    return testsupport::jpegOf(rgb, w, h, false, 90, progressive);
}

class PictureSizeTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    cairo_surface_t* surface = nullptr;

    void SetUp() override {
        display::ImageCache::clear();
        window->makeKeyAndVisible();
        auto ground = View::make(window->bounds());
        ground->setBackgroundColor(Color::white());
        window->addSubview(ground);
    }
    void TearDown() override {
        if (surface) cairo_surface_destroy(surface);
        display::ImageCache::setBudget(0);
        display::ImageCache::clear();
    }

    std::shared_ptr<ImageView> picture(const std::string& bytes, const Rect& frame) {
        auto view = std::make_shared<ImageView>(frame);
        view->setImage(Image::fromData(bytes));
        window->addSubview(view);
        return view;
    }
    // One frame of the window at the given scale, as the window draws it.
    void frame(double scale = 2) {
        if (surface) cairo_surface_destroy(surface);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(320 * scale), int(568 * scale));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        display::Renderer::render(cr, *window);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    // A frame, the decodes it asked for done, and the frame the window then draws.
    void draw(double scale = 2) {
        frame(scale);
        env.settle();
        frame(scale);
    }
    // The colour at a pixel of the last frame.
    Colour at(int x, int y) const {
        std::uint32_t word;
        std::memcpy(&word, cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4,
                    4);
        return {int(word >> 16 & 255), int(word >> 8 & 255), int(word & 255)};
    }
    static bool near(Colour c, Colour expected) {
        return std::abs(c.r - expected.r) <= 24 && std::abs(c.g - expected.g) <= 24 && std::abs(c.b - expected.b) <= 24;
    }
    static std::uint64_t decodes() { return display::ImageCache::decodeCount(); }
    static constexpr Colour kRed{255, 0, 0}, kBlue{0, 0, 255};
};

}  // namespace picturesize

using picturesize::PictureSizeTest;

TEST_F(PictureSizeTest, APictureDrawnAgainAndAgainIsDecodedOnce) {
    struct Case {
        const char* name;
        std::string bytes;
        Rect frame;
        double scale;
    };
    const std::vector<Case> cases = {
        {"PNG drawn small", picturesize::halvesPng(1024, 1024), {20, 20, 40, 40}, 2},
        {"JPEG drawn small", picturesize::halvesJpeg(1024, 1024), {20, 20, 40, 40}, 2},
        {"progressive JPEG drawn small", picturesize::halvesJpeg(1024, 1024, true), {20, 20, 40, 40}, 2},
        {"PNG drawn small in a screenshot at scale 1", picturesize::halvesPng(1024, 1024), {20, 20, 40, 40}, 1},
        {"PNG drawn at its own size", picturesize::halvesPng(100, 60), {20, 20, 50, 30}, 2},
        {"PNG drawn larger than itself", picturesize::halvesPng(16, 16), {20, 20, 200, 200}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = picture(c.bytes, c.frame);
        const auto before = decodes();
        for (int frame = 0; frame < 5; ++frame) draw(c.scale);
        EXPECT_EQ(decodes() - before, 1u);
        // Where it stands, its left half red and its right half blue.
        const auto px = [&](double x, double y) { return at(int(x * c.scale), int(y * c.scale)); };
        EXPECT_TRUE(near(px(c.frame.x() + c.frame.width() / 4, c.frame.midY()), kRed));
        EXPECT_TRUE(near(px(c.frame.maxX() - c.frame.width() / 4, c.frame.midY()), kBlue));
        EXPECT_TRUE(near(px(c.frame.maxX() + 4, c.frame.midY()), {255, 255, 255}));
        view->removeFromSuperview();
    }
}

TEST_F(PictureSizeTest, PicturesOfTheLargestSizeTakenDrawnSmallStayDecodedSideBySide) {
    // As many pixels as the image loader takes: far beyond the screen.
    const std::string big = picturesize::halvesJpeg(4096, 4096);
    ASSERT_EQ(std::uint64_t(4096) * 4096, services::ImageLoader::kMaxPixels);
    for (int i = 0; i < 6; ++i) picture(big, {10.0 + i * 50, 80, 40, 40});
    picture(big, {0, 140, 320, 180});
    picture(big, {0, 330, 320, 180});
    const auto before = decodes();
    for (int frame = 0; frame < 3; ++frame) draw();
    EXPECT_EQ(decodes() - before, 8u);
    // Kept at the size drawn: a few megabytes, not eight pictures of 64 MB.
    EXPECT_LT(display::ImageCache::heldBytes(), std::size_t(4) << 20);
    EXPECT_TRUE(near(at(2 * 12, 2 * 100), kRed));
    EXPECT_TRUE(near(at(2 * 48, 2 * 100), kBlue));
    EXPECT_TRUE(near(at(2 * 80, 2 * 230), kRed));
    EXPECT_TRUE(near(at(2 * 240, 2 * 420), kBlue));
}

TEST_F(PictureSizeTest, PastItsBudgetTheCacheLetsThePicturesDrawnLongestAgoGo) {
    // Room for two pictures of 256 x 256 at their own size (256 kB each).
    display::ImageCache::setBudget(600 * 1024);
    const std::string png = picturesize::halvesPng(256, 256);
    std::vector<std::shared_ptr<ImageView>> views;
    for (int i = 0; i < 4; ++i) {
        views.push_back(picture(png, {0, 0, 128, 128}));
        views.back()->setHidden(true);
    }
    const auto show = [&](int which) {
        for (int i = 0; i < 4; ++i) views[std::size_t(i)]->setHidden(i != which);
        const auto before = decodes();
        draw();
        return decodes() - before;
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(show(i), 1u) << i;
    EXPECT_LE(display::ImageCache::heldBytes(), std::size_t(600 * 1024));
    EXPECT_EQ(show(3), 0u);  // drawn last: still there
    EXPECT_EQ(show(2), 0u);
    EXPECT_EQ(show(0), 1u);  // drawn longest ago: decoded again
    EXPECT_TRUE(near(at(60, 128), kRed));
    EXPECT_TRUE(near(at(200, 128), kBlue));

    // A picture drawn at a new size each frame, as while a view grows,
    // keeps a few of its sizes, not one for every frame.
    display::ImageCache::setBudget(0);
    display::ImageCache::clear();
    auto growing = picture(picturesize::halvesPng(1024, 1024), {0, 0, 10, 10});
    for (int i = 0; i < 4; ++i) views[std::size_t(i)]->setHidden(true);
    std::size_t largest = 0;
    for (int side = 10; side <= 100; side += 5) {
        growing->setFrame({0, 0, double(side), double(side)});
        draw();
        largest = std::size_t(2 * side) * std::size_t(2 * side) * 4;
    }
    EXPECT_LE(display::ImageCache::heldBytes(), display::ImageCache::kSizesPerPicture * largest);
}

TEST_F(PictureSizeTest, AFrameNeverWaitsForADecodeThePictureShowsWhenItIsDone) {
    const Rect where{20, 20, 40, 40};
    const auto px = [&](double x, double y) { return at(int(x * 2), int(y * 2)); };
    for (const auto& bytes : {picturesize::halvesPng(1024, 1024), picturesize::halvesJpeg(1024, 1024, true)}) {
        display::ImageCache::clear();
        auto view = picture(bytes, where);
        frame();
        const auto drawn = View::changeCount();
        // Not decoded yet: the frame shows what is under the picture.
        EXPECT_TRUE(near(px(where.x() + 10, where.midY()), {255, 255, 255}));
        env.settle();
        // Decoded: the window is told to draw again, and then it shows.
        EXPECT_GT(View::changeCount(), drawn);
        frame();
        EXPECT_TRUE(near(px(where.x() + 10, where.midY()), kRed));
        EXPECT_TRUE(near(px(where.maxX() - 10, where.midY()), kBlue));
        view->removeFromSuperview();
    }
}

TEST_F(PictureSizeTest, APictureDrawnAtSixSizesIsDecodedOnceAtTheLargest) {
    auto image = Image::fromData(picturesize::halvesPng(1024, 1024));
    std::vector<Rect> frames;
    for (int i = 0; i < 6; ++i) {
        frames.push_back({10.0 + i * 50, 100, 20.0 + i * 5, 20.0 + i * 5});
        auto view = std::make_shared<ImageView>(frames.back());
        view->setImage(image);
        window->addSubview(view);
    }
    const auto before = decodes();
    for (int i = 0; i < 4; ++i) draw();
    EXPECT_EQ(decodes() - before, 1u);
    for (const auto& r : frames) {
        EXPECT_TRUE(near(at(int(2 * (r.x() + 4)), int(2 * r.midY())), kRed)) << r.width();
        EXPECT_TRUE(near(at(int(2 * (r.maxX() - 4)), int(2 * r.midY())), kBlue)) << r.width();
    }
}
