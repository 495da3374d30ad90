#pragma once

// A row of the lost-and-found list, 50 points high: on the first line the
// date it was found (tag 2) and the line (tag 4), both orange, with the
// claim icon (tag 5: "lingqu.png" claimed, "weiqu.png" not); below them
// "物品：" and what it is (tag 3); a separator line and a disclosure arrow.
// The line's label stands at x 100, or after the date where the date (with
// its time) reaches further.

#include <memory>

#include "foundation/Value.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class ShiWuZhaoLingCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CellIdentifier";
    static constexpr double kHeight = 50;
    // Where the claim icon starts; the line's label ends before it.
    static constexpr double kClaimX = 270;

    ShiWuZhaoLingCell();

    // Fills the row from the item; number (counted from 1) is not shown.
    void setCellInfo(const foundation::Value& item, int number);

    std::shared_ptr<ui::Label> dateLabel, nameLabel, routeLabel;
    std::shared_ptr<ui::ImageView> claimImage, lineImage, arrowImage;
};
