/*
 * Makes presenting the right-hand menu open or close that menu page's drop-down list instead of
 * sliding the content aside. The list hangs at a height chosen from the system version and the
 * screen resolution. Hiding the container's menu also closes the list.
 */
#include "shell/AppSideMenu.h"

#include "shell/PublicMethodChrome.h"
#include "shell/RightMenuViewController.h"
#include "ui/Screen.h"

// A version string that does not parse leaves version at 0, which counts as older than 7. Example:
// "7.1" at resolution 2 gives 64, "6.1" at resolution 2 gives 45, and any version at resolution 1
// gives 44.
double AppSideMenu::dropDownTop() {
    double version = 0;
    try {
        version = std::stod(ui::Screen::main().systemVersion());
    } catch (...) {
    }
    const unsigned resolution = PublicMethod::currentResolution();
    const bool retinaPhone = resolution == 2 || resolution == 3;
    if (version >= 7.0 && retinaPhone) return 64;
    if (retinaPhone) return 45;
    return 44;
}

void AppSideMenu::hideMenuViewController() {
    // The menu is only asked whether it is open once its view has loaded.
    if (auto menuPage = std::dynamic_pointer_cast<RightMenuViewController>(rightMenuViewController());
        menuPage && menuPage->isViewLoaded() && menuPage->menu().isOpen()) {
        menuPage->menu().close();
    }
    ui::SideMenuContainer::hideMenuViewController();
}

void AppSideMenu::presentRightMenuViewController() {
    auto menuPage = std::dynamic_pointer_cast<RightMenuViewController>(rightMenuViewController());
    if (!menuPage) return;
    // There is no left-hand menu to hide.
    if (auto left = leftMenuViewController(); left && left->isViewLoaded()) left->view()->setHidden(true);
    menuPage->view();  // the drop-down is made when the menu's view loads
    auto& menu = menuPage->menu();
    // Presenting toggles the list, so a second tap on the menu button closes it.
    if (menu.isOpen()) {
        menu.close();
        return;
    }
    auto content = contentViewController();
    if (!content) return;
    auto contentView = content->view();
    const ui::Rect f = contentView->frame();
    menu.openFromRect({0, dropDownTop(), f.width(), f.height()}, contentView);
}
