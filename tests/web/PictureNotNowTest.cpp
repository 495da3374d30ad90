// A page's picture that the image loader could not take now (too many
// pictures waiting across the app) is not a picture that cannot be had: the
// page asks for it again when the rider comes back to it, and shows it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WebFixture.h"
#include "services/ImageLoader.h"
#include "support/Pictures.h"
#include "support/Screen.h"
#include "support/app/WebPages.h"

using namespace webtest;
using services::ImageLoader;

namespace picturenotnow {

constexpr int kPagePictures = 4;

testsupport::Reply smallJpeg() {
    std::vector<unsigned char> pixels(40 * 40 * 3, 90);
    return testsupport::Reply{200, testsupport::jpegOf(pixels, 40, 40, false, 90, false), "image/jpeg", {}};
}

class PictureNotNowTest : public WebTest {
protected:
    std::vector<std::string> heldPaths;
    std::vector<std::shared_ptr<ui::ImageView>> views;

    void TearDown() override { ImageLoader::shared().clear(); }

    std::string heldPicture(const std::string& path) {
        server().reply(path, smallJpeg());
        server().hold(path);
        heldPaths.push_back(path);
        return server().base() + path.substr(1);
    }
    // Image views elsewhere in the app asking for pictures of their own.
    void otherViewsAsk(const std::string& prefix, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 40, 40});
            ImageLoader::shared().load(heldPicture("/" + prefix + std::to_string(i) + ".jpg"), view, "");
            views.push_back(view);
        }
    }
    // The rider turns the wheel over the page until it stops moving.
    void scroll(ui::WebView& web, double notch) {
        const ui::Rect r = ui::visibleRectInWindow(web);
        for (int i = 0; i < 200; ++i) {
            const double before = web.page()->contentOffset().y;
            window().wheel({r.midX(), r.midY()}, {0, notch});
            env.advance(0.25);
            if (web.page()->contentOffset().y == before) return;
        }
        FAIL() << "the page never stopped";
    }
};

}  // namespace picturenotnow

using picturenotnow::PictureNotNowTest;
using picturenotnow::kPagePictures;

TEST_F(PictureNotNowTest, APictureDroppedFromAFullQueueIsAskedAgainWhenTheRiderComesBack) {
    // Every transfer slot taken by pictures that do not come yet.
    otherViewsAsk("slot", ImageLoader::kInFlight);
    std::string body = "<p>";
    for (int i = 0; i < kPagePictures; ++i) {
        body += "<img src=\"" + heldPicture("/pics/" + std::to_string(i) + ".jpg").substr(server().base().size()) +
                "\" width=\"40\" height=\"40\"> ";
    }
    body += "</p>" + testsupport::numberedParagraphs(300);
    server().reply("/article.html", htmlReply("<html><body>" + body + "</body></html>"));
    auto article = openNotice(server().base() + "article.html");
    auto& web = *article->webView;
    // The page's asks wait behind them.
    ASSERT_GT(ImageLoader::shared().waitingCount(), 0u);

    // So many more asked for that the page's, waiting longest, are dropped.
    otherViewsAsk("other", ImageLoader::kMaxWaiting);
    ASSERT_EQ(ImageLoader::shared().waitingCount(), ImageLoader::kMaxWaiting);

    // The rider reads on and comes back to the top.
    scroll(web, -20);
    ASSERT_GT(web.page()->contentOffset().y, web.page()->frame().height() * 4);
    scroll(web, 20);
    env.advance(2);  // the bounce at the top
    ASSERT_NEAR(web.page()->contentOffset().y, 0, 1);

    for (const auto& path : heldPaths) server().release(path);
    env.settle();
    const auto shown = web.page()->pictures({0, 0, web.page()->frame().width(), web.page()->frame().height()});
    ASSERT_FALSE(shown.empty());
    for (const auto& picture : shown) EXPECT_TRUE(picture.image) << picture.text;
}
