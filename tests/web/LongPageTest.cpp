// Long pages read through the window: a page costs a few pieces laid out
// however far it is read, the scroll indicator says where the rider is from
// the start, a jump far into the page shows the text there at once, what the
// rider sees never jumps as the pieces above it are laid out or let go, and
// pictures the page let go (and the loader with them) come again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "WebFixture.h"
#include "display/Renderer.h"
#include "foundation/Thread.h"
#include "services/ImageLoader.h"
#include "support/Pictures.h"
#include "support/PngSurface.h"
#include "support/app/WebPages.h"

using namespace webtest;
using testsupport::Reply;

namespace {

Reply longHtml(const std::string& body) {
    Reply reply;
    reply.body = "<html><body>" + body + "</body></html>";
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

Reply longJpeg() {
    std::vector<unsigned char> pixels(100 * 50 * 3, 60);
    Reply picture;
    picture.body = testsupport::jpegOf(pixels, 100, 50, false, 90, false);
    picture.contentType = "image/jpeg";
    return picture;
}

// The numbers of the paragraphs whose first line is in sight, top down.
std::vector<int> paragraphsInSight(const ui::WebView& web) {
    auto page = web.page();
    const ui::Rect sight{0, page->contentOffset().y, page->frame().width(), page->frame().height()};
    std::vector<int> out;
    for (const auto& line : page->lines(sight)) {
        std::string text = line.text;
        if (text.rfind("0000-96", 0) == 0) text = text.substr(text.find(' ') + 1);
        if (text.rfind("第", 0) != 0 || line.frame.y() < sight.y() || line.frame.maxY() > sight.maxY()) continue;
        out.push_back(std::atoi(text.c_str() + std::string("第").size()));
    }
    return out;
}

::testing::AssertionResult consecutive(const std::vector<int>& numbers) {
    if (numbers.empty()) return ::testing::AssertionFailure() << "no paragraph in sight";
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] != numbers[i - 1] + 1) {
            return ::testing::AssertionFailure() << "paragraph " << numbers[i] << " after " << numbers[i - 1];
        }
    }
    return ::testing::AssertionSuccess();
}

class LongPageTest : public WebTest {
protected:
    static constexpr int kParagraphs = 4000;  // about half a megabyte, some forty pieces

    std::shared_ptr<CustomDetailPage> openLong(const std::string& body) {
        server().reply("/long.html", longHtml(body));
        return openNotice(server().base() + "long.html");
    }
    // The page comes once the page that shows it is in place, and the
    // clock stands still from then on.
    std::shared_ptr<CustomDetailPage> openHeldUntilShown(const std::string& body) {
        server().reply("/long.html", longHtml(body));
        server().hold("/long.html");
        auto page = openNotice(server().base() + "long.html");
        server().release("/long.html");
        env.settle();
        return page;
    }
    ui::Rect sightOf(ui::WebView& web) { return ui::visibleRectInWindow(web); }
    // The wheel turned over the page, the page settled.
    void turn(ui::WebView& web, double notches) {
        const ui::Rect r = sightOf(web);
        window().wheel({r.midX(), r.midY()}, {0, notches});
        env.advance(1);
    }
    // The first line of a paragraph in sight (each says its number), and where the window shows it.
    struct Seen {
        std::string text;
        double y = 0;
    };
    std::optional<Seen> lineIn(ui::WebView& web, double fromY, double toY) {
        auto page = web.page();
        const ui::Rect sight{0, page->contentOffset().y, page->frame().width(), page->frame().height()};
        for (const auto& line : page->lines(sight)) {
            const double y = page->convertRectToWindow(line.frame).y();
            if (line.text.rfind("第", 0) == 0 && y >= fromY && y <= toY) return Seen{line.text, y};
        }
        return std::nullopt;
    }
    std::optional<double> whereShown(ui::WebView& web, const std::string& text) {
        auto page = web.page();
        const ui::Rect sight{0, page->contentOffset().y, page->frame().width(), page->frame().height()};
        for (const auto& line : page->lines(sight)) {
            if (line.text == text) return page->convertRectToWindow(line.frame).y();
        }
        return std::nullopt;
    }
    void expectShownAt(ui::WebView& web, const std::string& text, double y) {
        const auto where = whereShown(web, text);
        ASSERT_TRUE(where) << text;
        EXPECT_NEAR(*where, y, 1e-6) << text;
    }
    // The rider drags the page by dy (down: towards the page's top); a line
    // in sight moves with the finger, exactly.
    void expectDragMovesWhatIsSeen(ui::WebView& web, double dy) {
        const ui::Rect r = sightOf(web);
        const auto seen = dy > 0 ? lineIn(web, r.y(), r.maxY() - dy - 30) : lineIn(web, r.y() - dy, r.maxY() - 30);
        ASSERT_TRUE(seen);
        window().drag({r.midX(), r.midY() - dy / 2}, {r.midX(), r.midY() + dy / 2});
        expectShownAt(web, seen->text, seen->y + dy);
        env.advance(1);
        expectShownAt(web, seen->text, seen->y + dy);
    }
    // Where the vertical scroll indicator stands in its track while the rider
    // drags the page (0: at the top, 1: at the bottom), from the pixels drawn.
    std::optional<double> indicatorDuringADrag(ui::WebView& web) {
        const ui::Rect r = sightOf(web);
        window().beginDrag({r.midX(), r.midY()});
        window().moveDrag({r.midX(), r.midY() - 1});
        const std::string png = display::Renderer::renderPNG(window(), 1);
        window().moveDrag({r.midX(), r.midY()});
        window().endDrag();
        env.advance(1);
        const testsupport::PngPixels pixels(png);
        double top = -1, bottom = -1;
        for (double y = r.y(); y < r.maxY(); ++y) {
            const auto c = pixels.at(r.maxX() - 2, y);
            if (c.r < 200 && c.r > 120 && c.g == c.r && c.b == c.r) {
                if (top < 0) top = y;
                bottom = y + 1;
            }
        }
        if (top < 0) return std::nullopt;
        const double travel = r.height() - (bottom - top);
        return travel > 0 ? (top - r.y()) / travel : 0;
    }
};

}  // namespace

