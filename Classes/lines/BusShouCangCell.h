#pragma once

// The one-line cell of the favourites and history lists: a bold grey label
// (tag 1) over a thin separator line.

#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class BusShouCangCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CellIdentifier";
    static constexpr double kRowHeight = 40;

    BusShouCangCell(ui::CellStyle style, const std::string& reuseIdentifier);
    // The factory that builds the label and the separator.
    static std::shared_ptr<BusShouCangCell> initWithStyle(ui::CellStyle style, const std::string& reuseIdentifier);

    void setTitle(const std::string& text);
    std::string title() const;
    std::shared_ptr<ui::Label> label() const { return label_; }

private:
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::ImageView> line_;
};
