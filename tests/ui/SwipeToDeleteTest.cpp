// Swipe to delete as the rider does it, through the window: a leftward drag
// over a row shows its "删除", a tap on it deletes the row through the data
// source, and the rider's next touch anywhere else puts it away again.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Button.h"
#include "ui/PagingView.h"
#include "ui/TableView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// Rows that can be deleted except those named; every delete is written down.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> names{"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸", "子", "丑"};
    std::vector<std::string> fixed;
    std::vector<std::string> deleted, selected;
    int numberOfRows(TableView&, int) override { return int(names.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
        auto cell = t.dequeueReusableCell("row");
        if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, "row");
        cell->textLabel().setText(names.at(std::size_t(ip.row)));
        return cell;
    }
    double heightForRow(TableView&, IndexPath) override { return 40; }
    bool canEditRow(TableView&, IndexPath ip) override {
        return std::find(fixed.begin(), fixed.end(), names.at(std::size_t(ip.row))) == fixed.end();
    }
    void commitDelete(TableView& t, IndexPath ip) override {
        deleted.push_back(names.at(std::size_t(ip.row)));
        names.erase(names.begin() + ip.row);
        t.deleteRows({ip}, RowAnimation::Fade);
    }
    void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(names.at(std::size_t(ip.row))); }
};

class SwipeToDeleteTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 80, 320, 240});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<Button> outside = std::make_shared<Button>(Rect{0, 400, 320, 40});
    int outsideTaps = 0;

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(table);
        window->addSubview(outside);
        outside->addAction(ControlEvent::TouchUpInside, [this](Control&) { ++outsideTaps; });
        table->setDataSource(rows);
        table->setTableDelegate(rows);
        table->reloadData();
    }
    // The middle of a row's height in the window, as it stands now.
    double rowY(int row) const {
        const Rect r = table->convertRectToWindow(table->rectForRow({0, row}));
        return r.midY();
    }
    void swipe(int row, double fromX, double toX) { window->drag({fromX, rowY(row)}, {toX, rowY(row)}); }
    // The rows that show their button, by name.
    std::vector<std::string> showing() const {
        std::vector<std::string> out;
        for (const auto& cell : table->visibleCells()) {
            if (cell->deleteConfirmationButton()) out.push_back(cell->textLabel().text());
        }
        return out;
    }
    std::shared_ptr<Button> button(int row) const {
        auto cell = table->cellForRow({0, row});
        return cell ? cell->deleteConfirmationButton() : nullptr;
    }
};

}  // namespace

TEST_F(SwipeToDeleteTest, ALeftwardDragShowsTheButtonAtTheRowsRightEndAndItsTapDeletes) {
    swipe(2, 300, 150);
    EXPECT_EQ(showing(), std::vector<std::string>{"丙"});
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));  // the list did not move
    auto remove = button(2);
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->currentTitle(), "删除");
    EXPECT_EQ(remove->convertRectToWindow(remove->bounds()), (Rect{320 - 82, 80 + 80, 82, 40}));
    EXPECT_TRUE(rows->deleted.empty());

    ASSERT_TRUE(testsupport::tap(remove));
    EXPECT_EQ(rows->deleted, std::vector<std::string>{"丙"});
    EXPECT_EQ(table->numberOfRows(0), 11);
    EXPECT_TRUE(showing().empty());
    EXPECT_FALSE(TableView::showingDeleteConfirmation());
    EXPECT_TRUE(rows->selected.empty());
}

