// The traffic statistics, with the interface counters set by the test: the
// usage in readable units, the reset and what a later opening shows.

#include <gtest/gtest.h>

#include "TipsFixture.h"
#include "info/LiuLiangTongJiPage.h"
#include "services/NetworkCounters.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodStore.h"
#include "support/Screen.h"
#include "ui/AlertView.h"
#include "ui/TextMetrics.h"

using services::InterfaceCounters;
using services::NetworkCounters;
using tipstest::InfoPageTest;

namespace {

// 2^30 bytes. In the case {2 * kGiB, kGiB}, 2^31 still fits a uint32, and the sum of 3 * 2^30 =
// 3221225472 passes the signed 32-bit limit of 2147483647.
constexpr std::uint32_t kGiB = 1u << 30;

// Every test starts with all counted interfaces at zero. TearDown drops the fake interface list so
// it cannot reach other tests.
class TrafficTest : public InfoPageTest {
protected:
    void SetUp() override {
        InfoPageTest::SetUp();
        setCounters(0, 0);
    }
    void TearDown() override { NetworkCounters::resetForTesting(); }

    // The machine: the wired and the cellular interface up with these
    // bytes, besides loopback and a down interface, which never count.
    void setCounters(std::uint32_t wired, std::uint32_t cellular) {
        // The wired count is split over the two fields in halves that always add back to it: 1023
        // becomes 511 + 512. Loopback (700000 each way) and the down wlan0 must not show in any
        // expected number. In the last test, 4000 wired plus 77 cellular gives exactly 4077.
        NetworkCounters::setForTesting(std::vector<InterfaceCounters>{
            {"lo", true, 700000, 700000},
            {"eth0", true, wired / 2, wired - wired / 2},
            {"pdp_ip0", true, cellular, 0},
            {"wlan0", false, 90000, 90000},
        });
    }

    // Section 0 holds the usage row and section 1 the reset row, each at row 0.
    std::shared_ptr<ui::TableViewCell> cell(LiuLiangTongJiPage& page, int section) {
        return page.tableview->cellForRow({section, 0});
    }
    std::string usage(LiuLiangTongJiPage& page) {
        auto c = cell(page, 0);
        // A missing row gives a text no case expects, so the comparison fails and shows it, where
        // a crash would not.
        if (!c) return "(no row)";
        EXPECT_EQ(c->textLabel().text(), "当前使用流量");
        return c->detailTextLabel().text();
    }
    // The rider taps the reset row and answers the alert.
    void reset(LiuLiangTongJiPage& page, const std::string& answer) {
        // The alert must be the only one shown, with an empty title and both buttons in this
        // order, before the answer is tapped by its title.
        ASSERT_TRUE(testsupport::tap(cell(page, 1)));
        env.settle();
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), "");
        EXPECT_EQ(alerts[0]->message(), "您确定要还原流量统计数据吗？");
        EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "还原统计数据"}));
        ASSERT_TRUE(harness.tapTitle(answer));
        env.settle();
    }
    // This reads the page's offsets back from the app's store.
    foundation::Value stored(const char* key) { return PublicMethod::getObjectForKey(key); }
};

}  // namespace

