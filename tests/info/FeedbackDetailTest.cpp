// The feedback detail: the four labels of one message, one under another,
// and a scroll range that reaches the last of them.

#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "info/FanKuiXiangQing.h"
#include "ui/TextMetrics.h"

using namespace infotest;
using foundation::Value;

namespace {

// Pushes a detail page for a record and waits out the slide before returning it.
class FeedbackDetailTest : public FeedbackTest {
protected:
    std::shared_ptr<FanKuiXiangQing> open(const Value& record) {
        auto page = std::make_shared<FanKuiXiangQing>();
        page->setContentDict(record);
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        return page;
    }
    // The answer is stored as given, nil included, and an answer time is added only when the
    // answer's text is non-empty, so unanswered records carry no answer time.
    static Value record(const std::string& content, const Value& answer) {
        auto v = Value::dictionary({{"Content", content}, {"QueTime", "2025-06-01 08:00"}});
        v.set("AnsContent", answer);
        if (!answer.stringValue().empty()) v.set("AnsTime", "2025-06-01 09:00");
        return v;
    }
};

}  // namespace

TEST_F(FeedbackDetailTest, AnUnansweredMessageShowsEmptyAnswerAndTime) {
    // A missing, null or empty answer leaves the reply and answer-time labels showing only their
    // captions.
    for (const Value& answer : {Value(), Value::null(), Value("")}) {
        auto page = open(record("车太挤", answer));
        EXPECT_EQ(page->title(), "意见书反馈");
        EXPECT_EQ(page->labels[0]->text(), "留言内容：车太挤");
        EXPECT_EQ(page->labels[1]->text(), "提交时间：2025-06-01 08:00");
        EXPECT_EQ(page->labels[2]->text(), "留言回复：");
        EXPECT_EQ(page->labels[3]->text(), "反馈时间：");
        page->goBack();
        env.advance(kSlide);
    }
}

// Labels stack from y = 5 with 10 points between them, the last 20 high; three lines instead of
// one grow the first label by about two 16-point line heights, within 2, and every label below
// moves down by exactly that growth.
TEST_F(FeedbackDetailTest, ASeveralLineMessageMovesTheLabelsBelowByItsHeight) {
    auto one = open(record("车太挤", "已处理"));
    std::vector<ui::Rect> before;
    for (const auto& l : one->labels) before.push_back(l->frame());
    EXPECT_EQ(before[0].y(), 5);
    EXPECT_EQ(before[1].y(), before[0].maxY() + 10);
    EXPECT_EQ(before[2].y(), before[1].maxY() + 10);
    EXPECT_EQ(before[3].y(), before[2].maxY() + 10);
    EXPECT_EQ(before[3].height(), 20);

    auto three = open(record("车太挤\n第二行\n第三行", "已处理"));
    const double grown = three->labels[0]->frame().height() - before[0].height();
    EXPECT_NEAR(grown, 2 * ui::TextMetrics::lineHeight(ui::Font::system(16)), 2);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(three->labels[i]->frame().y(), before[std::size_t(i)].y() + grown);
    EXPECT_TRUE(testsupport::isShown(*three->labels[3]));
}

TEST_F(FeedbackDetailTest, ALongAnswerCanBeScrolledToItsEnd) {
    std::string longAnswer;
    // Sixty repeats make an answer taller than the scroll view.
    for (int i = 0; i < 60; ++i) longAnswer += "您好，感谢您的反馈。";
    auto page = open(record("车太挤", longAnswer));
    auto& scroll = *page->scrollView;
    const double last = page->labels[3]->frame().maxY();
    ASSERT_GT(last, scroll.frame().height());
    // The content height is the last label's bottom plus a 10-point margin.
    EXPECT_EQ(scroll.contentSize().height, last + 10);
    // Four upward drags of 400 points, each followed by two seconds to settle, must bring the
    // offset to its maximum.
    for (int i = 0; i < 4; ++i) {
        window().drag({160, 500}, {160, 100});
        env.advance(2);
    }
    EXPECT_EQ(scroll.contentOffset().y, scroll.maximumOffset().y);
    EXPECT_LE(last, scroll.contentOffset().y + scroll.frame().height());

    // A short record still scrolls a little, as it always did.
    auto shortOne = open(record("车太挤", "已处理"));
    // With short content the height is set to the scroll view's own height plus 10 rather than to
    // the labels' extent.
    EXPECT_EQ(shortOne->scrollView->contentSize().height, shortOne->scrollView->frame().height() + 10);
}
