/*
 * Lays out one plan row's labels, icons and divider once, in the constructor; setTitle only
 * rewrites the five label texts, so a reused cell keeps its layout and just shows the new plan.
 */
#include "trip/BusroutesPageCell.h"

#include "foundation/Format.h"
#include "trip/PlanReply.h"

namespace {

// A 60-wide centred fact label at y 30; each one sits at its icon's x + 10, right after the
// 10-wide icon.
std::shared_ptr<ui::Label> factLabel(int tag, double x) {
    auto label = std::make_shared<ui::Label>(ui::Rect{x, 30, 60, 20});
    label->setTag(tag);
    label->setFont(ui::Font::system(12));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

// Each icon is a plain image view at a fixed frame, named by its image file.
std::shared_ptr<ui::ImageView> image(const char* name, ui::Rect frame) {
    auto view = std::make_shared<ui::ImageView>(frame);
    view->setImageNamed(name);
    return view;
}

}  // namespace

BusroutesPageCell::BusroutesPageCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    // 320 x 50, the same kHeight the page reports for every row.
    setFrame({0, 0, 320, kHeight});
    auto content = contentView();

    legsLabel = std::make_shared<ui::Label>(ui::Rect{70, 0, 250, 30});
    legsLabel->setTag(1);
    legsLabel->setFont(ui::Font::boldSystem(14));
    // An orange of full red, 199/255 green and no blue.
    legsLabel->setTextColor(ui::Color::rgb(1.0, 199.0 / 255, 0));
    // 0 lets the legs wrap over as many lines as fit in the 30-point height.
    legsLabel->setNumberOfLines(0);
    legsLabel->setBackgroundColor(ui::Color::clear());
    content->addSubview(legsLabel);

    numberLabel = std::make_shared<ui::Label>(ui::Rect{15, 0, 50, 48});
    numberLabel->setTag(2);
    numberLabel->setFont(ui::Font::system(19));
    numberLabel->setTextAlignment(ui::TextAlignment::Center);
    numberLabel->setBackgroundColor(ui::Color::clear());
    // Placeholder text until setTitle sets the real number.
    numberLabel->setText("方案1");
    content->addSubview(numberLabel);

    // The icon and label pairs sit at x 70/80, 140/150 and 210/220.
    content->addSubview(image("bus.png", {70, 30, 10, 13}));
    stationsLabel = factLabel(3, 80);
    content->addSubview(stationsLabel);
    content->addSubview(image("buxing.png", {140, 30, 10, 13}));
    walkLabel = factLabel(4, 150);
    content->addSubview(walkLabel);
    content->addSubview(image("end.png", {210, 30, 10, 13}));
    lengthLabel = factLabel(5, 220);
    content->addSubview(lengthLabel);
    // A 1-point divider on the cell's last row, y 49 of 50.
    content->addSubview(image("list_line1.png", {0, 49, 320, 1}));
}

void BusroutesPageCell::setTitle(int row, const foundation::Value& item, const foundation::Value& walks,
                                 const foundation::Value&) {
    legsLabel->setText(plans::legsText(item, true));
    // row is zero-based, so row 0 shows "方案1".
    numberLabel->setText(foundation::format("方案%d", row + 1));
    stationsLabel->setText(foundation::format("%d站", plans::stationCount(item)));
    // The metres come from the plan's walk list, not from the item record.
    walkLabel->setText(foundation::format("%d米", plans::walkMetres(walks)));
    lengthLabel->setText(foundation::format("%@公里", plans::distanceText(item)));
}
