#pragma once

// The share sheet a page's share ends in: the sharing menu's sheet over the
// window with the four platforms registered at start-up and 取消, which the
// rider answers with a tap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/SharingMenu.h"
#include "support/AppEnvironment.h"
#include "ui/AlertView.h"
#include "ui/ViewSearch.h"
#include "ui/Window.h"

namespace testsupport {

inline const std::vector<std::string> kShareSheetButtons = {"QQ", "人人网", "微信", "易信", "取消"};

// Checks that the sheet shows with its platforms and taps the button titled
// choice; false when no sheet shows or the tap does not reach the button.
inline bool answerShareSheet(ui::Window& window, AppEnvironment& env, const std::string& choice) {
    auto sheet = services::SharingMenu::shared().sheet();
    if (!sheet) return false;
    EXPECT_EQ(sheet->title(), "分享到");
    EXPECT_EQ(sheet->buttonTitles(), kShareSheetButtons);
    auto button = ui::findShownButton(*sheet, choice);
    if (!button || !window.tapView(*button)) return false;
    env.settle();
    return !services::SharingMenu::shared().sheet();
}

}  // namespace testsupport
