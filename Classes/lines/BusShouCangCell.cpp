/*
 * Builds the one-line row cell of the favourites and history lists. The constructor lays out the
 * label and the separator in fixed frames, the factory wraps the constructor in a shared pointer,
 * and the title accessors read and write the label's text.
 */
#include "lines/BusShouCangCell.h"

BusShouCangCell::BusShouCangCell(ui::CellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setFrame({0, 0, 320, kRowHeight});
    label_ = std::make_shared<ui::Label>(ui::Rect{20, 0, 280, 40});
    label_->setTag(1);
    label_->setFont(ui::Font::boldSystem(14));
    label_->setTextColor(ui::Color::white(0.4));
    label_->setBackgroundColor(ui::Color::clear());
    label_->setNumberOfLines(0);
    contentView()->addSubview(label_);
    // The separator sits at y 39 with height 1, so it fills the last point of the 40-point row.
    line_ = std::make_shared<ui::ImageView>(ui::Rect{0, 39, 320, 1});
    line_->setImageNamed("list_line1.png");
    contentView()->addSubview(line_);
}

std::shared_ptr<BusShouCangCell> BusShouCangCell::initWithStyle(ui::CellStyle style, const std::string& reuseIdentifier) {
    return std::make_shared<BusShouCangCell>(style, reuseIdentifier);
}

void BusShouCangCell::setTitle(const std::string& text) { label_->setText(text); }

std::string BusShouCangCell::title() const { return label_->text(); }
