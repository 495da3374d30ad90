#include "Screen.h"

namespace testsupport {

bool isShown(const ui::View& v) {
    for (const ui::View* p = &v; p; p = p->superview().get()) {
        if (p->isHidden() || p->alpha() <= 0) return false;
    }
    return true;
}

std::shared_ptr<ui::View> findTag(ui::View& root, int tag) {
    for (auto& v : findAll<ui::View>(root)) {
        if (v->tag() == tag) return v;
    }
    return nullptr;
}

std::shared_ptr<ui::Button> findButton(ui::View& root, const std::string& title) {
    for (auto& b : findAll<ui::Button>(root)) {
        if (b->currentTitle() == title) return b;
    }
    return nullptr;
}

std::shared_ptr<ui::Label> findLabel(ui::View& root, const std::string& text) {
    for (auto& l : findAll<ui::Label>(root)) {
        if (l->text() == text) return l;
    }
    return nullptr;
}

std::vector<std::string> shownTexts(ui::View& root) {
    std::vector<std::string> out;
    for (auto& v : findAll<ui::View>(root)) {
        if (auto l = std::dynamic_pointer_cast<ui::Label>(v); l && !l->text().empty()) out.push_back(l->text());
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && !b->currentTitle().empty()) {
            out.push_back(b->currentTitle());
        }
    }
    return out;
}

bool shows(ui::View& root, const std::string& text) {
    for (const auto& t : shownTexts(root)) {
        if (t == text) return true;
    }
    return false;
}

bool tap(const ui::View& v) {
    ui::Window* w = v.window();
    return w && isShown(v) && w->tapView(v);
}

bool tap(const std::shared_ptr<ui::View>& v) { return v && tap(*v); }

}  // namespace testsupport
