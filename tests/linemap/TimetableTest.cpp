/*
 * Checks the route timetable page against canned replies that the harness server gives for the
 * timetable path. open() registers a reply, pushes a page for route 7 and advances half a second,
 * so each test reads the page after its answer and while a toast is still up. Up and down
 * departures are laid out in two columns side by side, a single direction is packed two to a row,
 * and empty, unparsable or unanswered replies leave an empty table with a toast. The share menu,
 * its share text and the feedback page are checked from the same page.
 */
#include <gtest/gtest.h>

#include <string>

#include "info/TravellingRouteTableView.h"
#include "lines/RouteScheduleCell.h"
#include "lines/RouteSchedulePage.h"
#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "support/app/Toasts.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace {

// The request path of the timetable, also held and released by the last test.
constexpr const char* kTimetable = "/BusService/Query_LinemomentNP/";

// A JSON list of n departures, six to the hour and ten minutes apart from firstHour:00; times(10,
// 6) ends with i = 9 at 07:30, and times(12, 7) with i = 11 at 08:50.
std::string times(int n, int firstHour) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i) out += ",";
        char buf[64];
        std::snprintf(buf, sizeof buf, R"({"SendTime":"%02d:%02d"})", firstHour + i / 6, i % 6 * 10);
        out += buf;
    }
    return out + "]";
}

// up, downDescript and down are spliced in as raw JSON, so downDescript is either a quoted string
// or the bare word null; the up description is the same in every reply.
std::string reply(const std::string& up, const std::string& downDescript, const std::string& down) {
    return R"({"LineMDescript":"全程","SegmomentUpDescript":"开往火车站","SegupmList":)" + up +
           R"(,"SegmomentDownDescript":)" + downDescript + R"(,"SegdownmList":)" + down + "}";
}

class TimetableTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};

    void SetUp() override { harness.launchToHome(); }

    std::shared_ptr<RouteSchedulePage> open(const std::string& body) {
        harness.server().reply(kTimetable, 200, body);
        auto page = std::make_shared<RouteSchedulePage>();
        page->setTitle("7路");
        page->setRouteID("7");
        harness.stack()->pushViewController(page, true);
        env.advance(0.5);  // within the second that a toast shows
        return page;
    }
    // The four texts of row r: number, time, number, time.
    static std::vector<std::string> row(RouteSchedulePage& page, int r) {
        // Timetable rows hold RouteScheduleCell cells whose labels carry tags 1 to 4; any other
        // cell gives an empty vector, which no expectation matches.
        auto cell = std::dynamic_pointer_cast<RouteScheduleCell>(page.cellForRow(*page.tableView(), {0, r}));
        if (!cell) return {};
        return {cell->label(1).text(), cell->label(2).text(), cell->label(3).text(), cell->label(4).text()};
    }
    std::string lastToast() {
        const auto all = toasts();
        // Empty when no toast is up, so back() is never called on an empty list.
        return all.empty() ? std::string() : all.back();
    }
    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }
};

TEST_F(TimetableTest, TwoDirectionsSideBySide) {
    auto page = open(reply(times(10, 6), R"("开往人民广场")", times(12, 7)));
    EXPECT_EQ(harness.server().targets().back(), "/BusService/Query_LinemomentNP/?RouteID=7");
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(page->headerLabel(21)->text(), "开往火车站");
    EXPECT_EQ(page->headerLabel(22)->text(), "开往人民广场");
    EXPECT_FALSE(page->headerLabel(21)->isHidden());
    EXPECT_FALSE(page->headerLabel(22)->isHidden());
    EXPECT_TRUE(page->headerLabel(23)->isHidden());
    // Twelve rows, the longer of the two lists; from row 10 on the up column is blank.
    ASSERT_EQ(page->tableView()->numberOfRows(0), 12);
    EXPECT_EQ(row(*page, 0), (std::vector<std::string>{"1", " 06:00", "1", " 07:00"}));
    EXPECT_EQ(row(*page, 9), (std::vector<std::string>{"10", " 07:30", "10", " 08:30"}));
    EXPECT_EQ(row(*page, 11), (std::vector<std::string>{"", "", "12", " 08:50"}));
    EXPECT_EQ(page->LineMDescript().stringValue(), "全程");
}

