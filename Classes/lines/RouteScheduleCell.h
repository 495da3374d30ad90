#pragma once

// One row of the timetable: two numbered departures side by side in a grid
// of one-point lines of the band colour.

#include <optional>

#include "foundation/Value.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class RouteScheduleCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CellIdentifier";
    // Red 0, green 159, blue 162.
    static ui::Color bandColor();

    RouteScheduleCell();

    // The left half shows record1 as number row1, the right half record2 as
    // row2; a missing record leaves its half empty.
    void setCellInfo(const std::optional<foundation::Value>& record1, int row1,
                     const std::optional<foundation::Value>& record2, int row2);

    ui::Label& label(int tag) const;

private:
    std::shared_ptr<ui::Label> labels_[4];
};
