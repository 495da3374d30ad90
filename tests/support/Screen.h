#pragma once

// Reading and touching the screen as a rider would: find a view by its tag,
// a button by its title, the texts on show; tap a view where it stands.

#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace testsupport {

// Whether the view and all its parents are shown (not hidden, not transparent).
bool isShown(const ui::View& v);

// The first shown view with the tag, depth-first from root (root itself first).
std::shared_ptr<ui::View> findTag(ui::View& root, int tag);
template <class T>
std::shared_ptr<T> findTag(ui::View& root, int tag) {
    return std::dynamic_pointer_cast<T>(findTag(root, tag));
}
// The first shown button whose present title is title.
std::shared_ptr<ui::Button> findButton(ui::View& root, const std::string& title);
// The first shown label whose text is text.
std::shared_ptr<ui::Label> findLabel(ui::View& root, const std::string& text);
// Every shown view of a type, depth-first.
template <class T>
std::vector<std::shared_ptr<T>> findAll(ui::View& root) {
    std::vector<std::shared_ptr<T>> out;
    std::vector<std::shared_ptr<ui::View>> stack{root.shared_from_this()};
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
// The texts of the shown labels and button titles, in drawing order.
std::vector<std::string> shownTexts(ui::View& root);
bool shows(ui::View& root, const std::string& text);

// Taps the middle of a view as the rider would (it must be reachable there).
bool tap(const ui::View& v);
bool tap(const std::shared_ptr<ui::View>& v);

}  // namespace testsupport
