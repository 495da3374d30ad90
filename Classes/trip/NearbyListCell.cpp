/*
 * Builds the 50-point row of the nearby lists in code and numbers it. The constructor lays out
 * fixed frames across a 320-point width, and setNumber sets the pin image and the number text for
 * each row.
 */
#include "trip/NearbyListCell.h"

NearbyListCell::NearbyListCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::CellStyle::Default, reuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    auto& content = *contentView();
    pinImage = std::make_shared<ui::ImageView>(ui::Rect{4, 14, 20, 30});
    pinImage->setTag(5);
    pinImage->setImageNamed(kFirstPin);
    // The pin is added before the number label, so the number draws on top of it.
    content.addSubview(pinImage);
    numberLabel = label(1, {0, 0, 30, 50}, 14, ui::Color::black());
    numberLabel->setTextAlignment(ui::TextAlignment::Center);
    content.addSubview(numberLabel);
    // The name and the memo end at x 218, which leaves the right-hand column free; subclasses can
    // widen them.
    nameLabel = label(2, {30, 5, 188, 20}, 14, ui::Color::black());
    content.addSubview(nameLabel);
    memoLabel = label(3, {30, 25, 188, 20}, 12, ui::Color::gray());
    content.addSubview(memoLabel);
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect{295, 19, 15, 14});
    arrowImage->setImageNamed("arrow.png");
    content.addSubview(arrowImage);
    // The separator sits at y 49, on the last point of the 50-point row.
    lineImage = std::make_shared<ui::ImageView>(ui::Rect{0, 49, 320, 1});
    lineImage->setImageNamed("list_line1.png");
    content.addSubview(lineImage);
}

std::shared_ptr<ui::Label> NearbyListCell::label(int tag, ui::Rect frame, double size, ui::Color color) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setTag(tag);
    l->setFont(ui::Font::system(size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

void NearbyListCell::setNumber(int number) {
    // Only number 1 gets kFirstPin; every other number, 0 and negatives included, gets kOtherPin.
    pinImage->setImageNamed(number == 1 ? kFirstPin : kOtherPin);
    numberLabel->setText(std::to_string(number));
}
