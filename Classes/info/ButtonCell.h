#pragma once

// A row of the charter request form with a title and a button that opens a
// picker, showing the value picked and an icon at its right end.

#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class ButtonCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ButtonCell";
    static constexpr double kHeight = 50;

    ButtonCell();
    void initWithTitle(const std::string& title, const std::string& imageName, const std::string& value);

    std::shared_ptr<ui::Label> l1;
    std::shared_ptr<ui::Button> b1;
    std::shared_ptr<ui::ImageView> img1;
};
