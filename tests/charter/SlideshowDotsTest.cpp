// The slideshow's dots, read from what the window shows: one per vehicle
// type while they fit the page control's 80 points, and a window of dots
// that follows the picture on show when there are more.

#include <gtest/gtest.h>

#include "CharterFixture.h"
#include "display/ViewTreeDump.h"

using namespace chartertest;
using foundation::Value;

namespace {

struct Dots {
    Value control;                  // the page control's node
    std::vector<int> pages;         // the page of each dot shown, left to right
    std::vector<ui::Rect> frames;   // their frames in the window
};

ui::Rect rectOf(const Value& v) {
    return {v[0].doubleValue(), v[1].doubleValue(), v[2].doubleValue(), v[3].doubleValue()};
}

class SlideshowDotsTest : public CharterTest {
protected:
    int types_ = 0;
    // The dots of the slideshow's page control, one dot per type.
    Dots shownDots() {
        Dots out;
        const Value tree = display::viewTree(window());
        for (const auto& node : tree["views"].arrayItems()) {
            if (!node.contains("dots") || node["pages"].intValue() != types_) continue;
            EXPECT_TRUE(out.control.isNil()) << "one page control";
            out.control = node;
            for (const auto& dot : node["dots"].arrayItems()) {
                out.pages.push_back(int(dot["page"].intValue()));
                out.frames.push_back(rectOf(dot["frame"]));
            }
        }
        return out;
    }
    void open(int types) {
        types_ = types;
        server().reply(kPicturePath, 200, chartertest::types(types));
        ASSERT_TRUE(openCharter());
        env.settle();
    }
};

void expectWithin(const Dots& dots) {
    const ui::Rect control = rectOf(dots.control["frame"]);
    EXPECT_EQ(control.width(), 80);
    for (const auto& dot : dots.frames) {
        EXPECT_GE(dot.x(), control.x());
        EXPECT_LE(dot.maxX(), control.maxX());
        EXPECT_GE(dot.y(), control.y());
        EXPECT_LE(dot.maxY(), control.maxY());
    }
}

}  // namespace

TEST_F(SlideshowDotsTest, AFewTypesShowOneFullDotEach) {
    open(3);
    const Dots dots = shownDots();
    ASSERT_FALSE(dots.control.isNil());
    EXPECT_EQ(dots.pages, (std::vector<int>{0, 1, 2}));
    const ui::Rect control = rectOf(dots.control["frame"]);
    ASSERT_EQ(dots.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // 7-point dots 16 points apart, the row centred in the control.
        EXPECT_EQ(dots.frames[i], (ui::Rect{control.x() + 20.5 + 16.0 * double(i), control.y() + 6.5, 7, 7})) << i;
    }
    expectWithin(dots);
}

TEST_F(SlideshowDotsTest, ThousandsOfTypesKeepTheirDotsWithinTheControlAndFollowThePicture) {
    open(3000);
    Dots dots = shownDots();
    ASSERT_FALSE(dots.control.isNil());
    EXPECT_EQ(dots.control["pages"].intValue(), 3000);
    EXPECT_EQ(dots.pages, (std::vector<int>{0, 1, 2, 3, 4}));
    expectWithin(dots);
    // More pages lie beyond the last dot: it is drawn smaller.
    EXPECT_LT(dots.frames.back().width(), dots.frames.front().width());

    // Ten pictures on, the dots around the tenth show, the one on show full size.
    env.advance(10 * 2.0 + 0.5);
    dots = shownDots();
    EXPECT_EQ(dots.control["page"].intValue(), 10);
    EXPECT_EQ(dots.pages, (std::vector<int>{8, 9, 10, 11, 12}));
    EXPECT_EQ(dots.frames[2].width(), 7);
    EXPECT_LT(dots.frames.front().width(), 7);
    EXPECT_LT(dots.frames.back().width(), 7);
    expectWithin(dots);
}
