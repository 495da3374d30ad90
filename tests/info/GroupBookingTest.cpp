// The second feedback page: the list of answered feedback under an overlay,
// a send that keeps its text, and a box that grows with its text.

#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "info/GroupBooking.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextMetrics.h"

using namespace infotest;

namespace {

// The second page uses these paths, which lack the "NP" suffix of the first page's paths.
constexpr const char* kOldListPath = "/BusService/Query_FeedBackInfo/";
constexpr const char* kOldSendPath = "/BusService/FeedBackInfo/";

// Records numbered from 0. Each one carries both field-name pairs with the same values, so rows
// read the same whichever pair the page uses.
std::string oldRecords(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i) out += ",";
        out += R"({"Quescontent":"问)" + std::to_string(i) + R"(","Answcontent":"答)" + std::to_string(i) +
               R"(","Content":"问)" + std::to_string(i) + R"(","AnsContent":"答)" + std::to_string(i) + R"("})";
    }
    return out + "]";
}

class GroupBookingTest : public FeedbackTest {
protected:
    // Pushed with animation but without advancing the clock, so tests can check the overlay before
    // the slide ends.
    std::shared_ptr<GroupBooking> open() {
        auto page = std::make_shared<GroupBooking>();
        harness.stack()->pushViewController(page, true);
        return page;
    }
};

}  // namespace

TEST_F(GroupBookingTest, TheOverlayThenTheAnsweredFeedbackNumberedFromZero) {
    server().reply(kOldListPath, 200, oldRecords(11));
    auto page = open();
    auto overlay = testsupport::findTag<ui::ProgressOverlay>(*page->view(), ui::ProgressOverlay::kTag);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->text(), "加载中...");
    env.advance(kSlide);
    EXPECT_FALSE(testsupport::findTag(*page->view(), ui::ProgressOverlay::kTag));
    // One request for page 1 is sent with no UniqueCode in its target, unlike the first page's
    // list.
    ASSERT_EQ(server().requestCount(kOldListPath), 1u);
    EXPECT_EQ(server().targets().back(), "/BusService/Query_FeedBackInfo/?Index=1");
    EXPECT_EQ(page->placeholderLabel->text(), "请输入您的反馈信息!");
    EXPECT_FALSE(testsupport::findTag(*page->view(), 3003));

    auto table = page->tableView();
    ASSERT_EQ(table->numberOfRows(0), 11);
    // Each label is "0" followed by the row index, with no padding: row 9 gives "09" and row 10
    // gives "010".
    const char* numbers[] = {"00", "01", "09", "010"};
    const int rows[] = {0, 1, 9, 10};
    for (int i = 0; i < 4; ++i) {
        // Scrolled first so each checked row has a cell to read.
        table->scrollToRow({0, rows[i]}, ui::ScrollPosition::None, false);
        auto cell = table->cellForRow({0, rows[i]});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->viewWithTag<ui::Label>(1)->text(), numbers[i]);
        EXPECT_EQ(cell->viewWithTag<ui::Label>(2)->text(), "问" + std::to_string(rows[i]));
        EXPECT_EQ(cell->viewWithTag<ui::Label>(3)->text(), "答" + std::to_string(rows[i]));
    }
    EXPECT_FALSE(page->canLoadMore());
}

TEST_F(GroupBookingTest, AFailedListSaysSoAndTheOverlayGoes) {
    server().hold(kOldListPath);
    auto page = open();
    // The list request blocks the page until its 5 s have run out on the clock.
    env.advance(kSlide);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_FALSE(testsupport::findTag(*page->view(), ui::ProgressOverlay::kTag));
    server().release(kOldListPath);
}

TEST_F(GroupBookingTest, ASendKeepsTheTextWhateverTheOutcome) {
    server().reply(kOldListPath, 200, "[]");
    auto page = open();
    env.advance(kSlide);
    const struct {
        int status;
        const char* body;
        const char* toast;
    } cases[] = {{200, "true", "提交成功"}, {200, "false", "提交失败"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server().reply(kOldSendPath, c.status, c.body);
        page->textBox->setText(" 站台&漏水 ");
        ASSERT_TRUE(testsupport::tap(page->submitButton));
        env.settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(page->textBox->text(), " 站台&漏水 ");
        EXPECT_TRUE(page->submitButton->isEnabled());
        clearToasts();
    }
    // The last send kept its spaces and ampersand, carried no UniqueCode, and sent an empty pType.
    const auto q = queryOf(server().targets().back());
    EXPECT_EQ(q.at("Content"), " 站台&漏水 ");
    EXPECT_EQ(q.count("UniqueCode"), 0u);
    EXPECT_EQ(q.at("pType"), "");

    // No answer within 5 s of the clock (the page waits on it).
    server().hold(kOldSendPath);
    ASSERT_TRUE(testsupport::tap(page->submitButton));
    // Toasts are checked straight after the tap without advancing the clock. Timeout, toast and
    // re-enable have all happened by the time the tap returns.
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(page->textBox->text(), " 站台&漏水 ");
    EXPECT_TRUE(page->submitButton->isEnabled());
    server().release(kOldSendPath);
}

TEST_F(GroupBookingTest, TheBoxGrowsWithItsTextInAThreeTenthSecondAnimation) {
    server().reply(kOldListPath, 200, oldRecords(2));
    auto page = open();
    env.advance(kSlide);
    ASSERT_TRUE(testsupport::tap(page->textBox));
    // The box starts 40 high. Typing one short line leaves it at 40.
    EXPECT_EQ(page->textBox->frame(), (ui::Rect{20, 15, 280, 40}));
    // One line changes nothing: the box already holds it.
    window().typeText("站台");
    EXPECT_EQ(page->textBox->frame().height(), 40);
    EXPECT_EQ(page->placeholderLabel->text(), "");

    std::string lines;
    for (int i = 0; i < 4; ++i) lines += "站台遮雨棚漏水第" + std::to_string(i) + "处\n";
    page->textBox->setText(lines);
    window().typeText("x");
    // Height of the text at width 280 in the system font at size 14. Asserting more than 35 makes
    // h + 5 exceed 40, so the box must grow.
    const double h = ui::TextMetrics::measure(lines, ui::Font::system(14), {280, 0}).height;
    ASSERT_GT(h, 35);
    // The layout moves down with the box. The box ends at 15 + h + 5, the button starts 10 below
    // at h + 30 and is 36 high, and the table starts 9 below that at h + 75 and reaches 504.
    EXPECT_EQ(page->textBox->frame(), (ui::Rect{20, 15, 280, h + 5}));
    EXPECT_EQ(page->submitButton->frame(), (ui::Rect{20, h + 30, 280, 36}));
    EXPECT_EQ(page->tableView()->frame(), (ui::Rect{0, h + 75, 320, 504 - (h + 75)}));
    EXPECT_TRUE(page->textBox->isAnimating());
    // Frames take their final values at once while the drawn frame animates. Halfway through, the
    // drawn box is still shorter; after 0.3 s it matches.
    env.advance(0.15);
    EXPECT_LT(page->textBox->presentationFrame().height(), h + 5);
    env.advance(0.15);
    EXPECT_EQ(page->textBox->presentationFrame(), (ui::Rect{20, 15, 280, h + 5}));
    EXPECT_EQ(page->submitButton->presentationFrame(), page->submitButton->frame());
}
