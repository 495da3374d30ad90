// What a page's pictures hold: once a picture is drawn and its file is in
// the caches folder, the picture lets its bytes go, and they come back from
// the file when it is drawn at another size; a file that goes from the
// folder first gives its bytes back to a picture that still lives.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "WebFixture.h"
#include "display/ImageCache.h"
#include "display/Renderer.h"
#include "services/ImageLoader.h"
#include "support/Pictures.h"
#include "support/PngSurface.h"

using namespace webtest;
using services::ImageLoader;

namespace picturebytes {

constexpr int kPictures = 6;

// A JPEG of 96 x 96 pixels of noise, told apart by its seed.
std::string noiseJpeg(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> rgb(96 * 96 * 3);
    for (auto& v : rgb) v = static_cast<unsigned char>(random());
    return testsupport::jpegOf(rgb, 96, 96, false, 90, false);
}

class PictureBytesTest : public WebTest {
protected:
    void TearDown() override {
        ImageLoader::shared().setLimits({});
        ImageLoader::shared().clear();
    }
    std::shared_ptr<CustomDetailPage> openPictures(int width) {
        std::string body = "<p>";
        for (int i = 0; i < kPictures; ++i) {
            const std::string path = "/pics/" + std::to_string(i) + ".jpg";
            server().reply(path, testsupport::Reply{200, noiseJpeg(unsigned(i)), "image/jpeg", {}});
            body += "<img src=\"" + path.substr(1) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(width) + "\"> ";
        }
        server().reply("/pictures.html", htmlReply("<html><body>" + body + "</p></body></html>"));
        ImageLoader::shared().clear();
        return openNotice(server().base() + "pictures.html");
    }
    std::vector<web::WebPaint> shown(ui::WebView& web) {
        return web.page()->pictures({0, 0, web.page()->frame().width(), web.page()->frame().height()});
    }
};

}  // namespace picturebytes

using picturebytes::PictureBytesTest;
using picturebytes::kPictures;
using picturebytes::noiseJpeg;

TEST_F(PictureBytesTest, APictureDrawnLetsItsBytesGoAndReadsThemBackWhenDrawnLarger) {
    auto page = openPictures(20);
    auto& web = *page->webView;
    ASSERT_EQ(shown(web).size(), std::size_t(kPictures));
    for (const auto& picture : shown(web)) {
        ASSERT_TRUE(picture.image) << picture.text;
        EXPECT_TRUE(picture.image->holdsBody()) << "not drawn yet";
    }
    // The window shows them (a screenshot waits for their decodes).
    display::Renderer::renderPNG(window(), 2);
    env.settle();
    for (const auto& picture : shown(web)) EXPECT_FALSE(picture.image->holdsBody()) << picture.text;

    // The same pictures on a page that draws them larger: decoded again from their files.
    auto larger = openPictures(40);
    const auto before = display::ImageCache::decodeCount();
    const testsupport::PngPixels shot(display::Renderer::renderPNG(window(), 2));
    EXPECT_GE(display::ImageCache::decodeCount() - before, std::uint64_t(kPictures));
    for (const auto& picture : shown(*larger->webView)) {
        const ui::Rect r = larger->webView->page()->convertRectToWindow(picture.frame);
        const auto c = shot.at(r.midX() * 2, r.midY() * 2);
        // Noise, not the page's white: the picture was drawn.
        EXPECT_FALSE(c.r > 250 && c.g > 250 && c.b > 250) << picture.text;
    }
}

TEST_F(PictureBytesTest, AFileTrimmedFromTheFolderGivesItsBytesBackToAPictureThatLives) {
    auto page = openPictures(20);
    auto& web = *page->webView;
    display::Renderer::renderPNG(window(), 2);
    env.settle();
    const auto pictures = shown(web);
    ASSERT_EQ(pictures.size(), std::size_t(kPictures));
    for (const auto& picture : pictures) ASSERT_FALSE(picture.image->holdsBody());
    // The folder shrinks to nothing: every file goes, the next write trims them.
    ImageLoader::shared().setLimits({ImageLoader::Limits{}.memoryBytes, 1});
    server().reply("/one.jpg", testsupport::Reply{200, noiseJpeg(99), "image/jpeg", {}});
    auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 20, 20});
    ImageLoader::shared().load(server().base() + "one.jpg", view, "");
    env.settle();
    ASSERT_TRUE(view->image());
    for (int i = 0; i < kPictures; ++i) {
        EXPECT_TRUE(pictures[std::size_t(i)].image->holdsBody()) << i;
        EXPECT_EQ(pictures[std::size_t(i)].image->data(), noiseJpeg(unsigned(i))) << i;
    }
}
