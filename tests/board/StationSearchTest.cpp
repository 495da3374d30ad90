/*
 * Tests the station search page EveryBusByZhanDianPage. It is pushed with a keyword and asks
 * Query_StaByStationNameOri with that keyword percent-encoded. Each matching station becomes a
 * 40-high row showing the name and a description, and tapping a row opens that station's board. An
 * empty list, text that is not JSON and an object all give the same not-found toast, while a held
 * request gives the network toast.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "lines/EachBusByZhanDianPage.h"
#include "ui/ProgressOverlay.h"

using namespace boardtest;

namespace {

constexpr const char* kSearch = "/BusService/Query_StaByStationNameOri/";

class StationSearchTest : public BoardTest {
protected:
    // Pushes the page with its keyword and waits one transition, so the request has been answered
    // and the rows are built.
    std::shared_ptr<EachBusByZhanDianPage> search(const std::string& keyword) {
        auto page = std::make_shared<EachBusByZhanDianPage>();
        page->setTitle("相关站点");
        page->setKeyword(keyword);
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }
    // Returns cell i of section 0, or null when it is not made or is not an MlgbCell.
    std::shared_ptr<MlgbCell> row(EachBusByZhanDianPage& page, int i) {
        return std::dynamic_pointer_cast<MlgbCell>(page.tableview()->cellForRow({0, i}));
    }
};

TEST_F(StationSearchTest, RowsWithTheirDescriptions) {
    // The memos are padded, whitespace only, null and missing. Only the first has text, which is
    // trimmed to 北口, and the rest show 暂无描述.
    harness.server().reply(kSearch, 200,
                           R"([{"StationID":"200","StationName":"人民广场","StationMemo":"  北口 "},
                               {"StationID":"299","StationName":"人民广场东","StationMemo":" \t "},
                               {"StationID":"202","StationName":"人民广场西","StationMemo":null},
                               {"StationID":"203","StationName":"人民广场南"}])");
    auto page = search("人民 广场");
    EXPECT_EQ(harness.server().targets().back(),
              "/BusService/Query_StaByStationNameOri/?StationName=%E4%BA%BA%E6%B0%91%20%E5%B9%BF%E5%9C%BA");
    ASSERT_EQ(page->infoArray().size(), 4u);
    const std::vector<std::pair<std::string, std::string>> rows = {{"人民广场", "描述：北口"},
                                                                   {"人民广场东", "描述：暂无描述"},
                                                                   {"人民广场西", "描述：暂无描述"},
                                                                   {"人民广场南", "描述：暂无描述"}};
    for (int i = 0; i < 4; ++i) {
        auto cell = row(*page, i);
        ASSERT_TRUE(cell) << i;
        // Label tag 1 holds the name and tag 2 the description.
        EXPECT_EQ(cell->contentView()->viewWithTag<ui::Label>(1)->text(), rows[std::size_t(i)].first);
        EXPECT_EQ(cell->contentView()->viewWithTag<ui::Label>(2)->text(), rows[std::size_t(i)].second);
        EXPECT_EQ(page->tableview()->rectForRow({0, i}).height(), 40);
    }
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));

    // A tap opens that station's board; back returns without asking again.
    ASSERT_TRUE(testsupport::tapText(harness.window(), "人民广场东"));
    env.advance(1);
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    // The board gets the row's station ID, and the row's name as its title.
    EXPECT_EQ(board->stationID(), "299");
    EXPECT_EQ(board->title(), "人民广场东");
    const auto asked = harness.server().requestCount(kSearch);
    harness.stack()->popViewController(true);
    env.advance(1);
    EXPECT_EQ(harness.top(), page);
    // Coming back keeps the rows without a second search request.
    EXPECT_EQ(harness.server().requestCount(kSearch), asked);
}

TEST_F(StationSearchTest, NoStationAndFailure) {
    // Each of these bodies gives no rows and the 该站点不存在 toast.
    for (const char* body : {"[]", "<html>", "{}"}) {
        harness.server().reply(kSearch, 200, body);
        auto page = search("无此站");
        EXPECT_TRUE(page->infoArray().empty()) << body;
        EXPECT_EQ(toasts(), (std::vector<std::string>{"该站点不存在"})) << body;
        EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
        harness.stack()->popViewController(false);
        env.advance(3);
    }
    // A held request times out, leaving no rows and the network toast instead.
    harness.server().hold(kSearch);
    auto page = search("人民广场");
    EXPECT_TRUE(page->infoArray().empty());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"网络连接不畅"}));
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
}

}  // namespace
