#pragma once

// Chrome shared by the small information pages (help tips, traffic, version).

#include "shell/BasePage.h"

// A 44 x 44 point left bar button with the pictures "back.png" and
// "back_h.png" (pressed) that pops the page; the bar's title in white.
void setPageBackButton(BasePage& page);
// Hides the bar of the tab container that holds the page, when there is one.
void hideEnclosingTabBar(const ui::ViewController& page);
