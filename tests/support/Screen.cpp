/*
 * Checks the texts on show and taps views through their own window, failing when the view is
 * detached or hidden.
 */
#include "Screen.h"

namespace testsupport {

bool shows(ui::View& root, const std::string& text) {
    for (const auto& t : ui::shownTexts(root)) {
        if (t == text) return true;
    }
    return false;
}

bool tap(const ui::View& v) {
    ui::Window* w = v.window();
    // A view without a window, or not shown, gives false without trying the tap.
    return w && ui::isShown(v) && w->tapView(v);
}

bool tap(const std::shared_ptr<ui::View>& v) { return v && tap(*v); }

}  // namespace testsupport
