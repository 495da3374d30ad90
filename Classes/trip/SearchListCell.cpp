#include "trip/SearchListCell.h"

#include <cstdint>

#include "shell/PublicMethodStore.h"
#include "trip/ResultListParts.h"

SearchListCell::SearchListCell(const std::string& reuseIdentifier) : NearbyListCell(reuseIdentifier) {
    addressLabel = memoLabel;
    distanceLabel = label(4, {220, 0, 60, 50}, 12, farColor());
    distanceLabel->setTextAlignment(ui::TextAlignment::Right);
    // A far place's kilometres fit rather than lose their unit.
    distanceLabel->setAdjustsFontSizeToFitWidth(true);
    distanceLabel->setMinimumFontSize(9);
    contentView()->addSubview(distanceLabel);
}

ui::Color SearchListCell::nearColor() { return ui::Color::rgb255(8, 177, 180); }
ui::Color SearchListCell::farColor() { return ui::Color::gray(); }

void SearchListCell::setLineNum(int number, const mapkit::MBPoiRecord& place) {
    setNumber(number);
    nameLabel->setText(place.name);
    addressLabel->setText(place.address.value_or(""));
    // Read per row: the rider may have changed the radius since the list opened.
    const std::int64_t radius = PublicMethod::getSetData("set_faiwei").intValue();
    distanceLabel->setTextColor(place.distance > radius ? farColor() : nearColor());
    distanceLabel->setText(ResultList::distanceText(place.distance));
}
