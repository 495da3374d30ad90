// Web pages laid out off the window's thread, read through the window: the
// pass of the main run loop that shows a page never lays it out; a picture
// whose size the page gives has its room before it comes, and nothing is
// laid out again when it does; a page of pictures is about as long right
// after loading as once read; a style sheet that comes with a later part of
// the page keeps what the rider sees where it is.

#include <gtest/gtest.h>

#include <optional>

#include "WebFixture.h"
#include "foundation/RunLoop.h"
#include "services/ImageLoader.h"
#include "support/Pictures.h"
#include "support/app/WebPages.h"

using namespace webtest;
using testsupport::Reply;

namespace {

Reply givenJpeg(int width, int height) {
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 3, 90);
    return Reply{200, testsupport::jpegOf(pixels, width, height, false, 90, false), "image/jpeg", {}};
}

// What the main run loop's passes saw of the page shown (the notice page on top).
struct ShowPasses {
    static inline std::function<void()> atEnd;
    static void observe(bool began) {
        if (!began && atEnd) atEnd();
    }
};

class PageLayoutTest : public WebTest {
protected:
    void TearDown() override {
        foundation::RunLoop::main()->setPassObserver(nullptr);
        ShowPasses::atEnd = nullptr;
        services::ImageLoader::shared().clear();
    }
    std::shared_ptr<web::WebPageView> shownPage() {
        auto top = std::dynamic_pointer_cast<CustomDetailPage>(harness.stack()->topViewController());
        return top && top->webView ? top->webView->page() : nullptr;
    }
    // The first line in sight that starts with `start`, where the window shows it.
    std::optional<ui::Rect> lineShown(ui::WebView& web, const std::string& start) {
        auto page = web.page();
        const ui::Rect sight{0, page->contentOffset().y, page->frame().width(), page->frame().height()};
        for (const auto& line : page->lines(sight)) {
            if (line.text.rfind(start, 0) == 0) return page->convertRectToWindow(line.frame);
        }
        return std::nullopt;
    }
};

// Text in hundreds of sizes: each new size is a font to load and every word
// in it is measured anew, which took seconds of the window's time at the
// page's first screen. The pass that shows the page hands its pieces to the
// layout worker, so the window draws between, and the text comes after.
TEST_F(PageLayoutTest, ThePassThatShowsAPageNeverLaysItOut) {
    std::string body;
    for (int i = 0; i < 3000; ++i) {
        body += "<span style=\"font-size:" + std::to_string(8 + i % 150) + ".5px\">字" + std::to_string(i) + " </span>";
    }
    server().reply("/sizes.html", htmlReply("<html><body><p>开头</p>" + body + "</body></html>"));
    bool shownBeforeLaidOut = false, laidOutWhenShown = false;
    ShowPasses::atEnd = [&] {
        auto page = shownPage();
        if (!page || page->pieceCount() < 2) return;  // not the address shown while the page comes
        if (page->laidOut().empty()) shownBeforeLaidOut = true;
        else if (!shownBeforeLaidOut) laidOutWhenShown = true;
    };
    foundation::RunLoop::main()->setPassObserver(&ShowPasses::observe);
    auto notice = openNotice(server().base() + "sizes.html");
    foundation::RunLoop::main()->setPassObserver(nullptr);
    EXPECT_TRUE(shownBeforeLaidOut);
    EXPECT_FALSE(laidOutWhenShown);
    EXPECT_TRUE(lineShown(*notice->webView, "开头"));
    EXPECT_TRUE(lineShown(*notice->webView, "字0"));
}

// Pictures whose width and height the page gives, by attributes and by
// style, stand in their room while they are on their way; when they come
// they show there, nothing below them moves, and their piece is not laid
// out again.
TEST_F(PageLayoutTest, APictureOfAGivenSizeHasItsRoomBeforeItComesAndIsNotLaidOutAgain) {
    server().reply("/a.jpg", givenJpeg(120, 80));
    server().reply("/b.jpg", givenJpeg(60, 40));
    server().hold("/a.jpg");
    server().hold("/b.jpg");
    server().reply("/given.html",
                   htmlReply("<html><body><p>上</p><p><img src=\"a.jpg\" width=\"120\" height=\"80\"></p>"
                             "<p><img src=\"b.jpg\" style=\"width:60px;height:40px\"></p><p>下面的字</p></body></html>"));
    services::ImageLoader::shared().clear();
    auto notice = openNotice(server().base() + "given.html");
    auto& web = *notice->webView;
    auto page = web.page();
    const auto before = page->pictures({0, 0, 320, 1000});
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].frame.size, (ui::Size{120, 80}));
    EXPECT_EQ(before[1].frame.size, (ui::Size{60, 40}));
    EXPECT_FALSE(before[0].image);
    const auto below = lineShown(web, "下面的字");
    ASSERT_TRUE(below);
    ASSERT_EQ(page->laidOut().size(), 1u);
    const web::WebPaint* layoutBefore = page->laidOut()[0].layout.paints.data();

    server().release("/a.jpg");
    server().release("/b.jpg");
    env.settle();
    const auto after = page->pictures({0, 0, 320, 1000});
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(after[i].image) << i;
        EXPECT_EQ(after[i].frame, before[i].frame) << i;
    }
    EXPECT_EQ(lineShown(web, "下面的字"), below);
    ASSERT_EQ(page->laidOut().size(), 1u);
    EXPECT_EQ(page->laidOut()[0].layout.paints.data(), layoutBefore) << "the piece was laid out again";
}

