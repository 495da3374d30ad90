#pragma once

// A row of the charter vehicle types: the type's picture on the left and
// four lines beside it: type, length, seats and equipment.

#include <memory>

#include "info/CharterBusType.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class CheLiangTypeCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CheLiangTypeCell";
    static constexpr const char* kPlaceholder = "image_no.png";
    static constexpr double kHeight = 96;

    CheLiangTypeCell();
    void initWithDic(const CharterBusType& type);

    std::shared_ptr<ui::ImageView> img;
    std::shared_ptr<ui::Label> l1, l2, l3, l4;
};
