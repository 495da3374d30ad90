// The nearby page's server list driven as a rider would: stations, card
// outlets and hire-bike points with pins, numbers and memos, a chosen item
// going back to the nearby page, the share choice with its text per kind,
// the feedback page, and a list that never reloads.

#include "ListsFixture.h"

#include "info/TravellingRouteTableView.h"
#include "shell/PublicMethodHelpers.h"
#include "support/Screen.h"
#include "trip/OtherNeraByCell.h"

namespace liststest {
namespace {

using foundation::Value;

// A station carries its position as string coordinates. Its memo is also what the share text uses
// as its address.
Value station(const std::string& name, Value memo) {
    return Value::dictionary({{"StationName", name},
                              {"StationMemo", std::move(memo)},
                              {"StationPostion", Value::dictionary({{"Longitude", "120.58"}, {"Latitude", "31.30"}})}});
}
// An outlet's Address is separate from its ICMemos; rows show the memo, while shares use the
// Address.
Value outlet(const std::string& name, Value memo, Value address) {
    return Value::dictionary({{"ICPosName", name}, {"ICMemos", std::move(memo)}, {"Address", std::move(address)}});
}
// Hire-bike points follow the outlet shape: a memo for rows and an Address for shares.
Value bikes(const std::string& name, Value memo, Value address) {
    return Value::dictionary({{"HireCycleName", name}, {"HireCycleMemo", std::move(memo)}, {"Address", std::move(address)}});
}

class OtherNearByListTest : public ListsTest {
protected:
    std::shared_ptr<OtherNeraByCell> row(OtherNearByListPage& page, int r) { return rowOf<OtherNeraByCell>(page, r); }
    // Number, name and memo of each row on screen.
    std::vector<std::string> rowTexts(OtherNearByListPage& page) { return rowTextsOf<OtherNeraByCell>(page); }
};

TEST_F(OtherNearByListTest, EachKindShowsItsNameAndMemoAndANullMemoReadsNoIntroduction) {
    struct Case {
        std::int64_t kind;
        Value list;
        std::vector<std::string> rows;
    };
    // Kinds 0, 1 and 2 are stations, outlets and bikes. Both an explicit null and an empty Value
    // as the memo must read "暂无简介".
    const std::vector<Case> cases = {
        {0,
         Value::array({station("市民广场", "柯岚大道南侧"), station("火车站", Value::null()), station("岚湖", Value())}),
         {"1|市民广场|柯岚大道南侧", "2|火车站|暂无简介", "3|岚湖|暂无简介"}},
        {1,
         Value::array({outlet("柯岚火车站IC卡服务点", Value::null(), "站前路1号"), outlet("市民广场便民服务中心", "8:00-17:00", Value::null())}),
         {"1|柯岚火车站IC卡服务点|暂无简介", "2|市民广场便民服务中心|8:00-17:00"}},
        {2, Value::array({bikes("岚湖公园东门租车点", "24小时", "湖东路")}), {"1|岚湖公园东门租车点|24小时"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto page = openItems(c.kind, c.list);
        EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "周边");
        EXPECT_EQ(rowTexts(*page), c.rows);
        // Only the first row uses the place2 pin; every later row uses place1.
        EXPECT_EQ(row(*page, 0)->pinImage->imageName(), "zhoubian_place2.png");
        for (int r = 1; r < int(c.rows.size()); ++r) EXPECT_EQ(row(*page, r)->pinImage->imageName(), "zhoubian_place1.png");
        EXPECT_EQ(page->tableView()->rectForRow({0, 0}).height(), 50);
        // Popping without animation lets the next case open on a clean stack.
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(OtherNearByListTest, EntriesThatAreNotObjectsAreLeftOutAndAReplyThatIsNoListShowsNone) {
    // A string, a number and a null are skipped. Numbering stays contiguous (1, 2) over the
    // objects that remain.
    auto page = openItems(0, Value::array({"文字", station("市民广场", "南侧"), 12, Value::null(), station("火车站", "北侧")}));
    EXPECT_EQ(rowTexts(*page), (std::vector<std::string>{"1|市民广场|南侧", "2|火车站|北侧"}));
    EXPECT_EQ(page->shareText(), "在附近找 公交站点：1、市民广场 地址：南侧；2、火车站 地址：北侧。");
    harness.stack()->popViewController(false);
    // A dictionary, the string "[]" (not an array) and an empty Value all yield zero rows.
    for (const Value& reply : {Value::dictionary({{"StationName", "x"}}), Value("[]"), Value()}) {
        auto none = openItems(0, reply);
        EXPECT_EQ(none->tableView()->numberOfRows(0), 0);
        harness.stack()->popViewController(false);
        env.settle();
    }
    // Another kind leaves the texts empty and the share text without a label.
    auto other = openItems(5, Value::array({station("市民广场", "南侧")}));
    EXPECT_EQ(rowTexts(*other), (std::vector<std::string>{"1||"}));
    EXPECT_EQ(other->shareText(), "在附近找 ：。");
}

TEST_F(OtherNearByListTest, TheChosenItemGoesBackAndTheListCloses) {
    auto home = harness.top();
    const Value list = Value::array({station("甲", "1"), station("乙", "2"), station("丙", Value::null())});
    auto page = openItems(0, list);
    // Row 2's station has a null memo, but the whole entry is still handed back unchanged.
    tapRow(*page->tableView(), 2);
    ASSERT_EQ(nearby->items.size(), 1u);
    EXPECT_EQ(nearby->items[0], list[2]);
    // Choosing an item pops the list, returning to the page below it.
    EXPECT_EQ(harness.top(), home);
}

TEST_F(OtherNearByListTest, ShareSendsTheKindsItemsWithTheirAddressesOrAScreenshot) {
    // The second bike point has a null memo and a null Address. Its row reads "暂无简介", and its
    // share reads "暂无信息".
    auto page = openItems(2, Value::array({bikes("岚湖公园东门租车点", "24小时", "湖东路"),
                                           bikes("体育中心租车点", Value::null(), Value::null())}));
    EXPECT_EQ(rowTexts(*page)[1], "2|体育中心租车点|暂无简介");
    const auto before = shared().size();
    choose(page->menu(), 0);
    answerShare("文字分享");
    ASSERT_EQ(shared().size(), before + 1);
    EXPECT_EQ(shared().back().content,
              PublicMethod::shareText(
                  std::string("在附近找 自行车租赁：1、岚湖公园东门租车点 地址：湖东路；2、体育中心租车点 地址：暂无信息。")));

    sharesScreenshotThenCancels(page->menu());

    // A station's address is its memo; an outlet's is its "Address", not its memo.
    auto stations = openItems(0, Value::array({station("市民广场", Value::null())}));
    EXPECT_EQ(stations->shareText(), "在附近找 公交站点：1、市民广场 地址：暂无信息。");
    auto outlets = openItems(1, Value::array({outlet("服务点", "备注", "站前路1号")}));
    EXPECT_EQ(outlets->shareText(), "在附近找 IC卡充值点：1、服务点 地址：站前路1号。");
}

TEST_F(OtherNearByListTest, FeedbackAndTheHomeButton) {
    auto home = harness.top();
    auto page = openItems(0, Value::array({station("甲", "1")}));
    // Menu item 1 opens feedback prefilled with the nearby-search tag.
    choose(page->menu(), 1);
    env.advance(kSlide);
    auto feedback = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->text(), "#对周边搜索的意见#:");
    harness.stack()->popViewController(false);
    env.settle();

    // The right bar button returns straight to home, popping the list.
    ASSERT_TRUE(testsupport::tap(page->navigationItem().rightBarButtonItem->customView()));
    env.advance(kSlide);
    EXPECT_EQ(harness.top(), home);
}

TEST_F(OtherNearByListTest, PullingEitherWayLoadsNothingAndNeverHangs) {
    Value list = Value::array();
    for (int i = 1; i <= 15; ++i) list.append(station("站" + std::to_string(i), "路"));
    auto page = openItems(0, list);
    const ui::Rect r = page->tableView()->convertRectToWindow(page->tableView()->bounds());
    // A downward drag from the table's top would start a refresh; the list must not enter
    // refreshing.
    window().drag({160, r.y() + 10}, {160, r.y() + 200}, 6);
    env.advance(1);
    env.settle();
    EXPECT_FALSE(page->isRefreshing());
    // Two upward drags from near the bottom reach the end of the 15 rows. The footer must stay
    // blank and load nothing more.
    window().drag({160, r.maxY() - 40}, {160, r.y() + 10}, 6);
    window().drag({160, r.maxY() - 40}, {160, r.y() + 10}, 6);
    env.advance(1);
    env.settle();
    EXPECT_FALSE(page->isLoadingMore());
    EXPECT_FALSE(page->canLoadMore());
    EXPECT_EQ(page->footer->infoLabel()->text(), "");
    EXPECT_EQ(page->tableView()->numberOfRows(0), 15);
}

}  // namespace
}  // namespace liststest
