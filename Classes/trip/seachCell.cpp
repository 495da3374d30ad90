/*
 * Lays out a fixed 320-wide row of height kHeight: a bold title label over a grey memo label, each
 * 20 points tall, and a separator image. The constructor creates the labels that setTitle later
 * fills, so setTitle relies on them existing.
 */
#include "trip/seachCell.h"

#include "foundation/Format.h"

seachCell::seachCell(const std::string& reuseIdentifier) : ui::TableViewCell(ui::CellStyle::Default, reuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();
    titleLabel = std::make_shared<ui::Label>(ui::Rect{20, 0, 280, 20});
    titleLabel->setTag(1);
    titleLabel->setFont(ui::Font::boldSystem(14));
    titleLabel->setTextColor(ui::Color::black());
    titleLabel->setBackgroundColor(ui::Color::clear());
    content->addSubview(titleLabel);
    memoLabel = std::make_shared<ui::Label>(ui::Rect{20, 20, 280, 20});
    memoLabel->setTag(2);
    memoLabel->setFont(ui::Font::boldSystem(12));
    memoLabel->setTextColor(ui::Color::rgb255(117, 117, 117));
    memoLabel->setBackgroundColor(ui::Color::clear());
    content->addSubview(memoLabel);
    // At y 39 with height 1, the separator takes the last point row of the 40-point cell.
    lineImage = std::make_shared<ui::ImageView>(ui::Rect{0, 39, 320, 1});
    lineImage->setImageNamed("list_line.png");
    content->addSubview(lineImage);
}

void seachCell::setTitle(const std::string& title, const std::string& memo) {
    titleLabel->setText(title);
    memoLabel->setText(foundation::format("描述：%@", memo));
}
