/*
 * Builds a vehicle-type row once, a picture and four stacked labels, and initWithDic fills all
 * five from one type, so a reused row keeps nothing of the type it showed before.
 */
#include "info/CheLiangTypeCell.h"

#include "foundation/Format.h"
#include "services/ImageLoader.h"

CheLiangTypeCell::CheLiangTypeCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    setSelectionStyle(ui::CellSelectionStyle::None);
    auto content = contentView();
    img = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 110, 76});
    img->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(img);
    const double x = 130, w = 182;
    std::shared_ptr<ui::Label>* labels[] = {&l1, &l2, &l3, &l4};
    for (int i = 0; i < 4; ++i) {
        // Lines start 19 points apart: y = 10, 29, 48 and 67, so the last ends at 86, level with
        // the picture's bottom and inside the 96-point row.
        auto label = std::make_shared<ui::Label>(ui::Rect{x, 10.0 + 19 * i, w, 19});
        label->setFont(i == 0 ? ui::Font::boldSystem(14) : ui::Font::system(13));
        label->setTextColor(i == 0 ? ui::Color::black() : ui::Color::darkGray());
        content->addSubview(label);
        *labels[i] = label;
    }
}

void CheLiangTypeCell::initWithDic(const CharterBusType& type) {
    services::ImageLoader::shared().load(type.Bustypepic, img, kPlaceholder);
    l1->setText(foundation::format("车辆类型：%@", type.Busvoltype));
    l2->setText(foundation::format("车长：%@", type.Buslength));
    l3->setText(foundation::format("座椅（座）：%@", type.Chairenum));
    l4->setText(foundation::format("设施配备：%@", type.Facility));
}
