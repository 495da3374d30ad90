#include "lines/QQSectionHeaderView.h"

#include "foundation/Format.h"
#include "lines/LineRecords.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"

std::shared_ptr<QQSectionHeaderView> QQSectionHeaderView::initWithFrame(
    ui::Rect frame, const std::string& title, int section, bool opened,
    std::weak_ptr<QQSectionHeaderViewDelegate> delegate, const foundation::Value::Array& array) {
    auto h = std::make_shared<QQSectionHeaderView>(frame);
    h->section_ = section;
    h->delegate_ = std::move(delegate);
    h->setBackgroundColor(ui::Color::white(245.0 / 255));

    h->disclosure_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 320, 35});
    h->disclosure_->setImage("org_shouqi.png", ui::StateNormal);
    h->disclosure_->setImage("lv_zhankai2.png", ui::StateSelected);
    h->disclosure_->setContentHorizontalAlignment(ui::TextAlignment::Left);
    h->disclosure_->setUserInteractionEnabled(false);
    h->disclosure_->setSelected(opened);
    h->addSubview(h->disclosure_);

    h->titleLabel_ = std::make_shared<ui::Label>(ui::Rect{35, 0, frame.width() - 35, frame.height()});
    h->titleLabel_->setText(title);
    h->titleLabel_->setFont(ui::Font::system(14));
    h->titleLabel_->setTextColor(ui::Color::black());
    h->addSubview(h->titleLabel_);

    auto number = std::make_shared<ui::Label>(ui::Rect{0, 0, 46, 33});
    number->setTag(1);
    number->setText(foundation::format("%d", section + 1));
    number->setFont(ui::Font::system(13));
    number->setTextAlignment(ui::TextAlignment::Center);
    number->setTextColor(ui::Color::white());
    h->addSubview(number);

    for (const auto& mark : lines::countMarks(array, section)) {
        auto icon = std::make_shared<ui::ImageView>(ui::Rect{mark.x, 5, 30, 16});
        icon->setImageNamed(mark.image);
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        h->addSubview(icon);
        auto label = std::make_shared<ui::Label>(ui::Rect{mark.x, 20, 30, 15});
        label->setText(mark.label);
        label->setFont(ui::Font::system(8));
        label->setTextColor(ui::Color::black());
        h->addSubview(label);
    }

    std::weak_ptr<QQSectionHeaderView> weak = h;
    h->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::TapGestureRecognizer&) {
        if (auto self = weak.lock()) self->toggleOpen();
    }));
    return h;
}

void QQSectionHeaderView::toggleOpen() {
    disclosure_->setSelected(!disclosure_->isSelected());
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) {
        if (disclosure_->isSelected()) {
            d->sectionHeaderViewSectionOpened(*this, section_);
        } else {
            d->sectionHeaderViewSectionClosed(*this, section_);
        }
    }
}
