/*
 * Checks that ImageLoader puts a downloaded JPEG into an ImageView only when the picture decodes
 * whole, and otherwise leaves the named placeholder resource there. Each case serves a body from
 * the loopback server. load() then runs the shared loader on a fresh view, settles the environment
 * and reads back the completion flag and the view's image. SetUp points ui::Resources at a folder
 * holding an 8 by 8 placeholder, and TearDown puts the saved folder back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "services/ImageLoader.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/Pictures.h"
#include "ui/ImageView.h"

using services::ImageLoader;
using testsupport::claimingSize;

namespace {

// A grey JPEG of w x h pixels.
std::string greyJpeg(int w, int h, bool progressive) {
    // Each pixel is one byte of value 128, so the buffer holds w * h bytes; the product is taken
    // in std::size_t.
    return testsupport::jpegOf(std::vector<unsigned char>(std::size_t(w) * h, 128), w, h, true, 90, progressive);
}

}  // namespace

class ImageLoaderTest : public testsupport::AppTest {
protected:
    testsupport::LoopbackServer server;
    // This is read when the fixture is built, before SetUp replaces the folder, so TearDown can
    // restore it.
    std::string savedFolder = ui::Resources::folder();

    void SetUp() override {
        // The placeholder is a resource of its own size, told apart from every download.
        std::filesystem::create_directories(env.root() + "/res");
        std::ofstream(env.root() + "/res/noimg.jpg", std::ios::binary) << greyJpeg(8, 8, false);
        ui::Resources::setFolder(env.root() + "/res");
    }
    void TearDown() override { ui::Resources::setFolder(savedFolder); }

    struct Shown {
        std::optional<bool> loaded;
        std::shared_ptr<ui::Image> image;
    };
    Shown load(const std::string& path) {
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 100, 50});
        Shown shown;
        // The lambda writes into shown by reference, which holds because env.settle() runs the
        // completion before load() returns; substr(1) drops the leading '/' of path before it is
        // appended to server.base().
        ImageLoader::shared().load(server.base() + path.substr(1), view, "noimg.jpg", ImageLoader::Options::None,
                                   [&shown](bool ok) { shown.loaded = ok; });
        env.settle();
        shown.image = view->image();
        return shown;
    }
};

TEST_F(ImageLoaderTest, WholePicturesAreShownAndCutOrAbsurdOnesKeepThePlaceholder) {
    const std::string baseline = greyJpeg(64, 32, false), progressive = greyJpeg(64, 32, true);
    struct Case {
        const char* path;
        std::string body;
        bool shown;
    };
    // The cut cases keep two thirds of the bytes, for example 600 of a 900-byte body; the absurd
    // case keeps the whole body but has claimingSize make it claim 60000 by 60000 pixels.
    const std::vector<Case> cases = {
        {"/baseline.jpg", baseline, true},
        {"/progressive.jpg", progressive, true},
        {"/cut.jpg", baseline.substr(0, baseline.size() * 2 / 3), false},
        {"/cut-progressive.jpg", progressive.substr(0, progressive.size() * 2 / 3), false},
        {"/absurd.jpg", claimingSize(baseline, 60000, 60000), false},
        {"/not-a-picture.jpg", "<html>gateway error</html>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.reply(c.path, testsupport::Reply{200, c.body, "image/jpeg", {}});
        const Shown shown = load(c.path);
        ASSERT_TRUE(shown.loaded.has_value());
        EXPECT_EQ(*shown.loaded, c.shown);
        // An image is set in every case: on success the download, otherwise the placeholder.
        ASSERT_TRUE(shown.image);
        if (c.shown) {
            EXPECT_EQ(shown.image->size().width, 64);
            EXPECT_EQ(shown.image->size().height, 32);
        } else {
            EXPECT_EQ(shown.image->name(), "noimg.jpg");
        }
    }
    // Nothing broken was kept: a broken address is not shown from the caches on a later load either.
    ImageLoader::shared().load(server.base() + "cut.jpg", std::make_shared<ui::ImageView>(), "",
                               ImageLoader::Options::RetryFailed);
    env.settle();
    // One request came from the case loop and one from this load, so the cut body was not served
    // from a cache.
    EXPECT_EQ(server.requestCount("/cut.jpg"), 2u);
}
