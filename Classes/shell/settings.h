#pragma once

// The settings page; its own page comes with the rest of the shell.

#include <string>

#include "shell/PlaceholderPage.h"

class settings : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "系统设置"; }
};
