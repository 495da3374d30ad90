/*
 * Checks that baseline, progressive and CMYK JPEG bytes decode and draw stretched into an image
 * view, and that cut or oversized files decode to nothing so the view's white background shows.
 * show() rebuilds the window as a red ground plus one ImageView of 80 x 40 points at (20, 20).
 * shot() renders the window to PNG at scale 1 and decodes it back for pixel() to read. The CMYK
 * file reaches the view through the shared ImageLoader from a loopback server, so env.settle()
 * runs before its shot.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "display/ImageCache.h"
#include "display/Renderer.h"
#include "services/ImageLoader.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/Pictures.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace ui;
using testsupport::claimingSize;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// JPEG is lossy: colours come back within a few steps, more at the seam.
::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, int tolerance = 24) {
    // Each channel is compared on its own. With the default tolerance 24, (240, 10, 0) is near red
    // (differences 15, 10, 0), but (230, 0, 0) is not, since 25 exceeds 24.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

const Rgb kRgbRed{255, 0, 0}, kRgbGreen{0, 255, 0}, kRgbBlue{0, 0, 255}, kRgbWhite{255, 255, 255};

// A JPEG of 40 x 20 pixels, its left half green and its right half blue.
std::string twoColourJpeg(bool progressive) {
    const int w = 40, h = 20;
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3, 0);
    for (int y = 0; y < h; ++y) {
        // Only one channel byte per pixel is set: offset 1 (green) for x below 20 and offset 2
        // (blue) from x 20 on. Pixel (19, 0) sets byte 58 and pixel (20, 0) sets byte 62.
        for (int x = 0; x < w; ++x) rgb[std::size_t(y * w + x) * 3 + (x < w / 2 ? 1 : 2)] = 255;
    }
    return testsupport::jpegOf(rgb, w, h, false, 95, progressive);
}

// The same picture in CMYK, as print shops' programs store it: an APP14
// segment, each ink's amount inverted (255: none).
std::string twoColourCmykJpeg() {
    const int w = 40, h = 20;
    // Every byte starts at 255, meaning no ink in this inverted form, and the loop lowers only the
    // inks each half needs.
    std::vector<unsigned char> cmyk(std::size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &cmyk[std::size_t(y * w + x) * 4];
            // Green: cyan and yellow; blue: cyan and magenta.
            p[0] = 0;
            // In C, M, Y, K order, index 2 is yellow and index 1 is magenta, so the left half gets
            // cyan and yellow and the right half cyan and magenta.
            p[x < w / 2 ? 2 : 1] = 0;
        }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 makes TurboJPEG take rows of w times four bytes; TJSAMP_444 keeps full colour
    // resolution and 95 is the quality. A nonzero result means failure, which yields an empty
    // string that the tests reject.
    const int failed = tjCompress2(tj, cmyk.data(), w, 0, h, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0);
    std::string bytes = failed ? std::string() : std::string(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

// Reads one native-endian 32-bit pixel, with red in bits 16 to 23, green in 8 to 15 and blue in 0
// to 7; alpha is dropped. Callers keep x and y inside the surface.
Rgb pixel(cairo_surface_t* s, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    std::uint32_t word;
    std::memcpy(&word, row + x * 4, 4);
    return {int(word >> 16 & 255), int(word >> 8 & 255), int(word & 255)};
}

}  // namespace

class JpegTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());

    void SetUp() override { window->makeKeyAndVisible(); }

    // A red ground with one image view of 80 x 40 points at (20, 20) on a white background.
    void show(const std::string& bytes) {
        window->removeAllSubviews();
        auto ground = View::make(window->bounds());
        ground->setBackgroundColor(Color::redColor());
        window->addSubview(ground);
        auto view = std::make_shared<ImageView>(Rect{20, 20, 80, 40});
        view->setBackgroundColor(Color::white());
        view->setImage(Image::fromData(bytes));
        window->addSubview(view);
    }
    // Scale 1 makes pixel coordinates equal points, so the image view covers pixels 20 to 100
    // across and 20 to 60 down.
    display::SurfaceRef shot() const { return display::ImageCache::decodePNG(display::Renderer::renderPNG(*window, 1)); }
};

// Samples sit at mid-height y 40. x 35 is 15 points into the 80-point view, source x 7.5 of 40, in
// the green half; x 85 maps to source 32.5, in the blue half; x 10 and 110 lie outside the view.
TEST_F(JpegTest, BaselineAndProgressivePicturesAreDrawnWhereTheyStand) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::string jpeg = twoColourJpeg(progressive);
        ASSERT_FALSE(jpeg.empty());
        show(jpeg);
        const auto s = shot();
        ASSERT_TRUE(s);
        EXPECT_TRUE(near(pixel(s.get(), 35, 40), kRgbGreen));  // stretched to the view: left half green
        EXPECT_TRUE(near(pixel(s.get(), 85, 40), kRgbBlue));
        EXPECT_TRUE(near(pixel(s.get(), 10, 40), kRgbRed, 3));  // nothing drawn beside it
        EXPECT_TRUE(near(pixel(s.get(), 110, 40), kRgbRed, 3));
    }
}

TEST_F(JpegTest, ACutOrAbsurdPictureDrawsNothingAndTheViewsBackgroundShows) {
    const std::string baseline = twoColourJpeg(false), progressive = twoColourJpeg(true);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"baseline cut in half", baseline.substr(0, baseline.size() / 2)},
        {"progressive cut in half", progressive.substr(0, progressive.size() / 2)},
        {"header without scans", baseline.substr(0, baseline.find("\xFF\xDA"))},
        // 60,000 x 60,000 would take 14 GB: refused from the header before any pixel memory.
        {"absurd size", claimingSize(baseline, 60000, 60000)},
        {"too large to hold", claimingSize(baseline, 30000, 30000)},  // within cairo's limits, 3.6 GB
        {"absurd progressive", claimingSize(progressive, 60000, 60000)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ASSERT_GT(bytes.size(), 4u);
        EXPECT_FALSE(display::ImageCache::decodeJPEG(bytes));
        show(bytes);
        const auto s = shot();
        ASSERT_TRUE(s);
        EXPECT_TRUE(near(pixel(s.get(), 35, 40), kRgbWhite, 3));
        EXPECT_TRUE(near(pixel(s.get(), 85, 40), kRgbWhite, 3));
    }
}

TEST_F(JpegTest, ACmykPictureFromTheLoaderShowsInItsColours) {
    const std::string jpeg = twoColourCmykJpeg();
    ASSERT_FALSE(jpeg.empty());
    int width = 0, height = 0, subsampling = 0, colorspace = -1;
    tjhandle tj = tjInitDecompress();
    tjDecompressHeader3(tj, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), &width, &height,
                        &subsampling, &colorspace);
    tjDestroy(tj);
    // Guards that the encoder produced a four-channel JPEG, so the test exercises CMYK or YCCK
    // decoding rather than an RGB file.
    ASSERT_TRUE(colorspace == TJCS_YCCK || colorspace == TJCS_CMYK);

    testsupport::LoopbackServer server;
    server.reply("/cmyk.jpg", testsupport::Reply{200, jpeg, "image/jpeg", {}});
    show("");
    auto view = std::dynamic_pointer_cast<ImageView>(window->subviews().back());
    ASSERT_TRUE(view);
    bool loaded = false;
    services::ImageLoader::shared().load(server.base() + "cmyk.jpg", view, "", services::ImageLoader::Options::None,
                                         [&loaded](bool ok) { loaded = ok; });
    env.settle();
    EXPECT_TRUE(loaded);
    const auto s = shot();
    ASSERT_TRUE(s);
    EXPECT_TRUE(near(pixel(s.get(), 35, 40), kRgbGreen));
    EXPECT_TRUE(near(pixel(s.get(), 85, 40), kRgbBlue));
    // Clears the shared loader so this picture does not carry into later tests.
    services::ImageLoader::shared().clear();
}