TEST_F(LongPageTest, ALongPageReadToItsEndAndBackKeepsAFewPiecesLaidOutAndShowsItsTextInOrder) {
    auto page = openLong(testsupport::numberedParagraphs(kParagraphs));
    auto& web = *page->webView;
    auto shown = web.page();
    ASSERT_GT(shown->pieceCount(), 30u);
    const auto first = shown->lines({0, 0, 320, 40});
    ASSERT_FALSE(first.empty());

    std::size_t most = 0;
    int last = 0;
    for (double notches : {-40.0, 40.0}) {
        SCOPED_TRACE(notches < 0 ? "down" : "up");
        for (int i = 0; i < 1000; ++i) {
            const double before = shown->contentOffset().y;
            turn(web, notches);
            most = std::max(most, shown->laidOut().size());
            const auto numbers = paragraphsInSight(web);
            ASSERT_TRUE(consecutive(numbers)) << "at " << shown->contentOffset().y;
            // Further on each turn down, further back each turn up.
            if (notches < 0) {
                EXPECT_GE(numbers.front(), last);
            } else {
                EXPECT_LE(numbers.front(), last);
            }
            last = numbers.front();
            if (shown->contentOffset().y == before) break;
        }
        if (notches < 0) {
            EXPECT_TRUE(testsupport::paragraphInSight(web, "0000-96" + std::to_string(kParagraphs)));
        }
    }
    EXPECT_LE(most, 4u);
    EXPECT_TRUE(testsupport::paragraphInSight(web, "第1段"));
    const auto again = shown->lines({0, 0, 320, 40});
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again[0].frame, first[0].frame);
    EXPECT_EQ(again[0].text, first[0].text);
}

// The page's height is estimated from the pieces laid out so far: at the
// top it is already near the real one, and the indicator stands where the
// rider is in the page.
TEST_F(LongPageTest, TheScrollIndicatorSaysWhereTheRiderIsFromTheStart) {
    auto page = openLong(testsupport::numberedParagraphs(kParagraphs));
    auto& web = *page->webView;
    auto shown = web.page();
    const double early = shown->contentSize().height;
    const auto atTop = indicatorDuringADrag(web);
    ASSERT_TRUE(atTop);
    EXPECT_LT(*atTop, 0.01);

    for (double share : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(share);
        // Down to that share of the page as it is estimated now, in one turn of the wheel.
        const double to = share * (shown->contentSize().height - shown->frame().height());
        turn(web, -std::round((to - shown->contentOffset().y) / ui::Window::kWheelNotchPoints));
        const auto numbers = paragraphsInSight(web);
        ASSERT_TRUE(consecutive(numbers));
        const double reading = double(numbers.front()) / kParagraphs;
        EXPECT_NEAR(reading, share, 0.03);
        const auto indicator = indicatorDuringADrag(web);
        ASSERT_TRUE(indicator);
        EXPECT_NEAR(*indicator, reading, 0.03);
    }
    // Read on to the end, every piece laid out: the estimate was near.
    while (true) {
        const double before = shown->contentOffset().y;
        turn(web, -10);
        if (shown->contentOffset().y == before) break;
    }
    EXPECT_TRUE(testsupport::paragraphInSight(web, "0000-96" + std::to_string(kParagraphs)));
    EXPECT_EQ(shown->contentOffset().y, shown->contentSize().height - shown->frame().height());
    EXPECT_NEAR(early / shown->contentSize().height, 1, 0.05);
    const auto atEnd = indicatorDuringADrag(web);
    ASSERT_TRUE(atEnd);
    EXPECT_GT(*atEnd, 0.99);
}

