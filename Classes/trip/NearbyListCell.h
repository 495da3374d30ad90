#pragma once

// A row of the nearby page's result lists, 50 points high: a pin (tag 5)
// with the running number over it (tag 1), a name (tag 2) over a second line
// (tag 3), a disclosure arrow and a separator at the bottom. The name and the
// second line stop short of the right-hand column, where the place list shows
// its distance; a list without one widens them.

#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class NearbyListCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 50;
    static constexpr const char* kReuseIdentifier = "Cell";
    static constexpr const char* kFirstPin = "zhoubian_place2.png";
    static constexpr const char* kOtherPin = "zhoubian_place1.png";

    explicit NearbyListCell(const std::string& reuseIdentifier);

    // A clear label with the system font.
    static std::shared_ptr<ui::Label> label(int tag, ui::Rect frame, double size, ui::Color color);

    std::shared_ptr<ui::ImageView> pinImage, arrowImage, lineImage;
    std::shared_ptr<ui::Label> numberLabel, nameLabel, memoLabel;

protected:
    // The first row's pin differs from the others'; the number shows as "%d".
    void setNumber(int number);
};
