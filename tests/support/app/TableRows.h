#pragma once

// Lists as the rider reads and handles them: the texts the rows show, the
// titles of a suggestion list's buttons, the swipe that deletes a row, and a
// pull up that takes its time.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/RefreshTableController.h"
#include "ui/TableView.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace testsupport {

// The text of the label tagged `tag` in each row of the list's first section,
// "?" for a row that shows none. With scroll, each row is first scrolled into
// sight, as the rider scrolls through a list longer than the screen.
inline std::vector<std::string> rowLabels(ui::TableView& table, int tag, bool scroll = false) {
    std::vector<std::string> texts;
    for (int row = 0; row < table.numberOfRows(0); ++row) {
        if (scroll) table.scrollToRow({0, row}, ui::ScrollPosition::None, false);
        auto cell = table.cellForRow({0, row});
        auto label = cell ? cell->viewWithTag<ui::Label>(tag) : nullptr;
        texts.push_back(label ? label->text() : "?");
    }
    return texts;
}

// The titles of the buttons right in view (a suggestion list), in order;
// none without a view.
inline std::vector<std::string> buttonTitles(const std::shared_ptr<ui::View>& view) {
    std::vector<std::string> titles;
    if (!view) return titles;
    for (const auto& v : view->subviews()) {
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) titles.push_back(b->currentTitle());
    }
    return titles;
}

// The rider scrolls the list by `dy` points (positive: towards its end) with
// four drags through the window across its middle, the list coming to rest
// after each.
inline void scrollListBy(AppEnvironment& env, ui::TableView& table, double dy) {
    ui::Window* window = table.window();
    ASSERT_TRUE(window);
    const ui::Rect r = table.convertRectToWindow(table.bounds());
    for (int i = 0; i < 4; ++i) {
        window->drag({160, r.midY() + dy / 2}, {160, r.midY() - dy / 2}, 4);
        env.advance(1);
    }
}

// The rider drags a row of the list to the left, through the window, and
// taps the "删除" that shows at its right end.
inline void swipeDelete(AppEnvironment& env, ui::TableView& table, int row) {
    auto cell = table.cellForRow({0, row});
    ui::Window* window = table.window();
    ASSERT_TRUE(cell && window);
    const ui::Rect r = cell->convertRectToWindow(cell->bounds());
    // Away from the screen's edge, where a pan of the side menu would start.
    const ui::Point from{r.maxX() - 40, r.midY()};
    auto under = window->hitTest(from);
    ASSERT_TRUE(under && under->isDescendantOf(&table)) << "row " << row << " cannot be reached";
    window->drag(from, {from.x - 150, from.y});
    auto button = cell->deleteConfirmationButton();
    ASSERT_TRUE(button) << "no 删除 on row " << row;
    EXPECT_EQ(button->currentTitle(), "删除");
    ASSERT_TRUE(tap(button));
    env.settle();
}

// The rider pulls the list up by `travel` points in one continuous drag
// through the window, the finger moving a few points a frame while the main
// loop runs between the moves, as in the window: an answer that comes on the
// next pass arrives while the finger still moves. Then the finger lifts and
// the list comes to rest.
inline void pullUpSlowly(AppEnvironment& env, ui::TableView& table, double travel) {
    constexpr double kPointsPerFrame = 8, kFrameSeconds = 1.0 / 60;
    ui::Window* window = table.window();
    ASSERT_TRUE(window);
    const ui::Rect r = table.convertRectToWindow(table.bounds());
    const ui::Point from{r.midX(), r.maxY() - 60};
    auto under = window->hitTest(from);
    ASSERT_TRUE(under && (under.get() == &table || under->isDescendantOf(&table))) << "the list cannot be reached";
    window->beginDrag(from);
    for (double moved = 0; moved < travel;) {
        moved = std::min(travel, moved + kPointsPerFrame);
        window->moveDrag({from.x, from.y - moved});
        env.advance(kFrameSeconds);
    }
    window->endDrag();
    env.advance(1);
    env.settle();
}

// How far the finger has to push the list at rest before a load-more
// starts: until less than the page's trigger remains to its end.
inline double travelToLoadMore(ui::RefreshTableController& page) {
    auto table = page.tableView();
    return std::max(0.0, table->contentSize().height - table->frame().height() - table->contentOffset().y -
                             page.loadMoreTrigger());
}

}  // namespace testsupport
