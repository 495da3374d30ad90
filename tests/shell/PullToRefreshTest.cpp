#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/DemoTableFooterView.h"
#include "shell/DemoTableHeaderView.h"
#include "support/AppEnvironment.h"
#include "ui/RefreshTableController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

// A list page on the list base that drives its header and footer as the
// app's list pages do; the test plays the server by completing its requests.
class TestListPage : public ui::RefreshTableController {
public:
    std::shared_ptr<DemoTableHeaderView> header = std::make_shared<DemoTableHeaderView>();
    std::shared_ptr<DemoTableFooterView> footer = std::make_shared<DemoTableFooterView>();
    int rows = 20;
    int refreshes = 0, loads = 0;

    void viewDidLoad() override {
        setHeaderView(header);
        setFooterView(footer);
        tableView()->reloadData();
    }
    int numberOfRows(ui::TableView&, int) override { return rows; }
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 40; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override {
        return std::make_shared<ui::TableViewCell>();
    }
    // A reply arrived; more pages exist or not.
    void replyHandled(bool morePages) {
        setCanLoadMore(morePages);
        refreshCompleted();
        loadMoreCompleted();
        footer->infoLabel()->setHidden(!morePages);
    }

protected:
    void headerViewDidPull(double, bool willRefresh) override { header->showPulled(willRefresh); }
    void pinHeaderView() override { header->showRefreshing(); }
    void refresh() override { ++refreshes; }
    void unpinHeaderView() override { header->showRefreshed(); }
    void footerViewDidApproach() override { footer->showNearEnd(); }
    void willBeginLoadingMore() override { footer->showLoading(); }
    void loadMore() override { ++loads; }
    void didEndLoadingMore() override { footer->showLoaded(canLoadMore()); }
};

}  // namespace

class PullToRefreshTest : public testsupport::AppTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<TestListPage> page = std::make_shared<TestListPage>();

    void SetUp() override {
        window->setRootViewController(page);
        window->makeKeyAndVisible();
    }
    std::string title() { return page->header->title()->text(); }
    ui::ImageView& arrow() { return *page->header->arrowImage(); }
    // Pulls the list down and lets go; the list comes to rest.
    void pullAndRelease(double depth) {
        window->drag({160, 100}, {160, 100 + depth}, 1);
        env.advance(0.4);
    }
};

TEST_F(PullToRefreshTest, TheHeaderTurnsItsArrowPinsWhileRefreshingAndShowsTheMomentAfter) {
    auto& h = *page->header;
    EXPECT_EQ(h.frame().height(), page->pullDistance());
    EXPECT_EQ(h.title()->text(), "");
    EXPECT_EQ(h.time()->text(), "");
    EXPECT_EQ(h.title()->font(), ui::Font::boldSystem(13));
    EXPECT_EQ(h.time()->font(), ui::Font::boldSystem(10));
    EXPECT_EQ(h.title()->textColor(), ui::Color::rgb255(87, 108, 137));
    EXPECT_EQ(h.arrowImage()->frame(), (ui::Rect{95, 5, 20, 25}));
    EXPECT_EQ(h.arrowImage()->imageName(), "blueArrow.png");
    EXPECT_FALSE(h.activityIndicator()->isAnimating());
    const auto turned = ui::Transform::rotation(M_PI);

    // Past the height and back: the arrow turns over and back, in 0.18 s each.
    window->beginDrag({160, 100});
    window->moveDrag({160, 130});
    EXPECT_EQ(title(), "下拉即可刷新...");
    EXPECT_FALSE(arrow().isHidden());
    EXPECT_TRUE(arrow().transform().isIdentity());
    window->moveDrag({160, 160});
    EXPECT_EQ(title(), "松开即可更新...");
    EXPECT_EQ(arrow().transform(), turned);
    EXPECT_TRUE(arrow().isAnimating());
    env.advance(DemoTableHeaderView::kArrowTurnSeconds);
    EXPECT_EQ(arrow().presentationTransform(), turned);
    window->moveDrag({160, 140});
    EXPECT_EQ(title(), "下拉即可刷新...");
    EXPECT_TRUE(arrow().transform().isIdentity());
    EXPECT_TRUE(arrow().isAnimating());
    window->endDrag();
    env.advance(0.4);
    EXPECT_EQ(page->refreshes, 0);
    EXPECT_EQ(title(), "下拉即可刷新...");

    // Let go beyond the height: pinned in view, spinning, "加载中...".
    pullAndRelease(60);
    EXPECT_EQ(page->refreshes, 1);
    EXPECT_EQ(title(), "加载中...");
    EXPECT_TRUE(arrow().isHidden());
    EXPECT_TRUE(h.activityIndicator()->isAnimating());
    const auto inWindow = [&h] { return h.convertRectToWindow(h.bounds()); };
    EXPECT_EQ(inWindow(), (ui::Rect{0, 0, 320, 52}));

    // The reply is handled at 08:00:05 in the app's time zone (the test starts at 08:00).
    env.advance(4.6);
    page->replyHandled(false);
    EXPECT_FALSE(h.activityIndicator()->isAnimating());
    EXPECT_EQ(h.time()->text(), "最后更新: 2026/03/01 08:00:05 AM");
    EXPECT_EQ(title(), "加载中...");
    EXPECT_TRUE(arrow().isHidden());
    env.advance(0.4);
    EXPECT_EQ(inWindow().maxY(), 0);  // out of sight again

    // The next pull shows the arrow again, upright.
    window->beginDrag({160, 100});
    window->moveDrag({160, 120});
    EXPECT_EQ(title(), "下拉即可刷新...");
    EXPECT_FALSE(arrow().isHidden());
    EXPECT_TRUE(arrow().transform().isIdentity());
    window->endDrag();
}

