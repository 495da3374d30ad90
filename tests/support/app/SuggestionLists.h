#pragma once

// A suggestion list of rows of one height, handled through the window as a
// rider would: dragged up by some rows, and the row a finger finds in a
// place of what it shows.

#include <memory>

#include "support/AppEnvironment.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace testsupport {

// The rider drags the list up by some rows' height through the window, from
// near its bottom, and lets it come to rest.
inline void dragListUp(AppEnvironment& env, ui::Window& window, ui::ScrollView& list, int rows, double rowHeight) {
    const ui::Rect shown = list.convertRectToWindow(list.bounds());
    window.drag({shown.midX(), shown.maxY() - 10}, {shown.midX(), shown.maxY() - 10 - rows * rowHeight});
    env.advance(1);
}

// The row a finger finds in a place of the list (0: the top one in sight).
inline std::shared_ptr<ui::Button> rowInPlace(ui::Window& window, ui::ScrollView& list, int place, double rowHeight) {
    const ui::Rect shown = list.convertRectToWindow(list.bounds());
    return std::dynamic_pointer_cast<ui::Button>(window.hitTest({shown.midX(), shown.y() + (place + 0.5) * rowHeight}));
}

}  // namespace testsupport
