#pragma once

// The About page; its own page comes with the information pages.

#include <string>

#include "shell/PlaceholderPage.h"

class AbuoutUs : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "关于我们"; }
};
