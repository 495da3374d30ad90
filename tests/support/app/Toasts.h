#pragma once

// The texts of the toasts on show in a window, topmost last.

#include <string>
#include <vector>

#include "shell/Toast.h"
#include "support/Screen.h"

namespace testsupport {

inline std::vector<std::string> toastTexts(ui::Window& window) {
    std::vector<std::string> texts;
    for (const auto& t : findAll<Toast>(window)) texts.push_back(t->text());
    return texts;
}

}  // namespace testsupport
