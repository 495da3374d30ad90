/*
 * Builds the row shared by the place and station lists. The constructor lays out four tagged
 * labels and two images in the content view once. The two setters later fill only the name and
 * address labels, so a reused cell keeps its layout.
 */
#include "trip/LuMapMoHuCell.h"

namespace {

// Each label gets a clear background, so the row's own background shows through behind its text.
std::shared_ptr<ui::Label> cellLabel(int tag, ui::Rect frame, double size, ui::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setFont(ui::Font::system(size));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

}  // namespace

LuMapMoHuCell::LuMapMoHuCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::CellStyle::Default, reuseIdentifier) {
    // The row is fixed at 320 by kHeight (50). The frames below assume that width: the side label
    // ends at x 280 and the arrow spans 295 to 305.
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();
    numberLabel = cellLabel(1, {0, 0, 30, 50}, 18, ui::Color::black());
    numberLabel->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(numberLabel);
    nameLabel = cellLabel(2, {30, 5, 200, 20}, 14, ui::Color::black());
    content->addSubview(nameLabel);
    addressLabel = cellLabel(3, {30, 25, 200, 20}, 12, ui::Color::gray());
    content->addSubview(addressLabel);
    sideLabel = cellLabel(4, {220, 0, 60, 50}, 12, ui::Color::gray());
    sideLabel->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(sideLabel);
    // An arrow 13 high at y 19 sits about midway in the 50-point row (19 + 6.5 = 25.5).
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect{295, 19, 10, 13});
    arrowImage->setImageNamed("arrow.png");
    content->addSubview(arrowImage);
    // The 1-point line at y 49 is the row's last point. It serves as the separator in the station
    // list, whose table turns its own separators off.
    lineImage = std::make_shared<ui::ImageView>(ui::Rect{0, 49, 320, 1});
    lineImage->setImageNamed("list_line1.png");
    content->addSubview(lineImage);
}

void LuMapMoHuCell::setpoiFavorite(const mapkit::MBPoiRecord& place) {
    nameLabel->setText(place.name);
    // A place without an address clears the label, so a reused row never keeps an earlier place's
    // address.
    addressLabel->setText(place.address.value_or(""));
}

void LuMapMoHuCell::setStation(const std::string& name, const std::string& description) {
    nameLabel->setText(name);
    addressLabel->setText(description);
}
