#pragma once

// A row of the search results, 50 points high, in both the place list and
// the station list: the name (tag 2) over the address or the station's note
// (tag 3), two empty side labels (tags 1 and 4), a disclosure arrow and a
// separator line at the bottom.

#include <memory>
#include <string>

#include "mapkit/MBPoiQuery.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class LuMapMoHuCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 50;

    explicit LuMapMoHuCell(const std::string& reuseIdentifier);

    // The place's name and address (empty when it has none).
    void setpoiFavorite(const mapkit::MBPoiRecord& place);
    // A station's name and its description.
    void setStation(const std::string& name, const std::string& description);

    std::shared_ptr<ui::Label> numberLabel, nameLabel, addressLabel, sideLabel;
    std::shared_ptr<ui::ImageView> arrowImage, lineImage;
};
