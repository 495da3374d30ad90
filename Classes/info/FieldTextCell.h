#pragma once

// A row of the charter request form with a title and a text field.

#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

class FieldTextCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FieldTextCell";
    static constexpr double kHeight = 50;

    FieldTextCell();
    void initWithTitle(const std::string& title, const std::string& value);

    std::shared_ptr<ui::Label> l1;
    std::shared_ptr<ui::TextField> l2;
};
