#pragma once

// Finding views as a rider sees them: only views that are shown (neither they
// nor a parent hidden or transparent) count. Used by the program's scripted
// runs and by the tests.

#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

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

}  // namespace ui
