#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "ui/RefreshTableController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// A list page of 20 rows of 40 points that writes down the hooks it hears.
class HookList : public RefreshTableController {
public:
    std::vector<std::string> heard;
    std::optional<double> lastDepth;

    int numberOfRows(TableView&, int) override { return 20; }
    double heightForRow(TableView&, IndexPath) override { return 40; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override {
        return std::make_shared<TableViewCell>();
    }

protected:
    void headerViewDidPull(double depth, bool willRefresh) override {
        lastDepth = depth;
        heard.push_back(willRefresh ? "release" : "pull");
    }
    void pinHeaderView() override { heard.push_back("pin"); }
    void refresh() override { heard.push_back("refresh"); }
    void unpinHeaderView() override { heard.push_back("unpin"); }
    void footerViewDidApproach() override { heard.push_back("near"); }
    void willBeginLoadingMore() override { heard.push_back("willLoad"); }
    void loadMore() override { heard.push_back("load"); }
    void didEndLoadingMore() override { heard.push_back("loaded"); }
};

std::shared_ptr<View> viewOfHeight(std::optional<double> h) {
    return h ? View::make(Rect{0, 0, 320, *h}) : nullptr;
}

}  // namespace

class RefreshTableControllerTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::shared_ptr<HookList> list = std::make_shared<HookList>();

    void show(std::optional<double> headerHeight, std::optional<double> footerHeight) {
        list->setHeaderView(viewOfHeight(headerHeight));
        list->setFooterView(viewOfHeight(footerHeight));
        window->setRootViewController(list);
        window->makeKeyAndVisible();
        list->tableView()->reloadData();
    }
    double offset() { return list->tableView()->contentOffset().y; }
    // Pulls the list down by depth points and lets go; the list comes to rest.
    void pull(double depth) {
        window->drag({160, 100}, {160, 100 + depth}, 1);
        env.advance(0.4);
    }
    // The finger on the list.
    void hold() {
        holdOffset = offset();
        window->beginDrag({160, 500});
    }
    // The finger moved so that the list lies d points from its end.
    void moveToDistanceFromEnd(double d) {
        auto t = list->tableView();
        const double target = t->contentSize().height - t->frame().height() - d;
        window->moveDrag({160, 500 - (target - holdOffset)});
    }
    double holdOffset = 0;
};

TEST_F(RefreshTableControllerTest, DistancesComeFromTheViewsHeights) {
    struct Case {
        std::optional<double> header, footer;
        double pull, loadMore;
    };
    const Case cases[] = {
        {60, 30, 60, 30},
        {0, 0, 52, 52},  // views without a size
        {std::nullopt, std::nullopt, 52, 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pull);
        list = std::make_shared<HookList>();
        show(c.header, c.footer);
        list->setCanLoadMore(true);
        EXPECT_EQ(list->pullDistance(), c.pull);
        EXPECT_EQ(list->loadMoreDistance(), c.loadMore);

        // Exactly the distance is not beyond it: no refresh, the list settles back.
        pull(c.pull);
        EXPECT_EQ(list->heard, (std::vector<std::string>{"pull"}));
        EXPECT_EQ(list->lastDepth, c.pull);
        EXPECT_EQ(offset(), 0);
        list->heard.clear();
        pull(c.pull + 1);
        EXPECT_EQ(list->heard, (std::vector<std::string>{"release", "pin", "refresh"}));
        EXPECT_TRUE(list->isRefreshing());
        EXPECT_EQ(offset(), -c.pull);  // pinned: the header in view
        if (auto header = list->headerView()) {
            EXPECT_EQ(header->frame().maxY(), 0);
        }
        list->refreshCompleted();
        env.advance(0.4);
        EXPECT_EQ(offset(), 0);

        // The end comes near within the footer's height.
        list->heard.clear();
        hold();
        moveToDistanceFromEnd(c.loadMore);
        EXPECT_TRUE(list->heard.empty());
        moveToDistanceFromEnd(c.loadMore - 1);
        EXPECT_EQ(list->heard, (std::vector<std::string>{"near"}));
        window->endDrag();
    }
}

