#pragma once

// The news bar: a 40-point strip (tag 3003) at the bottom of a page with the
// scrolling title (tag 3004) of one of the latest news items, a tap button
// and a close button. The items, the shown index and the switch belong to the
// app delegate, so the rotation continues from page to page.

#include "shell/NewsBarPage.h"
#include "ui/NavigationController.h"
#include "ui/View.h"

namespace PublicMethod {

// Unless the bar is switched off: a new strip replaces the page's old one and shows the next title.
void addNewsBar(NewsBarPage& page);
// Advances the shared index and shows that item's title, when the view holds a title label.
void refreshNewsBarInfo(ui::View& view);
// Opens the detail of the title shown, as a pager of that one item.
void clickNewsBar(ui::NavigationController* nav);
// Hides the bar on every page for the rest of the run (the stored setting stays).
void closeNewBar(ui::View& view);

}  // namespace PublicMethod