TEST_F(SwipeToDeleteTest, OnlyAFarEnoughLeftwardSwipeOfADeletableRowShowsIt) {
    struct Case {
        const char* name;
        double from, to;
        int row;
        bool shows;
    };
    rows->fixed = {"丁"};
    const Case cases[] = {
        {"a short swipe", 300, 270, 1, false},
        {"half the button's width", 300, 259, 1, true},
        {"to the right", 100, 300, 1, false},
        {"a row that cannot be deleted", 300, 100, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table->reloadData();
        swipe(c.row, c.from, c.to);
        EXPECT_EQ(button(c.row) != nullptr, c.shows);
        EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
        window->tap({10, 440});  // outside: puts any button away
    }

    // The finger that comes back before it lifts closes the row again.
    window->beginDrag({300, rowY(0)});
    window->moveDrag({200, rowY(0)});
    EXPECT_TRUE(button(0));
    window->moveDrag({290, rowY(0)});
    EXPECT_FALSE(button(0));
    window->endDrag();
    EXPECT_TRUE(showing().empty());
    EXPECT_TRUE(rows->deleted.empty());
}

TEST_F(SwipeToDeleteTest, OneRowShowsItAndTheNextTouchElsewherePutsItAway) {
    swipe(0, 300, 100);
    swipe(4, 300, 100);
    EXPECT_EQ(showing(), std::vector<std::string>{"戊"});

    // A tap on another row only puts it away; the next one selects.
    ASSERT_TRUE(window->tap({100, rowY(1)}));
    EXPECT_TRUE(showing().empty());
    EXPECT_TRUE(rows->selected.empty());
    ASSERT_TRUE(window->tap({100, rowY(1)}));
    EXPECT_EQ(rows->selected, std::vector<std::string>{"乙"});

    // A tap on the row itself, left of its button, does the same.
    swipe(4, 300, 100);
    ASSERT_TRUE(window->tap({100, rowY(4)}));
    EXPECT_TRUE(showing().empty());
    EXPECT_EQ(rows->selected.size(), 1u);

    // A tap outside the list puts it away and still does what it does there.
    swipe(4, 300, 100);
    ASSERT_TRUE(window->tap({160, 420}));
    EXPECT_TRUE(showing().empty());
    EXPECT_EQ(outsideTaps, 1);

    // A drag of the list puts it away and scrolls.
    swipe(4, 300, 100);
    window->drag({160, 300}, {160, 200});
    EXPECT_TRUE(showing().empty());
    env.advance(1);
    EXPECT_EQ(table->contentOffset(), (Point{0, 100}));
    EXPECT_TRUE(rows->deleted.empty());
}

TEST_F(SwipeToDeleteTest, AReloadLeavesNoButtonOnAReusedRow) {
    swipe(1, 300, 100);
    ASSERT_EQ(showing(), std::vector<std::string>{"乙"});
    table->reloadData();
    EXPECT_TRUE(showing().empty());
    for (const auto& cell : table->visibleCells()) {
        for (const auto& sub : cell->subviews()) {
            auto b = std::dynamic_pointer_cast<Button>(sub);
            EXPECT_FALSE(b && b->currentTitle() == "删除") << cell->textLabel().text();
        }
    }
    EXPECT_FALSE(TableView::showingDeleteConfirmation());
    // The next tap in the list is a plain tap again.
    ASSERT_TRUE(window->tap({100, rowY(1)}));
    EXPECT_EQ(rows->selected, std::vector<std::string>{"乙"});
}

TEST_F(SwipeToDeleteTest, ASidewaysDragOverARowThatCannotBeDeletedTurnsThePagerAround) {
    struct Pages : PagingViewDataSource {
        std::shared_ptr<TableView> first;
        int numberOfPages(PagingView&) override { return 2; }
        std::shared_ptr<View> viewForPage(PagingView&, int index) override {
            return index == 0 ? std::static_pointer_cast<View>(first) : View::make();
        }
    };
    table->removeFromSuperview();
    table->setFrame({0, 0, 320, 240});
    auto pages = std::make_shared<Pages>();
    pages->first = table;
    auto pager = std::make_shared<PagingView>(Rect{0, 80, 320, 240});
    pager->setDataSource(pages);
    window->addSubview(pager);
    pager->reloadData();

    rows->fixed = {"甲"};
    swipe(1, 300, 100);  // a deletable row: the swipe is the row's
    EXPECT_EQ(showing(), std::vector<std::string>{"乙"});
    env.advance(1);
    EXPECT_EQ(pager->currentPage(), 0);

    swipe(0, 300, 100);
    env.advance(1);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_TRUE(rows->deleted.empty());
}