TEST_F(RefreshTableControllerTest, NearTheEndALoadStartsBelow20PointsOnlyWhenMoreCanBeLoaded) {
    show(std::nullopt, 52);
    EXPECT_FALSE(list->canLoadMore());
    EXPECT_TRUE(list->pullToRefresh());

    // Off at the start: the rider reaches the very end and nothing loads.
    hold();
    moveToDistanceFromEnd(30);
    moveToDistanceFromEnd(0);
    window->endDrag();
    EXPECT_TRUE(list->heard.empty());

    list->setCanLoadMore(true);
    list->tableView()->setContentOffset({0, 0});
    hold();
    EXPECT_TRUE(list->isDragging());
    const struct {
        double toEnd;
        std::vector<std::string> heard;
    } steps[] = {
        {52, {}},
        {51, {"near"}},
        {21, {"near"}},
        {20, {}},  // exactly 20 changes nothing
        {19, {"willLoad", "load"}},
        {5, {}},  // one load at a time
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.toEnd);
        list->heard.clear();
        moveToDistanceFromEnd(s.toEnd);
        EXPECT_EQ(list->heard, s.heard);
    }
    window->endDrag();
    EXPECT_FALSE(list->isDragging());
    EXPECT_TRUE(list->isLoadingMore());

    list->heard.clear();
    list->loadMoreCompleted();
    list->loadMoreCompleted();  // not loading: nothing
    EXPECT_EQ(list->heard, (std::vector<std::string>{"loaded"}));
    EXPECT_FALSE(list->isLoadingMore());
}

TEST_F(RefreshTableControllerTest, WhileRefreshingNothingIsJudgedAndPullToRefreshOffPullsNothing) {
    show(60, 52);
    list->setCanLoadMore(true);
    pull(80);
    ASSERT_TRUE(list->isRefreshing());

    // A second pull and the very end: neither a pull nor a load while the refresh runs.
    list->heard.clear();
    pull(100);
    hold();
    moveToDistanceFromEnd(0);
    window->endDrag();
    EXPECT_TRUE(list->heard.empty());
    list->refreshCompleted();
    list->refreshCompleted();  // not refreshing: nothing
    EXPECT_EQ(list->heard, (std::vector<std::string>{"unpin"}));
    env.advance(0.3);
    EXPECT_EQ(list->tableView()->contentInset().top, 0);

    // Completed at once, while the list still settles: it comes back to its top.
    list->tableView()->setContentOffset({0, 0});
    list->heard.clear();
    window->drag({160, 100}, {160, 200}, 1);
    list->refreshCompleted();
    env.advance(0.8);
    EXPECT_EQ(list->heard, (std::vector<std::string>{"release", "pin", "refresh", "unpin"}));
    EXPECT_EQ(offset(), 0);

    list->setPullToRefresh(false);
    list->heard.clear();
    pull(100);
    EXPECT_TRUE(list->heard.empty());
    EXPECT_FALSE(list->isRefreshing());
    EXPECT_EQ(offset(), 0);
}

TEST_F(RefreshTableControllerTest, OneDragWithTheMotionAfterItStartsAtMostOneLoad) {
    show(std::nullopt, 52);
    list->setCanLoadMore(true);
    auto loads = [&] { return std::count(list->heard.begin(), list->heard.end(), "load"); };

    // The page's load completes while the finger still moves, and more can
    // be loaded: neither the rest of this drag nor the list coming back to
    // its end after the finger lifts loads again.
    hold();
    moveToDistanceFromEnd(10);
    ASSERT_EQ(loads(), 1);
    list->loadMoreCompleted();
    for (double d : {0.0, -60.0, 30.0, 5.0, -200.0}) moveToDistanceFromEnd(d);
    window->endDrag();
    env.advance(0.4);
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(offset(), list->tableView()->maximumOffset().y);

    // The next finger down loads the next page, at its first move.
    hold();
    moveToDistanceFromEnd(-1);
    EXPECT_EQ(loads(), 2);
    window->endDrag();
    env.advance(0.4);

    // A finger that goes down while a load still runs has not seen its page.
    hold();
    list->loadMoreCompleted();
    moveToDistanceFromEnd(-30);
    window->endDrag();
    env.advance(0.4);
    EXPECT_EQ(loads(), 2);
    hold();
    moveToDistanceFromEnd(-30);
    window->endDrag();
    EXPECT_EQ(loads(), 3);
}
