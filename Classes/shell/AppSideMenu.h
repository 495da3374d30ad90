#pragma once

// The app's side-menu container. It never slides its content aside for the
// right-hand menu: presenting that menu opens or closes the menu's drop-down
// list below the navigation bar of the page on screen.

#include "ui/SideMenuContainer.h"

class AppSideMenu : public ui::SideMenuContainer {
public:
    using ui::SideMenuContainer::SideMenuContainer;

    void presentRightMenuViewController() override;
    // Where the drop-down hangs from, below the bar: 64, 45 or 44 points.
    static double dropDownTop();
};
