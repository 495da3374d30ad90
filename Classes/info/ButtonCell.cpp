/*
 * Builds a form row with a title label, a bordered white button and an icon over the button's
 * right end; initWithTitle sets all three, so a reused cell keeps nothing of its last row.
 */
#include "info/ButtonCell.h"

ButtonCell::ButtonCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    setSelectionStyle(ui::CellSelectionStyle::None);
    auto content = contentView();
    l1 = std::make_shared<ui::Label>(ui::Rect{10, 0, 100, kHeight});
    l1->setFont(ui::Font::system(15));
    content->addSubview(l1);
    b1 = std::make_shared<ui::Button>(ui::Rect{112, 8, 198, 34});
    b1->setFont(ui::Font::system(15));
    b1->setTitleColor(ui::Color::black());
    b1->setContentHorizontalAlignment(ui::TextAlignment::Left);
    // The right inset of 34 keeps the title off the icon: the icon starts 170 points into the
    // 198-point button (282 − 112), and 198 − 34 = 164 leaves the text ending before it.
    b1->setTitleEdgeInsets({0, 8, 0, 34});
    b1->setBackgroundColor(ui::Color::white());
    b1->mutableLayer().borderColor = ui::Color::white(0.8);
    b1->mutableLayer().borderWidth = 1;
    b1->mutableLayer().cornerRadius = 4;
    content->addSubview(b1);
    // The icon lies on the button; taps go through it to the button.
    img1 = std::make_shared<ui::ImageView>(ui::Rect{282, 15, 20, 20});
    img1->setUserInteractionEnabled(false);
    content->addSubview(img1);
}

void ButtonCell::initWithTitle(const std::string& title, const std::string& imageName, const std::string& value) {
    l1->setText(title);
    b1->setTitle(value);
    img1->setImageNamed(imageName);
}