// An article of sixty photographs of a given size, each over a few
// paragraphs, whose pictures have not come yet: right after loading the
// page is about as long as it is once every picture came and every piece
// was laid out, so the scroll indicator says where the rider is.
TEST_F(PageLayoutTest, AnArticleOfPicturesIsAsLongRightAfterLoadingAsOnceRead) {
    constexpr int kPictures = 60;
    std::string body;
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/photo/" + std::to_string(i) + ".jpg";
        server().reply(path, givenJpeg(300, 200));
        server().hold(path);
        body += "<p>图" + std::to_string(i) + "</p><p><img src=\"" + path.substr(1) +
                "\" width=\"300\" height=\"200\"></p>" + testsupport::numberedParagraphs(4);
    }
    server().reply("/photos.html", htmlReply("<html><body>" + body + "</body></html>"));
    services::ImageLoader::shared().clear();
    auto notice = openNotice(server().base() + "photos.html");
    auto& web = *notice->webView;
    auto page = web.page();
    const double early = page->contentSize().height;

    for (int i = 0; i < kPictures; ++i) server().release("/photo/" + std::to_string(i) + ".jpg");
    // The rider reads to the end: every piece is laid out on the way.
    const ui::Rect r = ui::visibleRectInWindow(web);
    for (int i = 0; i < 400 && page->contentOffset().y < page->maximumOffset().y - 1; ++i) {
        window().wheel({r.midX(), r.midY()}, {0, -10});
        env.advance(0.25);
    }
    env.settle();
    const double real = page->contentSize().height;
    ASSERT_GT(real, kPictures * 200.0);
    EXPECT_NEAR(early / real, 1.0, 0.1) << early << " of " << real;
}

// A page whose style sheet comes after its first part (256 KB), while the
// rider reads several pieces down: the pieces are laid out again with it,
// and what the rider reads stays where it is on screen; the sheet applies
// where it says (at the page's top, which grows as the rider goes back).
TEST_F(PageLayoutTest, AStyleSheetInALaterPartKeepsWhatTheRiderSeesWhereItIs) {
    std::string body;
    for (int i = 0; i < 8; ++i) body += "<p class=\"big\">大字" + std::to_string(i) + "</p>";
    body += testsupport::numberedParagraphs(3000);  // some 400 KB
    ASSERT_GT(body.size(), 300u * 1024);
    body += "<style>.big{font-size:40px;margin:30px 0}</style>" + testsupport::numberedParagraphs(200);
    server().reply("/late.html", htmlReply("<html><body>" + body + "</body></html>"));
    server().hold("/late.html");
    auto notice = openNotice(server().base() + "late.html");
    server().release("/late.html");
    env.settle();  // the first part shown; the clock stands still
    auto& web = *notice->webView;
    auto page = web.page();
    const ui::Rect r = ui::visibleRectInWindow(web);
    window().wheel({r.midX(), r.midY()}, {0, -std::round(30000 / ui::Window::kWheelNotchPoints)});
    env.settle();
    std::optional<std::pair<std::string, double>> seen;
    for (const auto& line : page->lines({0, page->contentOffset().y, r.width(), r.height()})) {
        const double y = page->convertRectToWindow(line.frame).y();
        if (line.text.rfind("第", 0) == 0 && y >= r.y() + 40) {
            seen = {line.text, y};
            break;
        }
    }
    ASSERT_TRUE(seen);

    env.advance(1);  // the later parts, the sheet with them
    const auto where = lineShown(web, seen->first);
    ASSERT_TRUE(where) << seen->first;
    EXPECT_NEAR(where->y(), seen->second, 1e-6) << seen->first;

    // Back at the top, the sheet's text size.
    for (int i = 0; i < 100 && page->contentOffset().y > 0; ++i) {
        window().wheel({r.midX(), r.midY()}, {0, 40});
        env.advance(0.25);
    }
    const auto big = lineShown(web, "大字0");
    ASSERT_TRUE(big);
    EXPECT_GE(big->height(), 40);
}

}  // namespace
