#include "ui/ViewSearch.h"

namespace ui {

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

}  // namespace ui
