#pragma once

// The right-hand menu: a drop-down list with 设置 and 关于. The entry tapped
// is kept under "lastselectedrightmenu" until the list has closed; then the
// chosen page is pushed on the stack of the page where the list was opened.

#include <memory>

#include "ui/DropDownMenu.h"
#include "ui/ViewController.h"

class RightMenuViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    ui::DropDownMenu& menu() { return *menu_; }

private:
    void closeCompletion();
    std::unique_ptr<ui::DropDownMenu> menu_;
};
