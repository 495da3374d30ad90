#pragma once

// The trip-planning page; its own page comes with the trip pages.

#include <string>

#include "shell/PlaceholderPage.h"

class RoadWayPage : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "导乘"; }
};
