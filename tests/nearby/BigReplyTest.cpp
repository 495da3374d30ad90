// Nearby searches answered with replies of over 64 KB, as a rider makes them,
// with the main-thread check failing the test should the page parse, take or
// walk the reply on the main thread: every result is listed, and the one
// chosen comes back to the map.

#include "NearbyFixture.h"

#include "net/HttpRequest.h"
#include "support/app/TableRows.h"
#include "ui/ViewSearch.h"

namespace nearbytest {
namespace {

constexpr int kResults = 1500;

// kResults results under the keys of a kind, over 64 KB in all.
std::string bigReply(const char* nameKey, const char* memoKey, const char* positionKey) {
    std::string body = "[";
    for (int i = 0; i < kResults; ++i) {
        body += foundation::format(
            R"(%@{"%@":"岚湖%d","%@":"望星路%d号","Distance":%d,"%@":{"Longitude":"120.5676%d","Latitude":"31.3062%d"}})",
            i ? "," : "", nameKey, i, memoKey, i, i, positionKey, i % 10, i % 10);
    }
    body += "]";
    EXPECT_GT(body.size(), net::HttpRequest::kReadAtOnce);
    return body;
}

class NearbyBigReplyTest : public NearbyTest {
protected:
    net::HttpRequest::MainThreadCheck was = net::HttpRequest::mainThreadCheck();
    void SetUp() override {
        NearbyTest::SetUp();
        net::HttpRequest::setMainThreadCheck(net::HttpRequest::MainThreadCheck::Fail);
    }
    void TearDown() override {
        net::HttpRequest::setMainThreadCheck(was);
        NearbyTest::TearDown();
    }

    // The rider taps the first row of the list on top.
    void tapFirstRow(ui::TableView& table) {
        auto cell = table.cellForRow({0, 0});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui::tapWhereShown(harness.window(), *cell));
        slide();
    }
};

TEST_F(NearbyBigReplyTest, TheServerListsShowEveryResultAndTheChosenOneComesBackToTheMap) {
    struct Case {
        const char* title;
        const char* path;
        const char *name, *memo, *position;
    };
    const Case cases[] = {
        {"公交站点", kStationsPath, "StationName", "StationMemo", "StationPostion"},
        {"IC卡充值点", kOutletsPath, "ICPosName", "ICMemos", "ICPosition"},
        {"自行车租赁", kBikesPath, "HireCycleName", "HireCycleMemo", "HireCyclePosition"},
    };
    auto page = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        harness.server().reply(c.path, 200, bigReply(c.name, c.memo, c.position));
        openPanelAt(*page, kPark);
        tapPanel(c.title);
        env.advance(0.1);
        slide();
        auto list = harness.topAs<OtherNearByListPage>();
        ASSERT_TRUE(list);
        auto table = list->tableView();
        ASSERT_EQ(table->numberOfRows(0), kResults);
        EXPECT_EQ(ui::findShownLabel(*table, "岚湖0") != nullptr, true);
        EXPECT_EQ(ui::findShownLabel(*table, "望星路1号") != nullptr, true);

        tapFirstRow(*table);
        ASSERT_EQ(harness.top().get(), page.get());
        auto marker = page->resultMarker();
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->title(), "岚湖0");
        EXPECT_EQ(marker->subTitle(), c.path == kStationsPath ? "望星路0号" : "暂无简介");
    }
}

TEST_F(NearbyBigReplyTest, APlaceSearchListsEveryServerPlaceThenTheKits) {
    DemoPoiObject::sharedDemoPoiObject().setPos(kPark);
    auto page = open();
    harness.server().reply(kPlacesPath, 200, bigReply("PosName", "Memos", "Position"));
    searchPlace(*page, "岚湖");
    ASSERT_TRUE(MBPoiQuery::answerPage({kitPlace("北山公园", 900, kPark), kitPlace("东湖湿地公园", 1200, kPark)}, false));
    env.advance(0.1);
    slide();
    auto list = harness.topAs<SearchListPage>();
    ASSERT_TRUE(list);
    auto table = list->tableView();
    ASSERT_EQ(table->numberOfRows(0), kResults + 2);
    EXPECT_EQ(list->poiList()[1].name, "岚湖1");
    EXPECT_EQ(list->poiList()[1].address, std::optional<std::string>("望星路1号"));
    EXPECT_EQ(list->poiList()[kResults + 1].name, "东湖湿地公园");
    EXPECT_TRUE(ui::findShownLabel(*table, "岚湖0"));

    // The list button opens the same list again, nothing doubled.
    back();
    ASSERT_TRUE(harness.tapTag(NearByBuildingPage::kListButton));
    slide();
    list = harness.topAs<SearchListPage>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->tableView()->numberOfRows(0), kResults + 2);
    tapFirstRow(*list->tableView());
    ASSERT_TRUE(page->resultMarker());
    EXPECT_EQ(page->resultMarker()->title(), "岚湖0");
}

}  // namespace
}  // namespace nearbytest