TEST_F(PullToRefreshTest, TheMomentOfARefreshReadsOnA12HourClock) {
    // Seconds after the start (08:00:00 local) at which a refresh completes.
    const struct {
        double at;
        const char* shown;
    } cases[] = {
        {4 * 3600 + 30 * 60, "最后更新: 2026/03/01 12:30:00 PM"},
        {13 * 3600 + 5, "最后更新: 2026/03/01 09:00:05 PM"},
        {16 * 3600 + 15 * 60, "最后更新: 2026/03/02 12:15:00 AM"},
        {27 * 3600 + 59 * 60 + 59, "最后更新: 2026/03/02 11:59:59 AM"},
    };
    double now = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        pullAndRelease(60);
        env.advance(c.at - now - 0.4);
        page->replyHandled(false);
        EXPECT_EQ(page->header->time()->text(), c.shown);
        env.advance(0.4);
        now = c.at + 0.4;
    }
}

TEST_F(PullToRefreshTest, TheFooterAnnouncesAndLoadsOnlyWhileMorePagesExist) {
    auto& f = *page->footer;
    auto table = page->tableView();
    EXPECT_EQ(f.frame().height(), page->loadMoreDistance());
    EXPECT_EQ(f.frame().y(), 800);  // below the rows
    const double end = table->contentSize().height - table->frame().height();

    // No further page: no text, and pulling up to the end loads nothing.
    window->drag({160, 500}, {160, 500 - end});
    EXPECT_EQ(f.infoLabel()->text(), "");
    EXPECT_EQ(page->loads, 0);

    // A refresh brings more pages.
    table->setContentOffset({0, 0});
    pullAndRelease(60);
    page->replyHandled(true);
    env.advance(0.4);

    window->beginDrag({160, 500});
    window->moveDrag({160, 500 - (end - 30)});
    EXPECT_EQ(f.infoLabel()->text(), "上拉加载更多...");
    EXPECT_FALSE(f.activityIndicator()->isAnimating());
    window->moveDrag({160, 500 - (end - 20)});  // exactly 20 to the end
    EXPECT_EQ(page->loads, 0);
    EXPECT_EQ(f.infoLabel()->text(), "上拉加载更多...");
    window->moveDrag({160, 500 - (end - 19)});
    EXPECT_EQ(page->loads, 1);
    EXPECT_EQ(f.infoLabel()->text(), "正在加载...");
    EXPECT_TRUE(f.activityIndicator()->isAnimating());
    window->endDrag();

    // The last page: the spinner stops, the text goes.
    page->replyHandled(false);
    EXPECT_FALSE(f.activityIndicator()->isAnimating());
    EXPECT_TRUE(f.infoLabel()->isHidden());
}
