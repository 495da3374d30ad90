#pragma once

// The favourites page; its own page comes with the line pages.

#include <string>

#include "shell/PlaceholderPage.h"

class MyShouCangList : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "我的收藏"; }
};
