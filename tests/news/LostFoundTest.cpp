// Lost and found: the list with its stored first page, its rows, and the
// detail with its measured lines, its share text and its feedback.

#include <gtest/gtest.h>

#include "NewsFixture.h"
#include "info/ShiWuZhaoLingCell.h"
#include "info/ShiWuZhaoLingListDetailViewController.h"
#include "info/TravellingRouteTableView.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodStore.h"
#include "support/app/ShareSheet.h"
#include "ui/AlertView.h"
#include "ui/ProgressOverlay.h"

using namespace newstest;
using foundation::Value;
using testsupport::ReceivedRequest;
using testsupport::Reply;

namespace {

class LostFoundTest : public NewsTest {
protected:
    // Tag 3 is the row label read here; in lost-and-found rows it holds the "物品：" prefix plus the
    // goods name, which is the form goods() builds.
    std::vector<std::string> names(ShiWuZhaoLingListPage& page) { return rowTexts(page, 3); }
    // Answers by the Index query value. Page "1" gets `first` items numbered from 1, page "2" gets
    // `second` items numbered from first + 1, and any other page gets "[]". For example, serve(10,
    // 4) gives 物品1..物品10, then 物品11..物品14, then an empty page 3, which ends paging.
    void serve(int first, int second) {
        server().handle(kLostPath, [first, second](const ReceivedRequest& r) {
            const std::string index = queryOf(r.target)["Index"];
            Reply reply;
            reply.body = index == "1" ? lostItems(first) : index == "2" ? lostItems(second, first + 1) : "[]";
            return reply;
        });
    }
    // Pushes a detail page seeded with one item dictionary, without going through the list.
    // Advancing by kSlide lets the push animation finish, so frames are laid out before the test
    // reads them.
    std::shared_ptr<ShiWuZhaoLingListDetailViewController> openDetail(const Value& item) {
        auto page = std::make_shared<ShiWuZhaoLingListDetailViewController>();
        page->setContentDict(item);
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        return page;
    }
    // Opens the popup menu through its start button, then taps entry `item`. In these tests entry
    // 0 is share and entry 1 is feedback. Each half-second advance lets the menu's open or close
    // animation run before the next tap.
    void choose(ShiWuZhaoLingListDetailViewController& page, int item) {
        ASSERT_TRUE(testsupport::tap(page.menu->startButton()));
        env.advance(0.5);
        ASSERT_TRUE(testsupport::tap(page.menu->item(item)));
        env.advance(0.5);
    }
};

// The range is inclusive, so goods(1, 14) yields fourteen texts.
std::vector<std::string> goods(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("物品：物品" + std::to_string(i));
    return out;
}

}  // namespace

TEST_F(LostFoundTest, PagesAppendAndPageOneIsStored) {
    serve(10, 4);
    auto page = openLost();
    ASSERT_TRUE(page);
    EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "失物招领");
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(names(*page), goods(1, 10));
    EXPECT_TRUE(page->canLoadMore());
    // The stored value is the raw reply text of page 1, unchanged, so it compares equal to
    // lostItems(10).
    EXPECT_EQ(PublicMethod::getObjectForKey("infoListPage_array_1").stringValue(), lostItems(10));
    // Pushed to the end: page 2, then page 3, which is empty.
    pullUp(*page);
    // The first pull-up appends page 2's four items. The second asks for page 3, which is empty
    // and turns loading more off.
    pullUp(*page);
    EXPECT_EQ(askedPages(kLostPath), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(names(*page), goods(1, 14));
    // Only page 1 is kept.
    EXPECT_EQ(PublicMethod::getObjectForKey("infoListPage_array_1").stringValue(), lostItems(10));
    // Later pages are never written under their own key.
    EXPECT_TRUE(PublicMethod::getObjectForKey("infoListPage_array_2").isNil());
    EXPECT_FALSE(page->canLoadMore());
    // With canLoadMore false, a further pull-up sends no request, so the count stays at 3.
    pullUp(*page);
    EXPECT_EQ(askedPages(kLostPath).size(), 3u);
}

