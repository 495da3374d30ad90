#pragma once

// The nearby page; its own page comes with the trip pages.

#include <string>

#include "shell/PlaceholderPage.h"

class NearByBuildingPage : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "周边"; }
};
