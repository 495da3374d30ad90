#pragma once

// The page chrome every page builds through PublicMethod: the background,
// the navigation bars with their back, home and menu buttons and the logo
// title, the toast, the fan-out popup menu, and the screen classes.

#include <memory>
#include <string>
#include <vector>

#include "shell/BasePage.h"
#include "ui/FanOutMenu.h"
#include "ui/NavigationBar.h"
#include "ui/View.h"

namespace PublicMethod {

// Light grey: red, green and blue 245/255.
void setBgImage(ui::View& view);

// The bar of a main page: white tint, "icontitlebg", a back item that sends
// goBack, a menu item that asks for the right-hand menu, and the logo title.
void setNavTitleBar(BasePage& page, const std::string& title);
// The home page's bar: the same without bar items.
void setFirstNavTitleBar(BasePage& page, const std::string& title);
// The bar of a detail page: white 17-pt title, "icontitlebg", the page title
// (when title is not empty), and the back and home buttons.
void setNavTitleBarWithLeftBTAndTitle(BasePage& page, const std::string& title);
// For a page whose title is the bar's own text: white 17-pt, as on the detail
// pages. The bar's text look is shared by the whole stack, so a page sets it
// itself rather than showing whatever the page before it left there.
void setWhiteBarTitle(BasePage& page);
void setBackButton(BasePage& page);
void setRightButton(BasePage& page);
// Adds the image bar (tag 1111) with a title and a back button that sends buttonPressed.
void setNavBar(BasePage& page, const std::string& title, bool isHideBack);
void removeNavigationBarWithBackgroundImage(ui::NavigationBar& bar);

// The logo title view: a view holding a shrinking label with tag 1.
std::shared_ptr<ui::View> makeLogoView(const std::string& title);
// Where the logo title view goes between bar items of the given widths.
ui::Rect logoTitleFrame(const std::string& title, double leftCustomWidth, double rightCustomWidth, ui::Rect nibFrame);

// Shows the toast with text centred on view.
void setAlertInfo(const std::string& text, const ui::View& view);

// The fan-out popup menu in the page's lower left corner, one item per image
// name; the page is its delegate. aryText and isNav change nothing.
std::shared_ptr<ui::FanOutMenu> initPopupMenu(BasePage& page, const std::vector<std::string>& aryText,
                                              const std::vector<std::string>& aryImage, bool isNav = false);
void setPopupMenuItemImage(ui::FanOutMenu& menu, int index, bool isFavourite);

// 1: phone up to 480 px high (or no scale), 2: up to 960 px, 3: above;
// 4: tablet without scale, 5: tablet with scale.
unsigned currentResolution();
bool isRunningOniPhone5();
bool isRunningOniPhone();

}  // namespace PublicMethod
