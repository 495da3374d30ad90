#pragma once

// The lost-and-found list; its own page comes with the information pages.

#include <string>

#include "shell/PlaceholderPage.h"

class ShiWuZhaoLingListPage : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "失物招领"; }
};
