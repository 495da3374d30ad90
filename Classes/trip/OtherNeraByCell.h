#pragma once

// A row of the nearby page's server list (stations, card outlets, hire-bike
// points), 50 points high: a pin (tag 5) with the running number over it
// (tag 1), the name (tag 2) over the memo (tag 3), a disclosure arrow and a
// separator line at the bottom. A memo the server sent as null (or not at
// all) reads "暂无简介".

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class OtherNeraByCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 50;
    static constexpr const char* kReuseIdentifier = "Cell";

    explicit OtherNeraByCell(const std::string& reuseIdentifier = kReuseIdentifier);

    // Fills the row for the number'th item (from 1) of the kind (0 stations,
    // 1 card outlets, 2 hire-bike points); another kind leaves the texts as
    // they were.
    void setLineNum(int number, const foundation::Value& item, std::int64_t kind);

    std::shared_ptr<ui::ImageView> pinImage, arrowImage, lineImage;
    std::shared_ptr<ui::Label> numberLabel, nameLabel, memoLabel;
};
