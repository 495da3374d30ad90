/*
 * Checks the step-by-step view of one plan, subView. Each test sets the walk list, the item's line
 * and station text, the line records and the endpoint names, forces the view to load, and then
 * reads frames, titles and images from its scroll view. Buttons are found by tag, and the tag is a
 * role base plus the leg index: 1000 is the station a walk reaches, 1100 the boarding station,
 * 1200 the alighting station and 1300 the line title. The expected frames trace the layout: a
 * 130-point base, plus 120 per leg and 30 per walk row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PlanFixture.h"
#include "trip/subView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"

using namespace plantest;
using foundation::Value;

namespace {

// One walk record per distance, all with the same short path.
Value walks(std::initializer_list<const char*> distances) {
    Value list = Value::array();
    for (const char* d : distances) list.append(Value::dictionary({{"distance", d}, {"walk", "1,2;3,4"}}));
    return list;
}

// n line records with lineids 100, 101 and so on.
Value lines(int n) {
    Value list = Value::array();
    for (int i = 0; i < n; ++i) list.append(Value::dictionary({{"lineid", std::to_string(100 + i)}}));
    return list;
}

// Legs are separated by ":", and only the last part carries the trip time after two spaces.
const char* kTwoLegLine = "1路(柯岚火车站-市民广场):环1路(市民广场-科技园)  约35分钟";
// One parenthesised group of quoted tokens per leg. Each token has three ";"-separated fields with
// the stop name first.
const char* kTwoLegStation =
    "(\"柯岚火车站;1,1;20681\",\"柯岚三中;1,1;20711\",\"市民广场;1,1;20504\"):"
    "(\"市民广场;1,1;20501\",\"科技园;1,1;20862\")";

// The expected button widths are measured in the same font and width limit as the view uses, so
// they follow the font's metrics rather than fixed numbers.
double width(const std::string& text) {
    return ui::TextMetrics::measure(text, ui::Font::system(15), {280, 0}).width;
}

class StepListTest : public PlanTest {
protected:
    // view() is called after every setter so that the layout sees all the inputs.
    std::shared_ptr<subView> build(const Value& walkList, const std::string& line, const std::string& station,
                                   const Value& lineList, bool tabs = false) {
        auto steps = std::make_shared<subView>();
        steps->setIn_foArray(walkList);
        steps->setIn_foItemDict(Value::dictionary({{"line", line}, {"station", station}}));
        steps->setInfo_HuanchengArray(lineList);
        steps->setBeginPointName("起点甲");
        steps->setOverPointName("终点乙");
        steps->setIsShowTabHeader(tabs);
        steps->view();
        return steps;
    }

    // The label showing text, or nullptr.
    static std::shared_ptr<ui::Label> label(subView& s, const std::string& text) {
        for (const auto& v : s.scrollView()->subviews()) {
            auto l = std::dynamic_pointer_cast<ui::Label>(v);
            if (l && l->text() == text) return l;
        }
        return nullptr;
    }
    static std::shared_ptr<ui::Button> button(subView& s, int tag) {
        return std::dynamic_pointer_cast<ui::Button>(s.scrollView()->viewWithTag(tag));
    }
    // Returns the last matching image in subview order, so the final end marker is picked rather
    // than an earlier one.
    static std::shared_ptr<ui::ImageView> lastImage(subView& s, const std::string& name) {
        std::shared_ptr<ui::ImageView> found;
        for (const auto& v : s.scrollView()->subviews()) {
            auto i = std::dynamic_pointer_cast<ui::ImageView>(v);
            if (i && i->imageName() == name) found = i;
        }
        return found;
    }
    static int count(subView& s, const std::string& imageName) {
        int n = 0;
        for (const auto& v : s.scrollView()->subviews()) {
            auto i = std::dynamic_pointer_cast<ui::ImageView>(v);
            if (i && i->imageName() == imageName) ++n;
        }
        return n;
    }
};

// Rows stack in 30-point steps from y 70: the walk at 70, leg 1's line at 100, boarding at 130,
// stops at 160, alighting at 190, the change walk at 220, leg 2 from 250, and the final walk at
// 370. The end row sits at 400. The content height is 130 + 2 × 120 + 3 × 30 = 460.
TEST_F(StepListTest, TwoLegsAndThreeWalks) {
    auto s = build(walks({"120", "30", "80"}), kTwoLegLine, kTwoLegStation, lines(2));
    EXPECT_EQ(s->info_HaoMarry().size(), 2u);
    ASSERT_TRUE(label(*s, "1路→环1路"));
    EXPECT_EQ(label(*s, "1路→环1路")->frame(), (ui::Rect{15, 0, 300, 40}));
    EXPECT_EQ(label(*s, "起点甲")->frame(), (ui::Rect{45, 40, 270, 28}));

    // Walk to the first boarding station, its button right after the text.
    const std::string walk1 = "步行120米，到达";
    ASSERT_TRUE(label(*s, walk1));
    EXPECT_EQ(label(*s, walk1)->frame(), (ui::Rect{45, 70, 270, 30}));
    // The station button starts where the walk text ends, at 45 plus the text's measured width.
    EXPECT_EQ(button(*s, 1000)->frame(), (ui::Rect{45 + width(walk1), 70, width("柯岚火车站"), 30}));
    EXPECT_EQ(button(*s, 1000)->currentTitle(), "柯岚火车站");

    // Leg 1 from y 100.
    EXPECT_EQ(button(*s, 1300)->currentTitle(), "1路(柯岚火车站-市民广场)");
    EXPECT_EQ(button(*s, 1300)->frame(), (ui::Rect{90, 100, width("1路(柯岚火车站-市民广场)"), 30}));
    EXPECT_EQ(button(*s, 1100)->frame(), (ui::Rect{90, 130, width("柯岚火车站"), 30}));
    // The stop count is the group's tokens minus one: 3 tokens give 2 stops, and leg 2's 2 tokens
    // give 1 stop.
    EXPECT_EQ(label(*s, "途经：2站")->frame(), (ui::Rect{45, 160, 300, 30}));
    EXPECT_EQ(button(*s, 1200)->currentTitle(), "市民广场");
    EXPECT_EQ(button(*s, 1200)->frame(), (ui::Rect{90, 190, width("市民广场"), 30}));

    // The change, leg 2 (the line's last part keeps the time), the walk to the end.
    EXPECT_EQ(button(*s, 1001)->frame().origin.y, 220);
    EXPECT_EQ(button(*s, 1001)->currentTitle(), "市民广场");
    EXPECT_EQ(button(*s, 1301)->currentTitle(), "环1路(市民广场-科技园)  约35分钟");
    EXPECT_EQ(button(*s, 1301)->frame().origin.y, 250);
    EXPECT_EQ(label(*s, "途经：1站")->frame().origin.y, 310);
    EXPECT_EQ(button(*s, 1201)->currentTitle(), "科技园");
    EXPECT_EQ(label(*s, "步行80米，到达目的地")->frame(), (ui::Rect{45, 370, 270, 30}));
    // The walk to the end names no station, so there is no button 1002.
    EXPECT_FALSE(button(*s, 1002));
    EXPECT_EQ(lastImage(*s, "end_point.png")->frame(), (ui::Rect{15, 400, 20, 28}));
    EXPECT_EQ(label(*s, "终点乙")->frame(), (ui::Rect{45, 400, 270, 28}));
    EXPECT_EQ(s->scrollView()->contentSize(), (ui::Size{320, 460}));
    // One separator under the start, each walk and each leg.
    EXPECT_EQ(count(*s, "list_line1.png"), 6);
    // A line title too long for the room left shrinks and stays on screen.
    auto longLine = build(Value::array(), "夜1路(柯岚火车站-东篱路松萝路口)  约21分钟", kTwoLegStation, lines(1));
    // 225 is the room left from x 90 to the 315 right edge. A longer title is clamped to that
    // width and shrinks its font. With no walks, the leg starts at y 70.
    ASSERT_GT(width("夜1路(柯岚火车站-东篱路松萝路口)  约21分钟"), 225);
    EXPECT_EQ(button(*longLine, 1300)->frame(), (ui::Rect{90, 70, 225, 30}));
    EXPECT_TRUE(button(*longLine, 1300)->titleLabel().adjustsFontSizeToFitWidth());
    // Red-orange titles in the system font 15.
    EXPECT_EQ(button(*s, 1100)->currentTitleColor(), ui::Color::rgb(1.0, 120.0 / 255, 0));
}

TEST_F(StepListTest, FramesOfTheEdgeCases) {
    struct Case {
        const char* name;
        Value walkList;
        std::string line, station;
        int legs;
        double contentHeight;
        int walkRows;
        double firstLegY;
    };
    // Walks of 0, or with no number, make no row. With one leg and no walk rows the height is 130
    // + 120 = 250, adding one walk row gives 280, and two legs with one walk give 130 + 240 + 30 =
    // 400.
    const std::vector<Case> cases = {
        {"walks of 0 and of no number", walks({"0", "abc"}), kTwoLegLine, kTwoLegStation, 1, 250, 0, 70},
        {"nothing", Value::array(), "", "", 0, 130, 0, 0},
        {"more legs than walks", walks({"50"}), kTwoLegLine, kTwoLegStation, 2, 400, 1, 100},
        {"a walk past the legs only", walks({"0", "10"}), kTwoLegLine, kTwoLegStation, 1, 280, 1, 70},
    };
    for (const auto& c : cases) {
        auto s = build(c.walkList, c.line, c.station, lines(c.legs));
        EXPECT_EQ(s->scrollView()->contentSize().height, c.contentHeight) << c.name;
        EXPECT_EQ(count(*s, "buxing.png"), c.walkRows) << c.name;
        // One separator under the start, then one per walk row and one per leg.
        EXPECT_EQ(count(*s, "list_line1.png"), 1 + c.walkRows + c.legs) << c.name;
        if (c.legs) {
            EXPECT_EQ(button(*s, 1300)->frame().origin.y, c.firstLegY) << c.name;
        }
    }
    auto empty = build(Value::array(), "", "", Value::array());
    // With nothing to show, the end row takes y 70, where the first walk or leg would start.
    EXPECT_EQ(label(*empty, "终点乙")->frame(), (ui::Rect{45, 70, 270, 28}));
}

TEST_F(StepListTest, ASingleTokenLegAndMalformedLegs) {
    // A group of one token gives 0 stops, and that token is both the boarding and the alighting
    // station.
    auto single = build(Value::array(), "3路(甲-甲)", "(\"甲;1,1;5\")", lines(1));
    EXPECT_TRUE(label(*single, "途经：0站"));
    EXPECT_EQ(button(*single, 1100)->currentTitle(), "甲");
    EXPECT_EQ(button(*single, 1200)->currentTitle(), "甲");

    // Three line records for one part and one group: later legs show empty titles.
    auto malformed = build(walks({"10", "20", "30", "40"}), "1路(a-b)", "(\"a;1,1;1\",\"b;1,1;2\")", lines(3));
    for (int leg = 1; leg < 3; ++leg) {
        for (int base : {1000, 1100, 1200, 1300}) {
            ASSERT_TRUE(button(*malformed, base + leg)) << base + leg;
            EXPECT_EQ(button(*malformed, base + leg)->currentTitle(), "") << base + leg;
            EXPECT_EQ(button(*malformed, base + leg)->frame().width(), 0) << base + leg;
        }
    }
    EXPECT_TRUE(label(*malformed, "步行40米，到达目的地"));
    // A token without its fields.
    auto fieldless = build(Value::array(), "1路", "(\"a\",\"b;1,1;2\")", lines(1));
    EXPECT_EQ(button(*fieldless, 1100)->currentTitle(), "");
    EXPECT_EQ(button(*fieldless, 1200)->currentTitle(), "b");
}

TEST_F(StepListTest, TabsMakeTheListShorter) {
    // The list fills the screen below the top 64 points, rounded down, and loses another 40 when
    // the tab header shows.
    const double full = std::floor(ui::Screen::main().bounds().height() - 64);
    EXPECT_EQ(build(Value::array(), "", "", Value::array(), false)->scrollView()->frame().height(), full);
    EXPECT_EQ(build(Value::array(), "", "", Value::array(), true)->scrollView()->frame().height(), full - 40);
}

}  // namespace
