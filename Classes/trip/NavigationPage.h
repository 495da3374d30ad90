#pragma once

// An empty page titled "导航" with a back button; it brings the navigation
// bar back each time it is about to appear. Nothing in the app opens it.

#include "shell/BasePage.h"
#include "ui/Button.h"

class NavigationPage : public BasePage {
public:
    static constexpr const char* kTitle = "导航";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The back button: the page pops itself.
    void goBackBtnPressed(ui::Button& sender);
};
