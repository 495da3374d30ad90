#pragma once

// A row of the feedback lists, 50 points high: the row's number (tag 1),
// the message in blue (tag 2) and the answer below it (tag 3), each on one
// line, after the number; a separator line and a disclosure arrow.

#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class fankuiCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CellIdentifier";
    static constexpr double kHeight = 50;

    fankuiCell();

    // Shows the number text and the two lines, the lines placed after the number.
    void show(const std::string& number, const std::string& message, const std::string& answer);

    std::shared_ptr<ui::Label> numberLabel, messageLabel, answerLabel;
    std::shared_ptr<ui::ImageView> lineImage, arrowImage;
};