// A turn of the wheel far into the estimated part of the page: its text is
// there at once, and from then on what the rider sees moves only with the
// finger, as the pieces above it are laid out (their estimates replaced)
// and let go.
TEST_F(LongPageTest, AJumpFarIntoThePageShowsItsTextThereAndWhatIsSeenMovesOnlyWithTheFinger) {
    auto page = openLong(testsupport::numberedParagraphs(kParagraphs));
    auto& web = *page->webView;
    auto shown = web.page();
    const double to = 0.6 * shown->contentSize().height;
    window().wheel({sightOf(web).midX(), sightOf(web).midY()}, {0, -std::round(to / ui::Window::kWheelNotchPoints)});
    // Before the clock moves: as soon as the layout worker laid out what is in sight.
    env.settle();
    EXPECT_TRUE(consecutive(paragraphsInSight(web)));
    EXPECT_GT(paragraphsInSight(web).front(), kParagraphs / 2);
    EXPECT_LE(shown->laidOut().size(), 4u);
    const auto seen = lineIn(web, sightOf(web).y(), sightOf(web).maxY() - 40);
    ASSERT_TRUE(seen);
    env.advance(1);
    expectShownAt(web, seen->text, seen->y);

    // Back up through several pieces (each laid out anew above the rider), then down again.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        expectDragMovesWhatIsSeen(web, 300);
        ASSERT_TRUE(consecutive(paragraphsInSight(web)));
    }
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        expectDragMovesWhatIsSeen(web, -300);
        ASSERT_TRUE(consecutive(paragraphsInSight(web)));
    }
    EXPECT_LE(shown->laidOut().size(), 4u);
}

// A picture, and a picture a style sets as a background, far from sight: the
// page lets it go. When the loader let it go too, the page asks for it
// again as the rider comes back; its room is kept while it is on its way.
TEST_F(LongPageTest, APageShowsItsPicturesAgainAfterTheLoaderLetThemGo) {
    struct Case {
        const char* name;
        std::string markup;
    };
    const std::string url = server().base() + "pics/top.jpg";
    const Case cases[] = {
        {"picture", "<p><img src=\"" + url + "\"></p>"},
        {"background", "<div style=\"background:url(" + url + ");width:100px;height:50px\"></div>"},
    };
    server().reply("/pics/top.jpg", longJpeg());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services::ImageLoader::shared().clear();
        server().clearRequests();
        auto page = openLong("<p>开头</p>" + c.markup + testsupport::numberedParagraphs(1500));
        auto& web = *page->webView;
        auto shown = web.page();
        const ui::Rect top{0, 0, 320, 200};
        auto pictures = shown->pictures(top);
        ASSERT_EQ(pictures.size(), 1u);
        ASSERT_TRUE(pictures[0].image);
        const ui::Rect frame = pictures[0].frame;
        EXPECT_EQ(frame.size, (ui::Size{100, 50}));
        std::weak_ptr<ui::Image> held = pictures[0].image;
        pictures.clear();
        const auto after = shown->lines({0, frame.maxY(), 320, 40});
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(server().targets("/pics/top.jpg").size(), 1u);

        for (int i = 0; i < 10; ++i) turn(web, -40);
        ASSERT_FALSE(shown->laidOut().empty());
        EXPECT_GT(shown->laidOut().front().index, 0u);
        services::ImageLoader::shared().clear();
        EXPECT_TRUE(held.expired());  // nothing of the page held it

        server().hold("/pics/top.jpg");
        for (int i = 0; i < 10; ++i) turn(web, 40);
        EXPECT_EQ(shown->contentOffset().y, 0);
        EXPECT_EQ(server().targets("/pics/top.jpg").size(), 2u);
        // On its way: its room is there, the text after it where it was.
        pictures = shown->pictures(top);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_FALSE(pictures[0].image);
        EXPECT_EQ(pictures[0].frame, frame);
        auto again = shown->lines({0, frame.maxY(), 320, 40});
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again[0].frame, after[0].frame);

        server().release("/pics/top.jpg");
        env.settle();
        pictures = shown->pictures(top);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_TRUE(pictures[0].image);
        EXPECT_EQ(pictures[0].frame, frame);
        again = shown->lines({0, frame.maxY(), 320, 40});
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again[0].frame, after[0].frame);
        harness.stack()->popViewController(false);
        env.settle();
    }
}