TEST_F(TimetableTest, OneDirectionTwoToARow) {
    struct Case {
        std::string body;
        int rows;
        bool twoHeaders;
    };
    // Five or six up departures packed two to a row give three rows either way; the third case has
    // a down description but no departures, so both header labels show.
    const std::vector<Case> cases = {
        {reply(times(5, 6), "null", "null"), 3, false},
        {reply(times(6, 6), "null", "[]"), 3, false},
        {reply(times(5, 6), R"("开往人民广场")", "[]"), 3, true},  // a down text without departures
    };
    for (const auto& c : cases) {
        auto page = open(c.body);
        ASSERT_EQ(page->tableView()->numberOfRows(0), c.rows) << c.body;
        EXPECT_EQ(row(*page, 0), (std::vector<std::string>{"1", " 06:00", "2", " 06:10"})) << c.body;
        EXPECT_EQ(row(*page, 1), (std::vector<std::string>{"3", " 06:20", "4", " 06:30"})) << c.body;
        EXPECT_EQ(page->headerLabel(23)->isHidden(), c.twoHeaders) << c.body;
        if (!c.twoHeaders) {
            EXPECT_EQ(page->headerLabel(23)->text(), "开往火车站");
        }
        // Each case pushes a fresh page, so the one before is popped and settled first.
        harness.stack()->popViewController(false);
        env.settle();
    }
    auto page = open(reply(times(5, 6), "null", "null"));
    // With an odd count, the last row holds only its left pair.
    EXPECT_EQ(row(*page, 2), (std::vector<std::string>{"5", " 06:40", "", ""}));
}

TEST_F(TimetableTest, ShareTextAndFeedback) {
    auto page = open(reply(times(3, 6), R"("开往人民广场")", times(2, 7)));
    // The title and each header start a CRLF line, times are joined by hyphens and each direction
    // ends with 。.
    EXPECT_EQ(page->shareText(),
              "7路 线路时刻表：\r\n开往火车站\r\n06:00-06:10-06:20。\r\n开往人民广场\r\n07:00-07:10。");
    // Item 0 asks how to share through a single alert; item 1 pushes the feedback page with a text
    // naming the route.
    page->menuDidSelectItem(*page->menu(), 0);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "选择分享方式");
    EXPECT_EQ(alerts[0]->tag(), 800);
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
    alerts[0]->dismiss(0);

    page->menuDidSelectItem(*page->menu(), 1);
    env.advance(1);
    auto advice = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->text(), "#对7路线路时刻表的意见#:");
    harness.stack()->popViewController(false);
    env.settle();

    auto one = open(reply(times(2, 6), "null", "null"));
    EXPECT_EQ(one->shareText(), "7路 线路时刻表：\r\n开往火车站\r\n06:00-06:10。");
}

TEST_F(TimetableTest, EmptyUnparsableAndFailedReplies) {
    // Each body reaches the page yet yields no departures: an empty object, a list, and text that
    // is not JSON.
    for (const char* body : {"{}", "[1]", "garbage"}) {
        auto page = open(body);
        EXPECT_EQ(lastToast(), "暂无数据") << body;
        EXPECT_EQ(page->tableView()->numberOfRows(0), 0) << body;
        EXPECT_EQ(page->shareText(), "7路 线路时刻表：") << body;
        harness.stack()->popViewController(false);
        env.settle();
    }
    // From here the timetable path gets no answer until it is released, so the page has to give up
    // by itself within the 10.5 s below.
    harness.server().hold(kTimetable);
    auto page = std::make_shared<RouteSchedulePage>();
    page->setTitle("7路");
    page->setRouteID("7");
    harness.stack()->pushViewController(page, true);
    env.advance(10.5);
    EXPECT_EQ(lastToast(), "网络连接不畅");
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
    // Released so the held request does not outlive the test.
    harness.server().release(kTimetable);
}

}  // namespace