TEST_F(LostFoundTest, TheStoredPageSurvivesARestartAndStandsInForAnUnreadableReply) {
    serve(3, 0);
    auto page = openLost();
    ASSERT_EQ(names(*page), goods(1, 3));
    // Popping the page, settling, and reopening the store mimics a restart: the next list reads
    // page 1 back from storage.
    harness.stack()->popViewController(false);
    env.settle();
    env.reopenStore();

    // The next opening gets an unreadable reply: the stored rows show.
    server().reply(kLostPath, 200, "<html>维护中</html>");
    page = openLost();
    EXPECT_EQ(names(*page), goods(1, 3));
    // Rows that come from storage still leave paging on.
    EXPECT_TRUE(page->canLoadMore());

    // Pulled down with rows shown, again unreadable: the stored rows replace
    // them rather than doubling them.
    pullDown(*page);
    EXPECT_EQ(names(*page), goods(1, 3));

    // An unreadable later page adds nothing.
    pullUp(*page);
    // The pull-up still asks for page 2 while the stored rows are shown.
    EXPECT_EQ(askedPages(kLostPath).back(), "2");
    EXPECT_EQ(names(*page), goods(1, 3));
    // An unreadable reply for a later page ends paging.
    EXPECT_FALSE(page->canLoadMore());
}

TEST_F(LostFoundTest, AReplyThatIsNotAnArrayIsNeverStored) {
    serve(2, 0);
    auto page = openLost();
    ASSERT_EQ(names(*page), goods(1, 2));
    // A JSON object, not an array, is not written over the stored page.
    server().reply(kLostPath, 200, R"({"GoodsName":"伞"})");
    pullDown(*page);
    EXPECT_EQ(PublicMethod::getObjectForKey("infoListPage_array_1").stringValue(), lostItems(2));
    EXPECT_EQ(names(*page), goods(1, 2));
}

TEST_F(LostFoundTest, AFailureKeepsTheRowsAndDoesNotUseTheStoredPage) {
    // Puts a different page in storage beforehand (items 50 and 51), so the test can tell whether
    // storage was used.
    PublicMethod::setObject(Value(lostItems(2, 50)), "infoListPage_array_1");
    server().hold(kLostPath);
    // The request is synchronous: opening the list blocks until it times out.
    auto page = openLost();
    ASSERT_TRUE(page);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    // No rows at all: a timed-out request leaves the list empty. It does not fall back to storage
    // the way an unreadable reply does.
    EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
    // Lets the held request go so it does not outlast the test.
    server().release(kLostPath);
}

TEST_F(LostFoundTest, TheClaimShowsInTheRowAndTheDetail) {
    // IsGet arrives as the string "1", the string "0", the number 1, and missing, covering each
    // way the claim flag reaches the row.
    server().reply(kLostPath, 200,
                   R"([{"GoodsName":"伞","IsGet":"1"},{"GoodsName":"包","IsGet":"0"},{"GoodsName":"表","IsGet":1},)"
                   R"({"GoodsName":"卡"}])");
    auto page = openLost();
    const std::pair<const char*, const char*> expected[] = {
        {"lingqu.png", "是否领取：已领取"},
        {"weiqu.png", "是否领取：未领取"},
        {"lingqu.png", "是否领取：已领取"},  // a number 1 reads as "1"
        {"weiqu.png", "是否领取：未领取"},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // For each row, the cell's claim image is checked, then the detail it opens. lines[4] is
        // the claim line there. The page is popped before the next row is tapped.
        auto cell = std::dynamic_pointer_cast<ShiWuZhaoLingCell>(page->tableView()->cellForRow({0, r}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->claimImage->imageName(), expected[r].first);
        ASSERT_TRUE(testsupport::tap(cell));
        env.advance(kSlide);
        auto detail = harness.topAs<ShiWuZhaoLingListDetailViewController>();
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->lines[4]->text(), expected[r].second);
        harness.stack()->popViewController(false);
        env.settle();
    }
    // Missing fields read "".
    auto cell = std::dynamic_pointer_cast<ShiWuZhaoLingCell>(page->tableView()->cellForRow({0, 3}));
    // A missing RouteName still prints the route prefix with an empty value, while the date label
    // shows nothing at all.
    EXPECT_EQ(cell->routeLabel->text(), "线路：");
    EXPECT_EQ(cell->dateLabel->text(), "");
}

