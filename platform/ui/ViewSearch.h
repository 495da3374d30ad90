#pragma once

// Finding views as a rider sees them: only views that are shown (neither they
// nor a parent hidden or transparent) count; tapping what is found where it
// stands; the navigation stack on screen. Used by the program's scripted
// runs, its view-tree dump and the tests.

#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace ui {

bool isShown(const View& v);

// Every shown view of a type below root (root included), depth-first in subview order.
template <class T>
std::vector<std::shared_ptr<T>> findShown(View& root) {
    std::vector<std::shared_ptr<T>> out;
    std::vector<std::shared_ptr<View>> stack{root.shared_from_this()};
    while (!stack.empty()) {
        auto v = stack.back();
        stack.pop_back();
        if (v->isHidden() || v->alpha() <= 0) continue;
        if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        const auto& subs = v->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

std::shared_ptr<View> findShownTag(View& root, int tag);
std::shared_ptr<Button> findShownButton(View& root, const std::string& title);
std::shared_ptr<Label> findShownLabel(View& root, const std::string& text);
// The texts of the shown labels and button titles, in drawing order.
std::vector<std::string> shownTexts(View& root);
// The shown labels and buttons whose text or title is text, topmost first
// (the reverse of drawing order).
std::vector<std::shared_ptr<View>> findShownText(View& root, const std::string& text);

// The part of a view the window shows: its rect in window points, cut by
// every clipping view above it and by the window; empty when none of it is
// on screen.
Rect visibleRectInWindow(const View& v);
// A finger on the middle of what the window shows of a view. It counts when
// it lands on the view, on a view inside it, or on a view that holds it (a
// label that takes no touches passes the tap to its row); false when the
// view is off screen or something else covers that point.
bool tapWhereShown(Window& window, const View& v);
// Taps the topmost shown label or button showing text that a finger can
// reach (see tapWhereShown); false when there is none.
bool tapShownText(Window& window, const std::string& text);

// The navigation stack the rider sees in a window: through presented pages
// and the side-menu container's content down to the innermost stack; nullptr
// when the window shows none.
std::shared_ptr<NavigationController> shownNavigationStack(const Window& window);

}  // namespace ui
