// Replies of more than 64 KB are read into values off the main thread before
// the page takes them: the page shows what it would show of a small reply,
// a reply nobody waits for any more is never read whole, and the stored
// route list is read on a reply reader once for each list stored.

#include <gtest/gtest.h>

#include <thread>

#include "RelayFixture.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "lines/EachBusByZhanDianPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "net/ReplyReader.h"
#include "shell/PublicMethodStore.h"
#include "support/app/TableRows.h"

using foundation::Value;

namespace {

constexpr const char* kBoard = "/BusService/Query_ByStationID/";
constexpr const char* kStations = "/BusService/Query_StaByStationNameOri/";

// A JSON list made longer than 64 KB by elements that are no records, which
// every list passes over.
void padded(testsupport::Reply& reply) {
    ASSERT_FALSE(reply.body.empty());
    ASSERT_EQ(reply.body.back(), ']');
    reply.body.pop_back();
    std::string tail = reply.body.back() == '[' ? "0" : ",0";
    for (int i = 0; i < 40000; ++i) tail += ",0";
    reply.body += tail + "]";
    ASSERT_GT(reply.body.size(), net::HttpRequest::kReadAtOnce);
}

}  // namespace

class BigReplyTest : public replies::RelayTest {
protected:
    net::ReplyReader& reader = net::ReplyReader::shared();

    void SetUp() override { harness.launchToHome(); }
    void TearDown() override {
        reader.holdForTesting(false);
        env.settle();
    }

    std::shared_ptr<EveryBusInZhanDianPage> openBoard() {
        auto query = busQuery(101, "市民广场");
        EXPECT_TRUE(query && tapSuggestion(*query, "市民广场"));
        slide();
        return harness.topAs<EveryBusInZhanDianPage>();
    }
    static std::vector<std::string> lineNames(EveryBusInZhanDianPage& board) {
        std::vector<std::string> names;
        for (const auto& s : board.infoArray()) names.push_back(s->m_strName());
        return names;
    }
    void tapBack() {
        ASSERT_TRUE(tap(harness.stack()->navigationBar()->leftView()));
        slide();
    }
};

TEST_F(BigReplyTest, BoardShowsABigReplyReadOffTheMainThread) {
    auto board = openBoard();
    ASSERT_TRUE(board);
    const auto small = lineNames(*board);
    ASSERT_FALSE(small.empty());
    tapBack();  // to the query page
    tapBack();  // home

    const auto before = reader.record();
    answerWithCity(kBoard, padded);
    board = openBoard();
    ASSERT_TRUE(board);
    EXPECT_EQ(lineNames(*board), small);
    const auto after = reader.record();
    EXPECT_EQ(after.read, before.read + 1);
    EXPECT_NE(after.lastThread, std::thread::id());
    EXPECT_NE(after.lastThread, std::this_thread::get_id());
}

TEST_F(BigReplyTest, ReplyOfAClosedBoardIsNeverRead) {
    answerWithCity(kBoard, padded);
    reader.holdForTesting(true);
    auto board = openBoard();
    ASSERT_TRUE(board);
    env.settle();
    EXPECT_EQ(requestsTo(kBoard), 1u);
    EXPECT_TRUE(board->infoArray().empty());  // the reply waits for its turn
    const auto before = reader.record();
    tapBack();  // the rider leaves before it is read
    EXPECT_NE(harness.top(), board);

    reader.holdForTesting(false);
    env.settle();
    const auto after = reader.record();
    EXPECT_EQ(after.read, before.read);
    EXPECT_EQ(after.dropped, before.dropped + 1);
    EXPECT_TRUE(board->infoArray().empty());
}

TEST_F(BigReplyTest, FastTypingReadsOnlyTheNewestSuggestionReply) {
    // Every name typed finds 柯岚火车站's stations, behind elements that are no records.
    answerWithCity(kStations, padded);
    reader.holdForTesting(true);
    auto query = busQuery(101, "柯岚");
    ASSERT_TRUE(query);
    typeInto(query->searchField(), "火");
    typeInto(query->searchField(), "车");
    const std::size_t asked = requestsTo(kStations);
    EXPECT_GE(asked, 3u);
    EXPECT_TRUE(suggestions(*query).empty());  // no reply read yet
    const auto before = reader.record();

    reader.holdForTesting(false);
    env.settle();
    const auto after = reader.record();
    EXPECT_EQ(after.read, before.read + 1);                // only the reply of "柯岚火车"
    EXPECT_EQ(after.dropped, before.dropped + asked - 1);  // those before it, unread
    const auto shown = suggestions(*query);
    ASSERT_FALSE(shown.empty());
    for (const auto& s : shown) EXPECT_NE(s.find("火车"), std::string::npos) << s;
}

