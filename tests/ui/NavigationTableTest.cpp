/*
 * Checks two parts of the UI against logged callbacks. Pages pushed on a navigation controller
 * write each lifecycle event into the fixture's shared log, and the test expects the events in
 * order, with each page closing once after it has disappeared. A table fed by List must ask for
 * every row height before any cell, reuse dequeued cells when scrolled, and report a tap as a
 * selection. It must also delete a row through the swipe button and the data source's
 * commitDelete.
 */
#include <gtest/gtest.h>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// A page that writes down what it hears.
struct Page : ViewController {
    std::string name;
    // Not owned: it points at the fixture's log vector, which every page of a test shares.
    std::vector<std::string>* log;
    Page(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void viewDidLoad() override { log->push_back(name + " load"); }
    void viewWillAppear(bool) override { log->push_back(name + " willAppear"); }
    void viewDidAppear(bool) override { log->push_back(name + " didAppear"); }
    void viewWillDisappear(bool) override { log->push_back(name + " willDisappear"); }
    void viewDidDisappear(bool) override { log->push_back(name + " didDisappear"); }
    void viewDidClose() override { log->push_back(name + " close"); }
};

// A list that records the order in which the table asks for heights and cells.
struct List : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> asked;
    // Two sections of 30 and 2 rows, so 32 heights in all and a content height of 2 * 35 + 32 * 40
    // = 1350.
    std::vector<int> rows{30, 2};
    std::vector<IndexPath> deleted, selected;
    int made = 0;
    int numberOfSections(TableView&) override { return int(rows.size()); }
    int numberOfRows(TableView&, int s) override { return rows[std::size_t(s)]; }
    // Records "h<section>.<row>"; the last row, section 1 row 1, logs "h1.1" as the 32nd entry, at
    // index 31.
    double heightForRow(TableView&, IndexPath ip) override {
        asked.push_back("h" + std::to_string(ip.section) + "." + std::to_string(ip.row));
        return 40;
    }
    double heightForHeader(TableView&, int) override { return 35; }
    std::shared_ptr<View> viewForHeader(TableView&, int s) override {
        auto v = View::make(Rect{0, 0, 320, 35});
        v->setTag(500 + s);
        return v;
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
        asked.push_back("c" + std::to_string(ip.section) + "." + std::to_string(ip.row));
        // A cell handed back by the table is reused, and only newly built cells raise made, which
        // lets the test bound allocations while scrolling.
        auto cell = t.dequeueReusableCell("CellIdentifier");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(CellStyle::Default, "CellIdentifier");
            ++made;
        }
        cell->textLabel().setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    bool canEditRow(TableView&, IndexPath) override { return true; }
    void commitDelete(TableView& t, IndexPath ip) override {
        deleted.push_back(ip);
        // The section's count is lowered before the table is told of the deletion; the test then
        // reads section 1 as having 1 row instead of 2.
        --rows[std::size_t(ip.section)];
        t.deleteRows({ip}, RowAnimation::Fade);
    }
    void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip); }
};

}  // namespace

class NavigationTableTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::vector<std::string> log;
};

TEST_F(NavigationTableTest, PagesHearWhenTheyComeAndGoAndCloseOnce) {
    auto root = std::make_shared<Page>("root", &log);
    auto nav = NavigationController::make(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"root load", "root willAppear", "root didAppear"}));
    log.clear();

    // Weak pointers let the test see the pages freed after the pop, since the only strong locals
    // end with the inner scope.
    std::weak_ptr<ViewController> a, b;
    {
        auto pa = std::make_shared<Page>("a", &log);
        auto pb = std::make_shared<Page>("b", &log);
        a = pa;
        b = pb;
        nav->pushViewController(pa, true);
        nav->pushViewController(pb, true);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<Page>(nav->topViewController())->name, "b");
    // Lets both push transitions finish before the log is cleared, so only the pop's events are
    // compared.
    env.advance(ViewController::kTransitionSeconds);
    log.clear();

    // Pop to root: both pages leave for good, each closes once, after it disappeared.
    nav->popToRootViewController(true);
    // Only the top page b hears willDisappear; a, which is not on screen, only closes once the
    // transition ends.
    EXPECT_EQ(log, (std::vector<std::string>{"b willDisappear", "root willAppear"}));
    env.advance(ViewController::kTransitionSeconds);
    EXPECT_EQ(log, (std::vector<std::string>{"b willDisappear", "root willAppear", "b didDisappear", "root didAppear",
                                             "a close", "b close"}));
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());

    // A replaced root closes its whole stack.
    log.clear();
    window->setRootViewController(std::make_shared<Page>("other", &log));
    // Searched rather than compared whole, since only the root's close is checked among the
    // replacement's events.
    EXPECT_NE(std::find(log.begin(), log.end(), "root close"), log.end());
}

TEST_F(NavigationTableTest, TablesAskHeightsThenCellsAndReuseCells) {
    auto list = std::make_shared<List>();
    auto table = std::make_shared<TableView>(Rect{0, 0, 320, 400});
    table->setDataSource(list);
    table->setTableDelegate(list);
    window->addSubview(table);
    window->makeKeyAndVisible();
    table->reloadData();

    // Every height first, in order, then the cells in view (and a screen around).
    ASSERT_EQ(list->asked.size(), 32u + 20u);
    EXPECT_EQ(list->asked.front(), "h0.0");
    EXPECT_EQ(list->asked[31], "h1.1");
    EXPECT_EQ(list->asked[32], "c0.0");
    EXPECT_EQ(table->contentSize().height, 2 * 35 + 32 * 40);
    EXPECT_TRUE(table->cellForRow({0, 0}));
    // Row 1.1 starts at 35 + 30 * 40 + 35 = 1270, far below the visible 400 points, so it has no
    // cell yet.
    EXPECT_FALSE(table->cellForRow({1, 1}));
    EXPECT_TRUE(table->headerView(0));

    // Scrolling to the end asks for the cells that come into view, reusing the old ones.
    const int madeBefore = list->made;
    table->scrollToRow({1, 1}, ScrollPosition::Bottom, false);
    EXPECT_TRUE(table->cellForRow({1, 1}));
    EXPECT_EQ(table->cellForRow({1, 1})->textLabel().text(), "row 1.1");
    EXPECT_TRUE(table->headerView(1));
    // Scrolling to the end may build at most 12 new cells; the rest must come from the reuse
    // queue.
    EXPECT_LE(list->made - madeBefore, 12);

    // A rider's tap selects the row; a swipe shows "删除", whose tap deletes it.
    ASSERT_TRUE(testsupport::tap(table->cellForRow({1, 0})));
    EXPECT_EQ(list->selected, (std::vector<IndexPath>{IndexPath{1, 0}}));
    const Rect row = table->cellForRow({1, 0})->convertRectToWindow(table->cellForRow({1, 0})->bounds());
    // A leftward drag of 140 points from near the row's right edge is what reveals the delete
    // confirmation button.
    window->drag({row.maxX() - 10, row.midY()}, {row.maxX() - 150, row.midY()});
    auto remove = table->cellForRow({1, 0})->deleteConfirmationButton();
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->currentTitle(), "删除");
    ASSERT_TRUE(testsupport::tap(remove));
    EXPECT_EQ(list->deleted, (std::vector<IndexPath>{IndexPath{1, 0}}));
    EXPECT_EQ(table->numberOfRows(1), 1);
    EXPECT_EQ(table->lastRowAnimation(), RowAnimation::Fade);
}
