#pragma once

// A row of the news list, 40 points high: the unread mark "new.png" (tag 1)
// before the date (tag 2, orange), the title below them (tag 3, grey), a
// separator line and a disclosure arrow. A read item shows no mark and its
// date moves to the left edge.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class ZiXunCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CellIdentifier";
    static constexpr double kHeight = 40;
    // Where the date starts beside the unread mark: just after the mark
    // (which ends at 37), so that the mark covers none of it.
    static constexpr double kUnreadDateX = 40;

    ZiXunCell();

    // Fills the row from the item's Title, Content (not shown), RealeaseTime
    // and the item itself, whose read mark decides the unread mark.
    void setTitle(const std::string& title, const std::string& content, const std::string& time,
                  const foundation::Value& item);
    // The row shows its item as read (a selected row does at once).
    void showRead(bool read);

    std::shared_ptr<ui::ImageView> newImage, lineImage, arrowImage;
    std::shared_ptr<ui::Label> dateLabel, titleLabel;
};
