#pragma once

// One plan of the plan list, 320 x 50: the plan's legs in orange (tag 1),
// "方案N" (tag 2), and below the legs the stations ridden (tag 3), the metres
// walked (tag 4) and the plan's length (tag 5), each after its small icon.

#include <memory>

#include "foundation/Value.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class BusroutesPageCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "BusroutesPageCell";
    static constexpr double kHeight = 50;

    BusroutesPageCell();

    // Fills the labels from plan `row`: its item record and walk list (the
    // line list is not shown).
    void setTitle(int row, const foundation::Value& item, const foundation::Value& walks,
                  const foundation::Value& lines);

    std::shared_ptr<ui::Label> legsLabel, numberLabel, stationsLabel, walkLabel, lengthLabel;
};
