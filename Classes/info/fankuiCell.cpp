/*
 * Builds one row of the feedback list. The constructor lays out a 320 by 50 row: a number label at
 * the left, two one-line labels whose frames it leaves unset, a one-point separator on the bottom
 * edge and an arrow near the right. show then fills the three texts and places the two lines just
 * after the number's measured width. A row therefore needs show before its message and answer
 * lines have a position.
 */
#include "info/fankuiCell.h"

#include <algorithm>

#include "ui/TextMetrics.h"

namespace {

// Shared setup of the message and answer lines: a 14-point system font, one line and a clear
// background, with the tag and color given by the caller.
std::shared_ptr<ui::Label> lineLabel(int tag, ui::Color color) {
    auto label = std::make_shared<ui::Label>();
    label->setTag(tag);
    label->setFont(ui::Font::system(14));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    label->setNumberOfLines(1);
    return label;
}

}  // namespace

fankuiCell::fankuiCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();

    numberLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, 50, 50});
    numberLabel->setTag(1);
    numberLabel->setFont(ui::Font::system(18));
    numberLabel->setTextColor(ui::Color::black());
    numberLabel->setTextAlignment(ui::TextAlignment::Left);
    numberLabel->setBackgroundColor(ui::Color::clear());
    content->addSubview(numberLabel);

    messageLabel = lineLabel(2, ui::Color::blueColor());
    content->addSubview(messageLabel);
    answerLabel = lineLabel(3, ui::Color::black());
    content->addSubview(answerLabel);

    lineImage = std::make_shared<ui::ImageView>(ui::Rect{0, 49, 320, 1});
    lineImage->setImageNamed("list_line1.png");
    content->addSubview(lineImage);
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect{295, 19, 15, 14});
    arrowImage->setImageNamed("arrow.png");
    content->addSubview(arrowImage);
}

void fankuiCell::show(const std::string& number, const std::string& message, const std::string& answer) {
    numberLabel->setText(number);
    messageLabel->setText(message);
    answerLabel->setText(answer);
    // The number's width in the lines' font (not its own): the lines start just after it.
    const double w = std::min(310.0, ui::TextMetrics::measure(number, ui::Font::system(14), {310, 0}).width);
    // Each line starts 10 points after the number and ends at x = 280, clear of the arrow at x =
    // 295. For example, a number 30 wide puts the lines at x = 40 with a width of 240.
    messageLabel->setFrame({w + 10, 5, 270 - w, 20});
    answerLabel->setFrame({w + 10, 25, 270 - w, 20});
}
