#include <gtest/gtest.h>

#include "LineFixture.h"
#include "foundation/Thread.h"
#include "lines/EachBusMapPage.h"
#include "shell/PublicMethodStore.h"
#include "ui/ImageView.h"

using namespace linetest;
using foundation::Value;

namespace {

// One entry in each reply: station 1 with a leaving count, and station 3 with a stopped count.
const char* kUpCounts = R"({"RStaRealTInfoList":[{"RStanum":"1","ExpArriveBusStaNum":"2","StopBusStaNum":"0"}]})";
const char* kDownCounts = R"({"RStaRealTInfoList":[{"RStanum":"3","ExpArriveBusStaNum":"0","StopBusStaNum":"1"}]})";

class LiveCountsTest : public LineTest {
protected:
    // The mark images and labels of a station header as shown.
    std::vector<std::string> marksOf(EachBusListPage& page, int section) {
        std::vector<std::string> shown;
        auto header = page.tableView()->headerView(section);
        if (!header) return shown;
        for (const auto& v : header->subviews()) {
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v)) {
                shown.push_back(foundation::format("%.0f:%@", v->frame().origin.x, image->imageName()));
            } else if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && v->frame().origin.x >= 220) {
                shown.push_back(label->text());
            }
        }
        return shown;
    }
    std::string lastCountsTarget() {
        std::string last;
        for (const auto& t : harness.server().targets()) {
            // rfind from position 0 tests for a prefix, so this keeps the last target on the
            // counts path.
            if (t.rfind(kCounts, 0) == 0) last = t;
        }
        return last;
    }
};

TEST_F(LiveCountsTest, ATickEveryPeriodMarksTheStations) {
    setCounts("11", kUpCounts);
    auto page = open("7");
    EXPECT_EQ(countRequests(), 1u);  // the immediate refresh
    EXPECT_EQ(marksOf(*page, 1), (std::vector<std::string>{"250:bus_greed.png", "2辆离站"}));
    EXPECT_TRUE(marksOf(*page, 0).empty());

    // The default period is 30 seconds: there is no request at 29 seconds and the second request
    // comes at 30.
    env.advance(29);
    EXPECT_EQ(countRequests(), 1u);
    setCounts("11", R"({"RStaRealTInfoList":[{"RStanum":"0","ExpArriveBusStaNum":"1","StopBusStaNum":"1"}]})");
    env.advance(1);
    EXPECT_EQ(countRequests(), 2u);
    EXPECT_EQ(lastCountsTarget(), "/BusService/Query_ByRouteID/?RouteID=7&Segmentid=11");
    EXPECT_EQ(marksOf(*page, 0),
              (std::vector<std::string>{"250:bus_greed.png", "1辆离站", "220:bus_red.png", "1辆到站"}));
    EXPECT_TRUE(marksOf(*page, 1).empty());

    // An empty list leaves the marks.
    setCounts("11", R"({"RStaRealTInfoList":[]})");
    env.advance(30);
    EXPECT_EQ(countRequests(), 3u);
    // Two marks, each an image and a label, so four items remain from the previous tick.
    EXPECT_EQ(marksOf(*page, 0).size(), 4u);
}

TEST_F(LiveCountsTest, ThePeriodIsTheRidersSetting) {
    PublicMethod::setSetData("RefreshInterval", 5);
    open("7");
    // With a 5-second period, requests come at 0, 5, 10 and 15 seconds: two have been made after 5
    // seconds and four after 15.
    env.advance(5);
    EXPECT_EQ(countRequests(), 2u);
    env.advance(10);
    EXPECT_EQ(countRequests(), 4u);
}

TEST_F(LiveCountsTest, PausedOffScreenAndATickAtOnceOnReturn) {
    auto page = open("7");
    page->goMap();
    env.advance(1);
    ASSERT_TRUE(harness.topAs<EachBusMapPage>());
    // While the map page covers the list, 120 seconds pass without any request.
    env.advance(120);
    EXPECT_EQ(countRequests(), 1u);
    harness.stack()->popViewController(true);
    env.advance(ui::ViewController::kTransitionSeconds);
    // Returning asks for counts at once, after the pop's transition, and the 30-second period then
    // runs again from that point.
    EXPECT_EQ(countRequests(), 2u);
    env.advance(29);
    EXPECT_EQ(countRequests(), 2u);
    env.advance(1);
    EXPECT_EQ(countRequests(), 3u);
}

