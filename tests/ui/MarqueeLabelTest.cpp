#include "ui/MarqueeLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/AppEnvironment.h"
#include "support/Screen.h"

namespace {

class MarqueeLabelTest : public testsupport::AppTest {
protected:
    // As the news bar has it: 100 points per second, white 14-point text.
    std::shared_ptr<ui::MarqueeLabel> make(double width, const std::string& text) {
        auto label = std::make_shared<ui::MarqueeLabel>(ui::Rect{10, 0, width, 40}, 100, 5);
        label->setFont(ui::Font::system(14));
        label->setTextColor(ui::Color::white());
        label->setText(text);
        return label;
    }
    const std::string kLongTitle = "柯岚公交新开通的夜间线路今晚起运行，请乘客留意站牌上的首末班时间";
};

TEST_F(MarqueeLabelTest, TooWideTextMovesWithTheAppClockAndComesRound) {
    auto label = make(100, kLongTitle);
    ASSERT_TRUE(label->scrolls());
    EXPECT_EQ(label->rate(), 100);
    EXPECT_EQ(label->fadeLength(), 5);
    EXPECT_EQ(label->pauseInterval(), 1);
    EXPECT_EQ(label->copySpacing(), label->textWidth() + label->gap());
    EXPECT_EQ(label->presentationOffset(), 0);
    env.advance(0.5);
    EXPECT_EQ(label->presentationOffset(), 0);  // resting at the start
    env.advance(1.0);
    EXPECT_NEAR(label->presentationOffset(), 50, 1e-6);
    env.advance(0.25);
    EXPECT_NEAR(label->presentationOffset(), 75, 1e-6);
    // One whole round later it is back where it was.
    env.advance(label->pauseInterval() + label->copySpacing() / label->rate());
    EXPECT_NEAR(label->presentationOffset(), 75, 1e-6);

    label->setText(kLongTitle);  // the same title again runs on
    EXPECT_NEAR(label->presentationOffset(), 75, 1e-6);
    label->setText(kLongTitle + "。");  // a new one starts over
    EXPECT_EQ(label->presentationOffset(), 0);
    env.advance(1.1);
    EXPECT_NEAR(label->presentationOffset(), 10, 1e-6);
    EXPECT_EQ(testsupport::findLabel(*label, kLongTitle + "。"), label);  // found as any label is
    // A text set through the plain label interface starts over too.
    static_cast<ui::Label&>(*label).setText(kLongTitle);
    EXPECT_EQ(label->presentationOffset(), 0);
}

TEST_F(MarqueeLabelTest, TextThatFitsOrNoRateStandsStill) {
    struct Case {
        double width;
        std::string text;
        double rate;
    } cases[] = {{300, "新闻", 100}, {300, "", 100}, {100, kLongTitle, 0}, {0, "", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.width));
        auto label = make(c.width, c.text);
        label->setRate(c.rate);
        for (double step : {0.0, 1.5, 7.0}) {
            env.advance(step);
            EXPECT_EQ(label->presentationOffset(), 0);
        }
    }
}

}  // namespace
