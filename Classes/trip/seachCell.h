#pragma once

// A two-line result row, 40 points high: a bold title (tag 1) over a grey
// description "描述：..." (tag 2), with a separator line at the bottom.

#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class seachCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 40;

    explicit seachCell(const std::string& reuseIdentifier);

    void setTitle(const std::string& title, const std::string& memo);

    std::shared_ptr<ui::Label> titleLabel, memoLabel;
    std::shared_ptr<ui::ImageView> lineImage;
};