// Units step at 1024: 1000 + 23 = 1023 stays in bytes and 1024 shows "1.0KB". MB shows two
// decimals and GB three.
TEST_F(TrafficTest, TheUsageIsShownInReadableUnitsAndTheCellularLinkCountsOnce) {
    const struct {
        std::uint32_t wired, cellular;
        const char* shown;
    } cases[] = {
        {1000, 23, "1023B"},
        {1000, 24, "1.0KB"},
        {1048576, 0, "1.00MB"},
        {0, kGiB, "1.000GB"},
        // Beyond what a signed 32-bit count holds.
        {2 * kGiB, kGiB, "3.000GB"},
        {0, 0, "0B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        setCounters(c.wired, c.cellular);
        auto page = open<LiuLiangTongJiPage>();
        EXPECT_EQ(page->title(), "流量统计");
        EXPECT_EQ(usage(*page), c.shown);
        EXPECT_TRUE(testsupport::shows(window(), c.shown));
        back();
    }
}

// 5000 + 120 = 5120 shows "5.0KB". A reset stores 5120 as the amount to subtract. After the
// reopen, 7048 + 120 = 7168, and 7168 - 5120 = 2048 shows "2.0KB".
TEST_F(TrafficTest, AResetShowsZeroAndAReopenedPageOnlyTheTrafficSince) {
    setCounters(5000, 120);
    auto page = open<LiuLiangTongJiPage>();
    EXPECT_EQ(usage(*page), "5.0KB");
    // The reset row's words are not cut off.
    auto& resetLabel = cell(*page, 1)->textLabel();
    EXPECT_EQ(resetLabel.text(), LiuLiangTongJiPage::resetRowText());
    // Measured without a size bound, the text's one-line width must fit the label's frame.
    EXPECT_LE(ui::TextMetrics::measure(resetLabel.text(), resetLabel.font(), {}).width, resetLabel.frame().width());
    reset(*page, "还原统计数据");
    EXPECT_EQ(usage(*page), "0KB");
    EXPECT_EQ(stored(LiuLiangTongJiPage::kSubtractedKey).intValue(), 5120);
    EXPECT_EQ(stored(LiuLiangTongJiPage::kAddedKey).intValue(), 0);
    back();

    // Reopened after a restart of the app, 2 KiB later.
    env.reopenStore();
    setCounters(5000 + 2048, 120);
    page = open<LiuLiangTongJiPage>();
    EXPECT_EQ(usage(*page), "2.0KB");
}

// The stored 100 is taken off 1124, which gives 1024 = "1.0KB". Cancelling writes neither key, so
// the added key stays absent.
TEST_F(TrafficTest, CancelLeavesTheUsageAndTheStoreAsTheyWere) {
    PublicMethod::setObject(foundation::Value(100), LiuLiangTongJiPage::kSubtractedKey);
    setCounters(1124, 0);
    auto page = open<LiuLiangTongJiPage>();
    EXPECT_EQ(usage(*page), "1.0KB");
    reset(*page, "取消");
    EXPECT_EQ(usage(*page), "1.0KB");
    EXPECT_EQ(stored(LiuLiangTongJiPage::kSubtractedKey).intValue(), 100);
    EXPECT_TRUE(stored(LiuLiangTongJiPage::kAddedKey).isNil());
}

// 300 is below the stored 9000, so the page drops the subtracted amount to 0 and shows the raw
// count.
TEST_F(TrafficTest, CountersBelowTheStoredSumMeanTheMachineRestarted) {
    PublicMethod::setObject(foundation::Value(9000), LiuLiangTongJiPage::kSubtractedKey);
    setCounters(300, 0);
    auto page = open<LiuLiangTongJiPage>();
    EXPECT_EQ(usage(*page), "300B");
    EXPECT_EQ(stored(LiuLiangTongJiPage::kSubtractedKey).intValue(), 0);
}

// With no interface list, the counters count 0. The added offset stored as the text "2048" still
// counts as 2048.
TEST_F(TrafficTest, StoredOffsetsAsTextsAndUnlistableInterfaces) {
    NetworkCounters::setForTesting(std::nullopt);
    PublicMethod::setObject(foundation::Value("2048"), LiuLiangTongJiPage::kAddedKey);
    auto page = open<LiuLiangTongJiPage>();
    EXPECT_EQ(usage(*page), "2.0KB");
    back();

    // A stored value that is no count adds nothing.
    PublicMethod::setObject(foundation::Value("很多"), LiuLiangTongJiPage::kAddedKey);
    page = open<LiuLiangTongJiPage>();
    EXPECT_EQ(usage(*page), "0B");
}

// The cellular count takes pdp_ip0 alone. The total adds eth0's two halves to it and leaves out lo
// and wlan0.
TEST_F(TrafficTest, TheCellularCounterTakesItsOwnLinkAndNothingListedCountsZero) {
    setCounters(4000, 77);
    EXPECT_EQ(PublicMethod::getGprs3GFlowIOBytes(), 77u);
    EXPECT_EQ(PublicMethod::getInterfaceBytes(), 4077u);
    NetworkCounters::setForTesting(std::nullopt);
    EXPECT_EQ(PublicMethod::getGprs3GFlowIOBytes(), 0u);
    EXPECT_EQ(PublicMethod::getInterfaceBytes(), 0u);
}
