#pragma once

// What a window shows, as data a script or a test can read: the pages of the
// shown navigation stack from its root (class and title, the top one marked),
// then one node per view in drawing order with its class, tag, frame in
// window points, hidden flag, alpha, nesting depth, whether a rider can see
// it at all, and what it shows (text, title, placeholder, image name, the
// rows a table shows with their texts, a map's markers and lines). Hidden,
// transparent and off-screen views stay in the list, marked as such. While
// the keyboard shows, its band and keys (label and frame) follow.

#include <string>

#include "foundation/Value.h"
#include "ui/Window.h"

namespace display {

// {"window": [w, h], "pages": [...], "views": [...], "keyboard": {...} while one shows}
foundation::Value viewTree(const ui::Window& window);

}  // namespace display
