/*
 * Shows a load-more footer: a centred label and a gray spinner in a 320 x 52 view that stretches
 * with its parent's width. The three show calls only change the label's text or visibility and
 * start or stop the spinner. Each call checks its pointer first, because the setters accept any
 * replacement, including null.
 */
#include "shell/DemoTableFooterView.h"

DemoTableFooterView::DemoTableFooterView() : ui::View({0, 0, 320, 52}) {
    setBackgroundColor(ui::Color::clear());
    setAutoresizingMask(ui::FlexibleWidth);

    activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
    activityIndicator_->setFrame({95, 15, 20, 20});
    addSubview(activityIndicator_);

    // The header's look.
    infoLabel_ = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 50});
    infoLabel_->setAutoresizingMask(ui::FlexibleWidth);
    infoLabel_->setFont(ui::Font::boldSystem(13));
    infoLabel_->setTextColor(ui::Color::rgb(87 / 255.0, 108 / 255.0, 137 / 255.0));
    infoLabel_->setShadow(ui::Color::white(0.9), {0, 1});
    infoLabel_->setBackgroundColor(ui::Color::clear());
    infoLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(infoLabel_);
}

void DemoTableFooterView::showNearEnd() {
    if (infoLabel_) infoLabel_->setText("上拉加载更多...");
}

void DemoTableFooterView::showLoading() {
    if (infoLabel_) infoLabel_->setText("正在加载...");
    if (activityIndicator_) activityIndicator_->startAnimating();
}

// Only this call changes the label's visibility, so after showLoaded(false) the label stays hidden
// through later showNearEnd and showLoading calls until something unhides it.
void DemoTableFooterView::showLoaded(bool morePages) {
    if (activityIndicator_) activityIndicator_->stopAnimating();
    if (infoLabel_) infoLabel_->setHidden(!morePages);
}
