#pragma once

// A row of the nearby page's place list, 50 points high: a pin (tag 5) with
// the running number over it (tag 1), the name (tag 2) over the address
// (tag 3), the distance on the right (tag 4), a disclosure arrow and a
// separator line at the bottom. The distance is teal up to the rider's
// nearby radius ("set_faiwei", read as each row is filled) and grey beyond.

#include <cstdint>
#include <memory>
#include <string>

#include "mapkit/MBPoiQuery.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class SearchListCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 50;
    static constexpr const char* kReuseIdentifier = "Cell";

    explicit SearchListCell(const std::string& reuseIdentifier = kReuseIdentifier);

    // Fills the row for the number'th place (from 1).
    void setLineNum(int number, const mapkit::MBPoiRecord& place);

    // The distance's colours: within the radius, and beyond it.
    static ui::Color nearColor();
    static ui::Color farColor();

    std::shared_ptr<ui::ImageView> pinImage, arrowImage, lineImage;
    std::shared_ptr<ui::Label> numberLabel, nameLabel, addressLabel, distanceLabel;
};
