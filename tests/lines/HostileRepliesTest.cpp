// The line detail against servers that answer badly: silent, with an error
// page, with bytes that are no UTF-8 text, with a line it cannot show, with
// a flood of live counts. The rider's page never freezes for longer than a
// request's few seconds, keeps what it stored, and draws what fits.

#include <gtest/gtest.h>

#include <algorithm>

#include "LineFixture.h"
#include "foundation/Clock.h"
#include "foundation/Timer.h"
#include "shell/PublicMethodStore.h"
#include "ui/ImageView.h"

using namespace linetest;

namespace {

// Watches the main thread as a phone's watchdog would: a timer on the main
// run loop that should fire every tenth of a second; the longest gap between
// two firings is the longest time the main thread did not answer.
class MainThreadWatch {
public:
    MainThreadWatch() {
        last_ = foundation::wallNow();
        timer_ = foundation::Timer::scheduled(0.1, true, [this](foundation::Timer&) {
            const double now = foundation::wallNow();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    ~MainThreadWatch() { timer_->invalidate(); }
    // The longest gap so far, the time since the last firing included.
    double longest() const { return std::max(longest_, foundation::wallNow() - last_); }

private:
    std::shared_ptr<foundation::Timer> timer_;
    double last_ = 0;
    double longest_ = 0;
};

class HostileRepliesTest : public LineTest {
protected:
    std::shared_ptr<ui::Button> panelButton(EachBusListPage& page, int tag) {
        return page.subVc() ? page.subVc()->view()->viewWithTag<ui::Button>(tag) : nullptr;
    }
};

// A silent server (no reply ever comes): each thing the rider does on the
// line detail leaves the main thread answering within a request's 5 seconds.
TEST_F(HostileRepliesTest, ASilentServerNeverFreezesTheLineDetailLongerThanFiveSeconds) {
    harness.server().hold(kCounts);
    harness.server().hold(kForecasts);
    std::shared_ptr<EachBusListPage> page;
    const struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"opening the line at a station", [&] { page = open("7", "103"); }},
        {"opening another station", [&] { ASSERT_TRUE(testsupport::tap(page->tableView()->headerView(1))); }},
        {"refreshing the station", [&] { ASSERT_TRUE(testsupport::tap(panelButton(*page, 33))); }},
        {"switching the direction", [&] { ASSERT_TRUE(testsupport::tap(page->tab(3))); }},
        {"the next tick", [&] { env.advance(30); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        MainThreadWatch watch;
        step.act();
        // Long enough for every request to have timed out.
        env.advance(5.5);
        EXPECT_LE(watch.longest(), 5.1);
    }
    // The silent refresh ended as a failed one: the bare name, no message, no counts.
    EXPECT_EQ(barTitle(), "7路");
    EXPECT_TRUE(page->realTimeArray().empty());
    harness.server().release(kCounts);
    harness.server().release(kForecasts);
}

// A line reply that cannot show the line never replaces a stored one that
// can: the page takes the failure path and shows the stored stations.
TEST_F(HostileRepliesTest, AReplyThatCannotShowTheLineKeepsTheStoredOne) {
    const std::string nullStations =
        R"([{"RouteName":"7路","SegmentList":[{"SegmentID":11,"SegmentName":"火车站","StationList":null},
                                                {"SegmentID":"12","SegmentName":"人民广场","StationList":null}]}])";
    // 柯岚7路 in GBK, as a server of the old encoding sends it.
    const std::string gbk = std::string(kLine7).replace(std::string(kLine7).find("7路"), 4, "\xbf\xc2\xe1\xb0" "7\xc2\xb7");
    const struct Case {
        const char* what;
        int status;
        std::string body;
    } cases[] = {
        {"stations null in both directions", 200, nullStations},
        {"no direction at all", 200, R"([{"RouteName":"7路","SegmentList":[]}])"},
        {"text in GBK", 200, gbk},
        {"an error page", 500, "<html><body>Internal Server Error</body></html>"},
        {"a page that is no JSON", 200, "<html><body>维护中</body></html>"},
        {"an empty body", 200, ""},
        {"random bytes", 200, std::string("\x8f\x01\xfe\xff\x00\x7f{[", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PublicMethod::setObject(kLine7, "eachList_7");
        harness.server().reply(kLine, c.status, c.body);
        auto page = open("7", "103");
        env.settle();
        EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅"}));
        EXPECT_EQ(stationNames(*page), (std::vector<std::string>{"人民广场", "市政府", "体育馆", "火车站"}));
        EXPECT_EQ(openSection(*page), 2);
        EXPECT_EQ(PublicMethod::getObjectForKey("eachList_7").stringValue(), kLine7);
        EXPECT_FALSE(page->refresh());
        harness.stack()->popViewController(false);
        env.advance(3);
    }

    // The server that does not know the line says so with an empty list; a
    // line it can show replaces the stored one.
    harness.server().reply(kLine, 200, "[]");
    auto page = open("7");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"该公交路线不存在"}));
    EXPECT_EQ(PublicMethod::getObjectForKey("eachList_7").stringValue(), kLine7);
    harness.stack()->popViewController(false);
    env.advance(3);
    harness.server().reply(kLine, 200, kLine9);
    page = open("7");
    EXPECT_EQ(stationNames(*page), (std::vector<std::string>{"东门", "南门", "西门"}));
    EXPECT_EQ(PublicMethod::getObjectForKey("eachList_7").stringValue(), kLine9);
}

