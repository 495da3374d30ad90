#pragma once

// Lists as the rider reads and handles them: the texts the rows show, the
// titles of a suggestion list's buttons, and the swipe that deletes a row.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Button.h"
#include "ui/Label.h"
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

}  // namespace testsupport
