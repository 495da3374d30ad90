/*
 * Builds one form row: a 15-point title label on the left, from x 10 to 110, and a white bordered
 * text field from x 112 to 310, inside a 320-wide cell 50 points high. Because cells are reused,
 * initWithTitle must be called each time a row is shown to set both texts.
 */
#include "info/FieldTextCell.h"

FieldTextCell::FieldTextCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    // Selection style None stops the row from highlighting when it is tapped to edit the field.
    setFrame({0, 0, 320, kHeight});
    setSelectionStyle(ui::CellSelectionStyle::None);
    auto content = contentView();
    l1 = std::make_shared<ui::Label>(ui::Rect{10, 0, 100, kHeight});
    l1->setFont(ui::Font::system(15));
    content->addSubview(l1);
    l2 = std::make_shared<ui::TextField>(ui::Rect{112, 8, 198, 34});
    l2->setFont(ui::Font::system(15));
    l2->setBackgroundColor(ui::Color::white());
    l2->mutableLayer().borderColor = ui::Color::white(0.8);
    l2->mutableLayer().borderWidth = 1;
    l2->mutableLayer().cornerRadius = 4;
    content->addSubview(l2);
}

void FieldTextCell::initWithTitle(const std::string& title, const std::string& value) {
    l1->setText(title);
    l2->setText(value);
}
