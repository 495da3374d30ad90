#pragma once

// Reading and touching the screen as a rider would: find a view by its tag,
// a button by its title, the texts on show; tap a view where it stands.

#include <memory>
#include <string>
#include <vector>

#include "ui/ViewSearch.h"
#include "ui/Window.h"

namespace testsupport {

using ui::isShown;
using ui::shownTexts;

inline std::shared_ptr<ui::View> findTag(ui::View& root, int tag) { return ui::findShownTag(root, tag); }
template <class T>
std::shared_ptr<T> findTag(ui::View& root, int tag) {
    return std::dynamic_pointer_cast<T>(ui::findShownTag(root, tag));
}
inline std::shared_ptr<ui::Button> findButton(ui::View& root, const std::string& title) {
    return ui::findShownButton(root, title);
}
inline std::shared_ptr<ui::Label> findLabel(ui::View& root, const std::string& text) {
    return ui::findShownLabel(root, text);
}
template <class T>
std::vector<std::shared_ptr<T>> findAll(ui::View& root) {
    return ui::findShown<T>(root);
}
bool shows(ui::View& root, const std::string& text);
// Taps the topmost shown label or button showing text, where it stands (a
// table row's label, a caption on a button).
inline bool tapText(ui::Window& window, const std::string& text) { return ui::tapShownText(window, text); }

// Taps the middle of a view as the rider would (it must be reachable there).
bool tap(const ui::View& v);
bool tap(const std::shared_ptr<ui::View>& v);

}  // namespace testsupport
