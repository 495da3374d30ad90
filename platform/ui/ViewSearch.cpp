/*
 * Test helpers that find views a person could see and tap them through the window as a real touch.
 * Candidates come from findShown, then are filtered by tag, button title or label text. A tap
 * happens only when the view and its ancestors are shown, part of it lies on screen and outside
 * the keyboard, and the window's hit test at the centre of that part lands on the view, inside it,
 * or on a view that contains it. shownNavigationStack walks the page tree from the window's root
 * to the navigation stack now in front.
 */
#include "ui/ViewSearch.h"

#include <algorithm>

#include "ui/Keyboard.h"
#include "ui/SideMenuContainer.h"

namespace ui {

// A view counts as shown only when it and every ancestor are not hidden and have alpha above zero;
// position and clipping are left to visibleRectInWindow.
bool isShown(const View& v) {
    for (const View* p = &v; p; p = p->superviewPointer()) {
        if (p->isHidden() || p->alpha() <= 0) return false;
    }
    return true;
}

std::shared_ptr<View> findShownTag(View& root, int tag) {
    for (auto& v : findShown<View>(root)) {
        if (v->tag() == tag) return v;
    }
    return nullptr;
}

std::shared_ptr<Button> findShownButton(View& root, const std::string& title) {
    for (auto& b : findShown<Button>(root)) {
        if (b->currentTitle() == title) return b;
    }
    return nullptr;
}

std::shared_ptr<Label> findShownLabel(View& root, const std::string& text) {
    for (auto& l : findShown<Label>(root)) {
        if (l->text() == text) return l;
    }
    return nullptr;
}

std::vector<std::string> shownTexts(View& root) {
    std::vector<std::string> out;
    for (auto& v : findShown<View>(root)) {
        if (auto l = std::dynamic_pointer_cast<Label>(v); l && !l->text().empty()) out.push_back(l->text());
        if (auto b = std::dynamic_pointer_cast<Button>(v); b && !b->currentTitle().empty()) out.push_back(b->currentTitle());
    }
    return out;
}

std::vector<std::shared_ptr<View>> findShownText(View& root, const std::string& text) {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : findShown<View>(root)) {
        auto l = std::dynamic_pointer_cast<Label>(v);
        auto b = std::dynamic_pointer_cast<Button>(v);
        if ((l && l->text() == text) || (b && b->currentTitle() == text)) out.push_back(v);
    }
    // tapShownText tries the matches in this reversed order and stops at the first tap that works.
    std::reverse(out.begin(), out.end());
    return out;
}

Rect visibleRectInWindow(const View& v) {
    // Starts from the view's bounds in window coordinates and cuts it down by each clipping
    // ancestor and finally by the window.
    Rect r = v.convertRectToWindow(v.bounds());
    auto cut = [&r](const Rect& c) {
        const double x0 = std::max(r.x(), c.x()), y0 = std::max(r.y(), c.y());
        const double x1 = std::min(r.maxX(), c.maxX()), y1 = std::min(r.maxY(), c.maxY());
        // Rects that do not overlap give zero size instead of negative: x 0 to 100 cut by 50 to
        // 200 gives x 50, width 50.
        r = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    };
    const View* top = &v;
    for (const View* p = v.superviewPointer(); p; p = p->superviewPointer()) {
        if (p->clipsToBounds()) cut(p->convertRectToWindow(p->bounds()));
        top = p;
    }
    // Only a view in a window is on screen at all.
    if (!dynamic_cast<const Window*>(top)) return {};
    // Window coordinates start at zero, so the window's bounds are the screen area.
    cut(top->bounds());
    return r.isEmpty() ? Rect{} : r;
}

bool tapWhereShown(Window& window, const View& v) {
    if (!isShown(v) || v.window() != &window) return false;
    // The keyboard covers the bottom of the window while it shows.
    const Rect r = Keyboard::uncovered(window, v, visibleRectInWindow(v));
    if (r.isEmpty()) return false;
    const Point c = r.center();
    auto hit = window.hitTest(c);
    // The hit may also be an ancestor, as when the view does not take interaction and the touch
    // falls to the view that holds it.
    if (!hit || !(hit.get() == &v || hit->isDescendantOf(&v) || v.isDescendantOf(hit.get()))) return false;
    return window.tap(c);
}

bool tapShownText(Window& window, const std::string& text) {
    for (const auto& v : findShownText(window, text)) {
        if (tapWhereShown(window, *v)) return true;
    }
    return false;
}

std::shared_ptr<NavigationController> shownNavigationStack(const Window& window) {
    std::shared_ptr<NavigationController> stack;
    auto vc = window.rootViewController();
    // Presented pages come first, then navigation tops and side-menu content; the walk stops at 64
    // steps, so a loop between pages cannot hang it.
    for (int guard = 0; vc && guard < 64; ++guard) {
        if (auto presented = vc->presentedViewController()) {
            vc = presented;
        } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
            // The last navigation controller passed is the one in front.
            stack = nav;
            vc = nav->topViewController();
        } else if (auto side = std::dynamic_pointer_cast<SideMenuContainer>(vc)) {
            vc = side->contentViewController();
        } else {
            // A plain page ends the walk.
            break;
        }
    }
    return stack;
}

}  // namespace ui
