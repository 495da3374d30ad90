#pragma once

// A row of the nearby page's place list: the name over the address (the
// second line), the distance on the right (tag 4). The distance is teal up to the rider's
// nearby radius ("set_faiwei", read as each row is filled) and grey beyond.

#include <memory>
#include <string>

#include "mapkit/MBPoiQuery.h"
#include "trip/NearbyListCell.h"

class SearchListCell : public NearbyListCell {
public:
    explicit SearchListCell(const std::string& reuseIdentifier = kReuseIdentifier);

    // Fills the row for the number'th place (from 1).
    void setLineNum(int number, const mapkit::MBPoiRecord& place);

    // The distance's colours: within the radius, and beyond it.
    static ui::Color nearColor();
    static ui::Color farColor();

    // addressLabel is the second line (memoLabel).
    std::shared_ptr<ui::Label> addressLabel, distanceLabel;
};
