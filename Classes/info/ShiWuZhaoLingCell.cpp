/*
 * Builds a lost-and-found row once in the constructor and refills it for each item in setCellInfo.
 * The labels and images get fixed frames on a 320-point width. setCellInfo changes only their
 * texts, the claim icon and the route label's frame, so a reused cell keeps its views.
 */
#include "info/ShiWuZhaoLingCell.h"

#include <algorithm>

#include "foundation/Format.h"
#include "info/LostGoodsItem.h"
#include "ui/TextMetrics.h"

namespace {

// Every text label of the row shares the 14-point system font and a clear background; only the
// frame, tag and colour differ.
std::shared_ptr<ui::Label> lineLabel(int tag, ui::Rect frame, ui::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setFont(ui::Font::system(14));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(color);
    return label;
}

}  // namespace

ShiWuZhaoLingCell::ShiWuZhaoLingCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();
    const ui::Color orange = ui::Color::rgb255(252, 155, 26);
    dateLabel = lineLabel(2, {15, 5, 150, 20}, orange);
    content->addSubview(dateLabel);
    nameLabel = lineLabel(3, {15, 25, 250, 20}, ui::Color::black());
    content->addSubview(nameLabel);
    routeLabel = lineLabel(4, {100, 5, 90, 20}, orange);
    content->addSubview(routeLabel);
    claimImage = std::make_shared<ui::ImageView>(ui::Rect{kClaimX, 10, 27, 13});
    claimImage->setTag(5);
    content->addSubview(claimImage);
    lineImage = std::make_shared<ui::ImageView>(ui::Rect{0, 49, 320, 1});
    lineImage->setImageNamed("list_line1.png");
    content->addSubview(lineImage);
    arrowImage = std::make_shared<ui::ImageView>(ui::Rect{300, 20, 14, 15});
    arrowImage->setImageNamed("arrow.png");
    content->addSubview(arrowImage);
}

void ShiWuZhaoLingCell::setCellInfo(const foundation::Value& item, int) {
    using foundation::format;
    dateLabel->setText(LostGoodsItem::field(item, "LostTime"));
    nameLabel->setText(format("物品：%@", LostGoodsItem::field(item, "GoodsName")));
    routeLabel->setText(format("线路：%@", LostGoodsItem::field(item, "RouteName")));
    // The line stands after the date: a date with its time reaches past x 100.
    const ui::Font font = ui::Font::system(14);
    const double dateEnd = 15 + ui::TextMetrics::measure(dateLabel->text(), font, {150, 20}).width;
    const double x = std::max(100.0, dateEnd + 8);
    const double needed = ui::TextMetrics::measure(routeLabel->text(), font, {0, 20}).width;
    // The route label is at least 90 wide and grows to fit its text. It is capped 5 points before
    // the claim icon, unless that cap falls under 90. A date ending at 155 puts x at 163, so the
    // width is capped at 270 - 5 - 163 = 102.
    const double width = std::min(std::max(needed, 90.0), std::max(90.0, kClaimX - 5 - x));
    routeLabel->setFrame({x, 5, width, 20});
    claimImage->setImageNamed(LostGoodsItem::isClaimed(item) ? "lingqu.png" : "weiqu.png");
}
