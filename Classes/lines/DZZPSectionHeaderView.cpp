/*
 * Builds a station-board section header and turns taps on it into open or close messages. The
 * factory sets the starting look from opened and puts a tap recognizer over the whole header.
 * toggleAction flips the disclosure button's selected state and reports the new state, with the
 * section number, to the delegate.
 */
#include "lines/DZZPSectionHeaderView.h"

#include "ui/GestureRecognizer.h"

std::shared_ptr<DZZPSectionHeaderView> DZZPSectionHeaderView::initWithFrame(
    ui::Rect frame, const std::string& title, int section, bool opened,
    std::weak_ptr<DZZPSectionHeaderViewDelegate> delegate, const std::string& routeName) {
    auto h = std::make_shared<DZZPSectionHeaderView>(frame);
    h->opened_ = opened;
    h->section_ = section;
    h->delegate_ = std::move(delegate);
    h->setBackgroundColor(ui::Color::rgb255(214, 222, 233));

    h->disclosure_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 320, 35});
    h->disclosure_->setImage("guanbi.png", ui::StateNormal);
    h->disclosure_->setImage("dakai.png", ui::StateSelected);
    // The disclosure button takes no touches, so a tap on it reaches the header's tap recognizer.
    h->disclosure_->setUserInteractionEnabled(false);
    h->disclosure_->setSelected(opened);
    h->addSubview(h->disclosure_);

    h->routeLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 0, 62, 35});
    h->routeLabel_->setText(routeName);
    h->routeLabel_->setFont(ui::Font::boldSystem(16));
    h->routeLabel_->setTextColor(ui::Color::black());
    h->routeLabel_->setTextAlignment(ui::TextAlignment::Center);
    h->routeLabel_->setBackgroundColor(ui::Color::clear());
    h->addSubview(h->routeLabel_);

    h->titleLabel_ = std::make_shared<ui::Label>(ui::Rect{90, 0, 220, 35});
    h->titleLabel_->setText(title);
    h->titleLabel_->setFont(ui::Font::system(14));
    h->titleLabel_->setTextColor(ui::Color::black());
    h->titleLabel_->setBackgroundColor(ui::Color::clear());
    h->addSubview(h->titleLabel_);

    // The recognizer captures the header weakly, so the header does not keep itself alive through
    // its own recognizer.
    std::weak_ptr<DZZPSectionHeaderView> weak = h;
    h->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::TapGestureRecognizer&) {
        if (auto self = weak.lock()) self->toggleAction();
    }));
    return h;
}

void DZZPSectionHeaderView::toggleAction() {
    disclosure_->setSelected(!disclosure_->isSelected());
    // Keeps this header alive for the rest of the call, even if the delegate drops every other
    // reference to it.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) {
        // The selected state after the flip decides which message is sent; opened_ is not updated
        // here, so it still gives the look the header was made with.
        if (disclosure_->isSelected()) {
            d->sectionHeaderViewSectionOpened(*this, section_);
        } else {
            d->sectionHeaderViewSectionClosed(*this, section_);
        }
    }
}