// Without a stored reply, a line of directions without stations is what the
// server has: it is shown (no sections) and kept; GBK text is never kept.
TEST_F(HostileRepliesTest, WithNothingStoredOnlyUtf8TextIsKept) {
    harness.server().reply(kLine, 200, R"([{"RouteName":"7路","SegmentList":[{"SegmentID":11,"SegmentName":"火车站"}]}])");
    auto page = open("7");
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(page->tableView()->numberOfSections(), 0);
    EXPECT_FALSE(PublicMethod::getObjectForKey("eachList_7").isNil());
    harness.stack()->popViewController(false);
    env.advance(3);

    PublicMethod::removeObjectForKey("eachList_7");
    harness.server().reply(kLine, 200, "[{\"RouteName\":\"\xbf\xc2\xe1\xb0\",\"SegmentList\":[]}]");
    page = open("7");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅", "暂无缓存数据"}));
    EXPECT_TRUE(PublicMethod::getObjectForKey("eachList_7").isNil());
}

// 100,000 live-count entries (most for one station, some for stations the
// direction does not have) cost the page what its headers can show: two
// marks a station at most, and no entry kept for a position without a station.
TEST_F(HostileRepliesTest, AFloodOfLiveCountsKeepsWhatTheHeadersShow) {
    std::string list;
    list.reserve(6 << 20);
    for (int i = 0; i < 100000; ++i) {
        if (i) list += ',';
        const int station = i % 10 == 9 ? 4 + i % 7 : 1;  // positions 4 and on hold no station
        list += R"({"RStanum":")" + std::to_string(station) + R"(","ExpArriveBusStaNum":")" + std::to_string(i % 3) +
                R"(","StopBusStaNum":")" + std::to_string(i % 2) + "\"}";
    }
    // The last entry of station 1 has buses left and at the station; the one
    // before it none left.
    list += R"(,{"RStanum":"1","ExpArriveBusStaNum":"0","StopBusStaNum":"5"})";
    list += R"(,{"RStanum":"1","ExpArriveBusStaNum":"7","StopBusStaNum":"8"})";
    setCounts("11", R"({"RStaRealTInfoList":[)" + list + "]}");
    auto page = open("7");
    env.settle();

    EXPECT_LE(page->realTimeArray().size(), 2u);
    auto header = page->tableView()->headerView(1);
    ASSERT_TRUE(header);
    std::vector<std::string> marks;
    std::size_t images = 0;
    for (const auto& v : header->subviews()) {
        if (v->isHidden()) continue;
        if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v); image && v->frame().origin.x >= 220) ++images;
        if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && v->frame().origin.x >= 220) {
            marks.push_back(label->text());
        }
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"7辆离站", "8辆到站"}));
    EXPECT_EQ(images, 2u);
    EXPECT_LE(header->subviews().size(), 8u);
    for (int s : {0, 2, 3}) {
        auto other = page->tableView()->headerView(s);
        ASSERT_TRUE(other);
        for (const auto& v : other->subviews()) {
            auto label = std::dynamic_pointer_cast<ui::Label>(v);
            EXPECT_FALSE(label && !v->isHidden() && v->frame().origin.x >= 220) << s << " " << label->text();
        }
    }
}

}  // namespace
