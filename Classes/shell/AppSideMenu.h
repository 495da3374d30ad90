#pragma once

// The app's side-menu container. It never slides its content aside for the
// right-hand menu: presenting that menu opens or closes the menu's drop-down
// list below the navigation bar of the page on screen.

#include "ui/SideMenuContainer.h"

class AppSideMenu : public ui::SideMenuContainer {
public:
    using ui::SideMenuContainer::SideMenuContainer;

    void presentRightMenuViewController() override;
    // Hides the drop-down too, wherever it hangs: a menu counted open while
    // nothing shows would swallow the rider's next tap on the menu button.
    void hideMenuViewController() override;
    // Where the drop-down hangs from, below the bar: 64, 45 or 44 points.
    static double dropDownTop();
};