TEST_F(LiveCountsTest, TheTitleTellsTheEndOfServiceAtTheImmediateRefreshOnly) {
    setCounts("11", R"({"IsEnd":"1"})");
    auto page = open("7");
    // The immediate refresh at open saw IsEnd "1", so both the bar title and the page title carry
    // the end-of-service suffix.
    EXPECT_EQ(barTitle(), "7路（当日运营已结束）");
    EXPECT_EQ(page->title(), "7路（当日运营已结束）");
    setCounts("11", R"({"IsEnd":"0","RStaRealTInfoList":[{"RStanum":"0","ExpArriveBusStaNum":"1"}]})");
    env.advance(30);
    // A timed tick leaves the title alone, even though IsEnd is now "0".
    EXPECT_EQ(barTitle(), "7路（当日运营已结束）");
    // The number 1 is no end; the next immediate refresh (a tab) sets the title again.
    setCounts("12", R"({"IsEnd":1})");
    // Tab 3 switches to segment 12, which makes an immediate refresh.
    ASSERT_TRUE(testsupport::tap(page->tab(3)));
    env.settle();
    EXPECT_EQ(barTitle(), "7路");
}

TEST_F(LiveCountsTest, AFailedTickShowsTheToastAndRebuildsFromTheStoredReply) {
    setCounts("11", kUpCounts);
    auto page = open("7", "103");
    ASSERT_EQ(openSection(*page), 2);
    // The rider closes the station; the rebuild opens the showid station again.
    ASSERT_TRUE(testsupport::tap(page->tableView()->headerView(2)));
    ASSERT_EQ(openSection(*page), -1);
    harness.server().hold(kCounts);
    // With the counts request held unanswered, 35 seconds are enough for the tick to fail and show
    // the toast.
    env.advance(30 + 5);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅"}));
    EXPECT_EQ(openSection(*page), 2);
    // The rebuild from the stored reply stays on segment 11.
    EXPECT_EQ(page->segmentID(), "11");
    // The counts stay.
    ASSERT_EQ(page->realTimeArray().size(), 1u);
    EXPECT_EQ(marksOf(*page, 1), (std::vector<std::string>{"250:bus_greed.png", "2辆离站"}));
    // The timer keeps its period.
    harness.server().release(kCounts);
    const auto before = countRequests();
    env.advance(30);
    // After the release, the next period makes one more request, so the failure did not stop the
    // timer.
    EXPECT_EQ(countRequests(), before + 1);
}

TEST_F(LiveCountsTest, ARealChangeOfDirectionStartsWithoutTheOldCounts) {
    setCounts("11", kUpCounts);
    auto page = open("7");
    ASSERT_EQ(page->realTimeArray().size(), 1u);

    // The shown tab again: the counts stay when the new ones bring nothing.
    setCounts("11", "{}");
    // Tab 2 is the direction already shown (segment 11). The tap refreshes, but a reply with no
    // list keeps the counts.
    ASSERT_TRUE(testsupport::tap(page->tab(2)));
    EXPECT_EQ(page->realTimeArray().size(), 1u);
    EXPECT_EQ(marksOf(*page, 1).size(), 2u);

    // The other direction: its stations carry no marks of the first.
    setCounts("12", "{}");
    ASSERT_TRUE(testsupport::tap(page->tab(3)));
    // Tab 3 is segment 12. The counts of segment 11 are cleared before any reply arrives, so
    // station 1 shows nothing.
    EXPECT_TRUE(page->realTimeArray().empty());
    EXPECT_TRUE(marksOf(*page, 1).empty());

    // Its own counts come with the next tick; a reply asked for the old
    // direction (a tick started before the switch) is dropped.
    setCounts("12", kDownCounts);
    env.advance(30);
    EXPECT_EQ(marksOf(*page, 3), (std::vector<std::string>{"250:bus_red.png", "1辆到站"}));
    // A finished reply for segment 11 is handed in directly, as if a tick from before the switch
    // had just completed. The page is on segment 12, so it must keep station 3's entry.
    auto stale = net::HttpRequest::make(harness.server().base() + "BusService/Query_ByRouteID/?RouteID=7&Segmentid=11");
    stale->complete({200, kUpCounts, std::nullopt}, false);
    page->requestRealTimeFinished(*stale, "11");
    EXPECT_EQ(lines::intOf(page->realTimeArray()[0]["RStanum"]), 3);
}

