#pragma once

// The feedback page; its own page comes with the information pages.

#include <string>

#include "shell/PlaceholderPage.h"

class TravellingRouteTableView : public PlaceholderPage {
public:
    void setText(const std::string& value) { text_ = value; }
    std::string text() const { return text_; }
    std::string pageTitle() const override { return "意见反馈"; }

private:
    std::string text_{};
};