TEST_F(BigReplyTest, StoredRouteListIsReadOnAReaderOncePerListStored) {
    // A stored list of over 64 KB: 1路 and many more.
    std::string list = R"({"RouteList":[{"RouteID":"101","RouteName":"1路"})";
    for (int i = 0; i < 3000; ++i) list += R"(,{"RouteID":")" + std::to_string(5000 + i) + R"(","RouteName":"夜)" + std::to_string(i) + R"(路"})";
    list += "]}";
    ASSERT_GT(list.size(), net::HttpRequest::kReadAtOnce);
    PublicMethod::setObject(Value(list), "allBusInfo");

    auto before = reader.record();
    auto query = busQuery(100, "夜12");
    ASSERT_TRUE(query);
    auto after = reader.record();
    EXPECT_EQ(after.worked, before.worked + 1);
    EXPECT_NE(after.lastThread, std::this_thread::get_id());
    // 夜12路 and 夜120路 to 夜129路, 夜1200路 to 夜1299路.
    EXPECT_EQ(query->autoList()->contentSize().height, 111 * BusPage::kSuggestionRow);

    typeInto(query->searchField(), "9");
    typeInto(query->searchField(), "9");
    EXPECT_EQ(suggestions(*query), std::vector<std::string>{"夜1299路"});
    EXPECT_EQ(reader.record().worked, after.worked);  // the list read once serves every keystroke

    // A list stored anew is read anew, once.
    PublicMethod::setObject(Value(replies::replaceAll(list, "夜1299路", "夜1299快线")), "allBusInfo");
    before = reader.record();
    query->searchField()->deleteBackward();
    env.settle();
    EXPECT_EQ(reader.record().worked, before.worked + 1);
    // 夜129路, 夜1290路 to 夜1298路 and 夜1299快线.
    EXPECT_EQ(query->autoList()->contentSize().height, 11 * BusPage::kSuggestionRow);
    const auto shown = suggestions(*query);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "夜129路");
}

// Pages whose request blocks until its reply came: a big reply is read on the
// reader's thread while the page waits, and the page shows the same rows.
struct SynchronousPage {
    const char* name;
    const char* path;
    std::function<void(BigReplyTest&)> open;
    std::function<ui::TableView*(BigReplyTest&)> table;
};

void PrintTo(const SynchronousPage& p, std::ostream* os) { *os << p.name; }

class BigSynchronousReplyTest : public BigReplyTest, public ::testing::WithParamInterface<SynchronousPage> {
public:
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        ui::TableView* table = GetParam().table(*this);
        if (!table) return out;
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            std::string texts;
            for (const auto& text : testsupport::shownTexts(*table->cellForRow({0, row}))) texts += text + "|";
            out.push_back(texts);
        }
        return out;
    }
};

TEST_P(BigSynchronousReplyTest, ShowsTheSameRowsReadOffTheMainThread) {
    const auto& page = GetParam();
    page.open(*this);
    const auto small = rows();
    ASSERT_FALSE(small.empty());
    harness.stack()->popToRootViewController(false);
    env.settle();

    answerWithCity(page.path, padded);
    const auto before = reader.record();
    const std::size_t asked = requestsTo(page.path);
    page.open(*this);
    EXPECT_EQ(rows(), small);
    const auto after = reader.record();
    // Each reply read once (the station search's suggestions ask the same path).
    ASSERT_GT(requestsTo(page.path), asked);
    EXPECT_EQ(after.read - before.read, requestsTo(page.path) - asked);
    EXPECT_NE(after.lastThread, std::thread::id());
    EXPECT_NE(after.lastThread, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BigSynchronousReplyTest,
    ::testing::Values(
        SynchronousPage{"LostAndFound", "/BusService/Query_LostGoods/", [](BigReplyTest& t) { t.home(107); },
                        [](BigReplyTest& t) -> ui::TableView* {
                            auto page = t.harness.topAs<ShiWuZhaoLingListPage>();
                            return page ? page->tableView().get() : nullptr;
                        }},
        SynchronousPage{"StationResults", kStations,
                        [](BigReplyTest& t) {
                            auto query = t.busQuery(101, "火车站");
                            ASSERT_TRUE(query);
                            t.search(*query);
                        },
                        [](BigReplyTest& t) -> ui::TableView* {
                            auto page = t.harness.topAs<EachBusByZhanDianPage>();
                            return page ? page->tableview().get() : nullptr;
                        }}),
    [](const auto& info) { return std::string(info.param.name); });
