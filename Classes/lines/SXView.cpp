#include "lines/SXView.h"

#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Label.h"

void SXView::show(const std::shared_ptr<SXView>& sheet, ui::View& window) {
    if (!sheet) return;
    if (auto earlier = std::dynamic_pointer_cast<SXView>(window.viewWithTag(kTag)); earlier && earlier != sheet) {
        earlier->stop();
        earlier->removeFromSuperview();
    }
    sheet->build();
    window.addSubview(sheet);
}

void SXView::stop() {
    if (audioPlayer && audioPlayer->isPlaying()) audioPlayer->stop();
}

void SXView::cancel() {
    stop();
    auto keep = std::static_pointer_cast<SXView>(shared_from_this());
    removeFromSuperview();
    if (auto d = std::move(delegate)) d->arriveAlertChanged();
}

void SXView::build() {
    removeAllSubviews();
    setBackgroundColor(ui::Color::black().withAlpha(0.4));
    const double w = frame().width();
    auto box = std::make_shared<ui::View>(ui::Rect{20, frame().height() / 2 - 80, w - 40, 160});
    box->setBackgroundColor(ui::Color::white());
    box->mutableLayer().cornerRadius = 6;
    auto title = std::make_shared<ui::Label>(ui::Rect{10, 12, w - 60, 24});
    title->setText("到站提醒");
    title->setFont(ui::Font::boldSystem(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    box->addSubview(title);
    auto text = std::make_shared<ui::Label>(ui::Rect{10, 44, w - 60, 50});
    text->setText(foundation::format("%@  站点编号 %@", RouteName, StationID));
    text->setFont(ui::Font::system(14));
    text->setNumberOfLines(0);
    text->setTextAlignment(ui::TextAlignment::Center);
    box->addSubview(text);
    auto close = std::make_shared<ui::Button>(ui::Rect{(w - 40) / 2 - 50, 110, 100, 36});
    close->setTitle("取消");
    close->setTitleColor(ui::Color::rgb255(82, 85, 104));
    close->setBackgroundColor(ui::Color::white(0.9));
    std::weak_ptr<SXView> weak = std::static_pointer_cast<SXView>(shared_from_this());
    close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->cancel();
    });
    box->addSubview(close);
    addSubview(box);
}