TEST_F(LostFoundTest, TheShareSendsEightLinesAndFeedbackNamesLostAndFound) {
    const Value item = Value::dictionary({{"GoodsName", "钱包"},
                                          {"RouteName", "5路"},
                                          {"GoodsDescribe", "棕色"},
                                          {"LostTime", "2025-06-01 18:40"},
                                          {"ContactPerson", "李师傅"},
                                          {"Telephone", "0000-6601005"},
                                          {"AddressInfo", "调度室"},
                                          {"IsGet", "0"}});
    auto page = openDetail(item);
    EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "失物详情");
    // Publications may already exist from earlier steps, so later checks count relative to this
    // number.
    const auto before = shared().size();
    choose(*page, 0);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Tag 800 marks the alert that chooses how to share.
    EXPECT_EQ(alerts[0]->tag(), 800);
    ASSERT_TRUE(harness.tapTitle("文字分享"));
    env.settle();
    ASSERT_EQ(shared().size(), before + 1);
    // Text sharing sends the eight fields, each line ended by CRLF, in a fixed order that ends
    // with the claim state. The whole text passes through shareText.
    EXPECT_EQ(shared().back().content,
              PublicMethod::shareText(std::string("失物招领信息：钱包\r\n拾取线路：5路\r\n物品描述：棕色\r\n"
                                                  "拾取日期：2025-06-01 18:40\r\n拾取人：李师傅\r\n"
                                                  "联系方式：0000-6601005\r\n联系地址：调度室\r\n是否领取：未领取\r\n")));
    // Dismissing the share sheet with its cancel button ends this share.
    EXPECT_TRUE(testsupport::answerShareSheet(window(), env, "取消"));
    // Choosing cancel in the alert itself publishes nothing, so the count stays at before + 1.
    choose(*page, 0);
    ASSERT_TRUE(harness.tapTitle("取消"));
    env.settle();
    EXPECT_EQ(shared().size(), before + 1);

    choose(*page, 1);
    env.advance(kSlide);
    auto feedback = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(feedback);
    // The feedback page opens prefilled with a tag naming lost and found.
    EXPECT_EQ(feedback->text(), "#对失物招领的意见#:");
}

TEST_F(LostFoundTest, ALongDescriptionMovesTheLinesDownAndCanBeScrolledTo) {
    Value shortItem = Value::dictionary({{"GoodsName", "伞"}, {"GoodsDescribe", "蓝色"}});
    Value longItem = shortItem;
    std::string longText;
    // Thirty repetitions make the description many lines tall, far beyond the short item.
    for (int i = 0; i < 30; ++i) longText += "灰色硬壳拉杆行李箱一只，箱内有换洗衣物。";
    longItem.set("GoodsDescribe", longText);

    auto shortPage = openDetail(shortItem);
    const double shortTop = shortPage->lines[0]->frame().y();
    harness.stack()->popViewController(false);
    env.settle();

    auto page = openDetail(longItem);
    // grown is the extra height of the description label. Each of the five lines below it must
    // move down by exactly that amount and keep a 30-point spacing. For example, if shortTop were
    // 200 and grown 400, lines[2] would sit at 200 + 400 + 60 = 660.
    const double grown = page->describeLabel->frame().height() - shortPage->describeLabel->frame().height();
    EXPECT_GT(grown, 300);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(page->lines[std::size_t(i)]->frame().y(), shortTop + grown + 30 * i);
    // The last line is within the scroll range.
    auto scroll = page->scrollView;
    // The greatest offset plus the visible height reaches the bottom of the last line, so that
    // line can be scrolled fully into view.
    EXPECT_GE(scroll->maximumOffset().y + scroll->frame().height(), page->lines[4]->frame().maxY());
    // The short one keeps the visible height plus 10.
    EXPECT_EQ(shortPage->scrollView->contentSize().height, shortPage->scrollView->frame().height() + 10);
}