TEST_F(LiveCountsTest, ARefusedSwitchKeepsTheCounts) {
    setCounts("31", R"({"RStaRealTInfoList":[{"RStanum":"2","ExpArriveBusStaNum":"1","StopBusStaNum":"0"}]})");
    auto page = open("9");
    ASSERT_EQ(page->realTimeArray().size(), 1u);
    // tabBtnPressed is called directly. On this line the switch is refused, so the counts of
    // segment 31 stay on station 2.
    page->tabBtnPressed(*page->tab(3));
    EXPECT_EQ(page->realTimeArray().size(), 1u);
    EXPECT_EQ(marksOf(*page, 2).size(), 2u);
}

TEST_F(LiveCountsTest, AfterCloseTheThreadHasEndedAndNothingIsAsked) {
    env.settle();
    const auto threads = foundation::Thread::liveCount();
    auto page = open("7");
    // Opening a page starts exactly one thread for its refresh.
    EXPECT_EQ(foundation::Thread::liveCount(), threads + 1);
    EXPECT_TRUE(page->refresh()->hasTimer());
    harness.stack()->popViewController(true);
    env.advance(ui::ViewController::kTransitionSeconds);
    // Closing the page stops the refresh, ends its thread and writes the end message to the log.
    EXPECT_TRUE(page->refresh()->isStopped());
    EXPECT_EQ(foundation::Thread::liveCount(), threads);
    EXPECT_TRUE(env.logged("多线程结束"));
    const auto asked = countRequests();
    env.advance(300);
    EXPECT_EQ(countRequests(), asked);
    // The page goes with its stack entry: nothing keeps it.
    std::weak_ptr<EachBusListPage> weak = page;
    page.reset();
    env.settle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(LiveCountsTest, AStopBeforeTheTimerIsScheduledStillEndsTheThread) {
    env.settle();
    const auto threads = foundation::Thread::liveCount();
    for (int i = 0; i < 20; ++i) {
        // The callbacks are empty, because only the life of the thread and the timer is checked.
        auto refresh = std::make_shared<LiveCountRefresh>("7", [](net::HttpRequest&, const std::string&) {},
                                                          [](net::HttpRequest&, const std::string&) {});
        refresh->start();
        // A stop straight after start must still end the thread, even when the timer is not yet
        // scheduled; 20 rounds give the order of events several chances to vary.
        refresh->stop();
    }
    env.settle();
    EXPECT_EQ(foundation::Thread::liveCount(), threads);
    EXPECT_EQ(countRequests(), 0u);
}

TEST_F(LiveCountsTest, OpeningAndClosingLineDetailsWhileTicksRun) {
    PublicMethod::setSetData("RefreshInterval", 5);
    setCounts("11", kUpCounts);
    env.settle();
    const auto threads = foundation::Thread::liveCount();
    // Six rounds alternate between having a showid station and not. Each round waits 5 to 7
    // seconds so that a tick may be in flight, switches direction on odd rounds, and closes with
    // or without animation.
    for (int i = 0; i < 6; ++i) {
        auto page = open("7", i % 2 ? "102" : "");
        env.advance(5 + i % 3);
        if (i % 2) {
            ASSERT_TRUE(testsupport::tap(page->tab(3)));
        }
        env.advance(4.9);
        harness.stack()->popViewController(i % 2 == 0);
        env.advance(ui::ViewController::kTransitionSeconds);
    }
    // No refresh thread is left, and the 60 seconds after the last close bring no request.
    EXPECT_EQ(foundation::Thread::liveCount(), threads);
    const auto asked = countRequests();
    env.advance(60);
    EXPECT_EQ(countRequests(), asked);
}

}  // namespace
