#pragma once

// The charter-bus page; its own page comes with the information pages.

#include <string>

#include "shell/PlaceholderPage.h"

class BancheViewController : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "定制班车"; }
};
