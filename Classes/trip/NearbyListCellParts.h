#pragma once

// The views that the rows of the nearby page's two result lists share: a pin
// (tag 5) with the running number over it (tag 1), a name (tag 2) over a
// second line (tag 3), a disclosure arrow and a separator at the bottom of a
// 50-point row. The name and the second line stop short of the right-hand
// column, where the place list shows its distance.

#include <memory>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

struct NearbyListCellParts {
    static constexpr const char* kFirstPin = "zhoubian_place2.png";
    static constexpr const char* kOtherPin = "zhoubian_place1.png";

    // Adds the views to content.
    explicit NearbyListCellParts(ui::View& content);

    // A clear label with the system font.
    static std::shared_ptr<ui::Label> label(int tag, ui::Rect frame, double size, ui::Color color);
    // The first row's pin differs from the others'; the number shows as "%d".
    static void setNumber(ui::ImageView& pin, ui::Label& numberLabel, int number);

    std::shared_ptr<ui::ImageView> pinImage, arrowImage, lineImage;
    std::shared_ptr<ui::Label> numberLabel, nameLabel, memoLabel;
};