// An article of many pictures read to its end: the page holds only the
// pictures near sight, each asked for once while the loader kept them.
TEST_F(LongPageTest, ThePageHoldsOnlyThePicturesNearSight) {
    constexpr int kPictures = 12;
    std::string body;
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/pics/" + std::to_string(i) + ".jpg";
        server().reply(path, longJpeg());
        body += "<p><img src=\"" + server().base() + path.substr(1) + "\"></p>" + testsupport::numberedParagraphs(60);
    }
    services::ImageLoader::shared().clear();
    auto page = openLong(body);
    auto& web = *page->webView;
    auto shown = web.page();
    std::map<std::string, std::weak_ptr<ui::Image>> seen;
    while (true) {
        const double before = shown->contentOffset().y;
        for (const auto& picture : shown->pictures({0, shown->contentOffset().y, 320, shown->frame().height()})) {
            if (picture.image) seen[picture.text] = picture.image;
        }
        turn(web, -5);
        if (shown->contentOffset().y == before) break;
    }
    EXPECT_EQ(seen.size(), std::size_t(kPictures));
    for (int i = 0; i < kPictures; ++i) EXPECT_EQ(server().targets("/pics/" + std::to_string(i) + ".jpg").size(), 1u);
    services::ImageLoader::shared().clear();
    int held = 0;
    for (const auto& [url, image] : seen) held += image.expired() ? 0 : 1;
    EXPECT_LE(held, 2);
}

// A page of megabytes (here some thirty parts of hidden script, each with a
// line of text and empty elements after it) shows its beginning as soon as
// its first part is read, while its thread reads the rest a part at a time;
// the page grows as the parts join it and ends with all its text, and the
// thread ends with the page.
namespace {

std::string partedPage(int parts) {
    std::string body = "<p>首</p>";
    for (int k = 1; k <= parts; ++k) {
        body += "<script>" + std::string(240 * 1024, 'x') + "</script><p>第" + std::to_string(k) + "段</p>";
        for (int i = 0; i < 4000; ++i) body += "<i></i>";
    }
    return body + "<p>尾</p>";
}

}  // namespace

TEST_F(LongPageTest, AnEightMegabytePageShowsItsBeginningWhileTheRestIsRead) {
    const auto threads = foundation::Thread::liveCount();
    const std::string body = partedPage(28);
    ASSERT_GT(body.size(), 7u << 20);
    auto detail = openHeldUntilShown(body);
    auto web = detail->webView;
    auto page = web->page();
    EXPECT_TRUE(testsupport::paragraphInSight(*web, "首"));
    EXPECT_EQ(testsupport::shownText(*web).find("尾"), std::string::npos);
    EXPECT_EQ(foundation::Thread::liveCount(), threads + 1) << "the rest is being read";
    const std::size_t first = page->pieceCount();
    EXPECT_GT(first, 0u);
    env.advance(ui::WebView::kNextPartSeconds);
    EXPECT_GT(page->pieceCount(), first) << "the next part joined the page";
    EXPECT_TRUE(testsupport::paragraphInSight(*web, "首"));
    env.advance(1);
    EXPECT_EQ(foundation::Thread::liveCount(), threads) << "the whole page read";
    testsupport::dragToEnd(env, *web);
    EXPECT_TRUE(testsupport::paragraphInSight(*web, "尾"));
    EXPECT_NE(testsupport::shownText(*web).find("第28段"), std::string::npos);
}

TEST_F(LongPageTest, APageClosedWhileItIsReadEndsItsThread) {
    const auto threads = foundation::Thread::liveCount();
    auto detail = openHeldUntilShown(partedPage(28));
    auto page = detail->webView->page();
    ASSERT_EQ(foundation::Thread::liveCount(), threads + 1);
    const std::size_t pieces = page->pieceCount();
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_EQ(foundation::Thread::liveCount(), threads);
    env.advance(1);
    EXPECT_EQ(page->pieceCount(), pieces) << "nothing more is read";
}
