// Pages of many pictures, read through the window: a handful of pictures are
// fetched at a time, those the rider left far behind before they came are
// never fetched, a page that closes ends what it still waited for, and one
// picture drawn at several sizes is decoded once.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WebFixture.h"
#include "display/ImageCache.h"
#include "display/Renderer.h"
#include "services/ImageLoader.h"
#include "support/Pictures.h"
#include "support/PngSurface.h"
#include "support/Screen.h"
#include "support/app/WebPages.h"

using namespace webtest;
using testsupport::Reply;

namespace {

constexpr int kPictures = 60;

Reply picturePage(const std::string& body) { return htmlReply("<html><body>" + body + "</body></html>"); }

Reply jpeg(int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 3, 90);
    return Reply{200, testsupport::jpegOf(pixels, width, height, false, 90, false), "image/jpeg", {}};
}

std::string picturePath(int i) { return "/pics/" + std::to_string(i) + ".jpg"; }

class PicturePageTest : public WebTest {
protected:
    void TearDown() override { services::ImageLoader::shared().clear(); }

    // An article of kPictures photographs, each under its caption and over
    // a few screens of text; their replies held until the test lets them go.
    std::shared_ptr<CustomDetailPage> openArticle() {
        std::string body;
        for (int i = 0; i < kPictures; ++i) {
            server().reply(picturePath(i), jpeg(300, 200));
            server().hold(picturePath(i));
            body += "<p>图" + std::to_string(i) + "</p><p><img src=\"" + picturePath(i).substr(1) + "\"></p>" +
                    testsupport::numberedParagraphs(4);
        }
        server().reply("/article.html", picturePage(body));
        services::ImageLoader::shared().clear();
        return openNotice(server().base() + "article.html");
    }
    std::vector<int> picturesRequested() {
        std::vector<int> out;
        for (int i = 0; i < kPictures; ++i) {
            if (!server().targets(picturePath(i)).empty()) out.push_back(i);
        }
        return out;
    }
    void releaseAll() {
        for (int i = 0; i < kPictures; ++i) server().release(picturePath(i));
        env.settle();
    }
    // The rider turns the wheel over the page until it reaches its end,
    // quickly: within the pictures' time-out.
    void readToEnd(ui::WebView& web) {
        const ui::Rect r = ui::visibleRectInWindow(web);
        for (int i = 0; i < 40; ++i) {
            const double before = web.page()->contentOffset().y;
            window().wheel({r.midX(), r.midY()}, {0, -20});
            env.advance(0.25);
            if (web.page()->contentOffset().y == before) return;
        }
        FAIL() << "the page never ended";
    }
};

TEST_F(PicturePageTest, AHandfulOfPicturesComeAtATimeAndThoseLeftBehindAreNeverFetched) {
    auto article = openArticle();
    auto& web = *article->webView;
    // The first in sight and near it, a handful only.
    const auto first = picturesRequested();
    EXPECT_EQ(first.size(), services::ImageLoader::kInFlight);
    EXPECT_EQ(first.front(), 0);

    readToEnd(web);
    // Still held: no more are under way.
    EXPECT_EQ(picturesRequested(), first);
    releaseAll();
    const auto all = picturesRequested();
    // Those near the end came; those in between, asked for while the rider
    // was near them, were dropped from the queue when he left them.
    EXPECT_NE(std::find(all.begin(), all.end(), kPictures - 1), all.end());
    for (int i = kPictures / 3; i < kPictures * 2 / 3; ++i) {
        EXPECT_EQ(std::find(all.begin(), all.end(), i), all.end()) << i;
    }
    EXPECT_EQ(services::ImageLoader::shared().waitingCount(), 0u);
    const auto shown = web.page()->pictures(
        {0, web.page()->contentOffset().y, web.page()->frame().width(), web.page()->frame().height()});
    ASSERT_FALSE(shown.empty());
    for (const auto& picture : shown) EXPECT_TRUE(picture.image) << picture.text;
}

TEST_F(PicturePageTest, APageThatClosesEndsWhatItStillWaitedFor) {
    auto article = openArticle();
    const auto first = picturesRequested();
    EXPECT_EQ(first.size(), services::ImageLoader::kInFlight);
    EXPECT_GT(services::ImageLoader::shared().waitingCount(), 0u);

    auto back = std::dynamic_pointer_cast<ui::Button>(harness.stack()->navigationBar()->leftView());
    ASSERT_TRUE(back);
    ASSERT_TRUE(testsupport::tap(back));
    env.advance(kSlide);
    article.reset();
    env.settle();
    EXPECT_EQ(services::ImageLoader::shared().waitingCount(), 0u);
    releaseAll();
    // Only those under way when it closed were fetched.
    EXPECT_EQ(picturesRequested(), first);
    EXPECT_EQ(services::ImageLoader::shared().inFlight(), 0u);
}

TEST_F(PicturePageTest, APictureShownAtSixSizesIsDecodedOnce) {
    // As large as the loader takes a picture: each decode of it is costly.
    server().reply("/big.jpg", jpeg(2048, 2048));
    std::string body = "<p>";
    for (int i = 0; i < 6; ++i) body += "<img src=\"big.jpg\" width=\"" + std::to_string(20 + 8 * i) + "\"> ";
    server().reply("/sizes.html", picturePage(body + "</p>"));
    // The page's bar and its pictures drawn once before.
    server().reply("/text.html", picturePage("<p>正文</p>"));
    openNotice(server().base() + "text.html");
    display::Renderer::renderPNG(window(), 1);
    auto article = openNotice(server().base() + "sizes.html");
    const auto shown = article->webView->page()->pictures({0, 0, 320, 200});
    ASSERT_EQ(shown.size(), 6u);
    const auto before = display::ImageCache::decodeCount();
    for (int frame = 0; frame < 3; ++frame) {
        const testsupport::PngPixels shot(display::Renderer::renderPNG(window(), 1));
        for (const auto& picture : shown) {
            const ui::Rect r = article->webView->page()->convertRectToWindow(picture.frame);
            const auto c = shot.at(r.midX(), r.midY());
            EXPECT_NEAR(c.r, 90, 12) << r.width();
        }
    }
    EXPECT_EQ(display::ImageCache::decodeCount() - before, 1u);
    EXPECT_EQ(server().targets("/big.jpg").size(), 1u);
}

}  // namespace
