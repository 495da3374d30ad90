#pragma once

// A page whose own screens come later: its title bar with the back and home
// buttons and its title, so that every button that opens it works.

#include <string>

#include "shell/BasePage.h"

class PlaceholderPage : public BasePage {
public:
    void viewDidLoad() override;
    virtual std::string pageTitle() const = 0;
};
