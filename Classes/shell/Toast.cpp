/*
 * Shows a toast. It sizes a box to the text, places the toast on the key window, then fades it in.
 * Two delayed main-thread tasks start the fade out and remove the view. The animation and both
 * tasks each hold the toast.
 */
#include "shell/Toast.h"

#include <algorithm>

#include "foundation/Dispatch.h"
#include "ui/TextMetrics.h"
#include "ui/Window.h"

namespace {
constexpr double kFadeIn = 0.3;
constexpr double kShown = 1.0;
constexpr double kFadeOut = 0.5;
constexpr double kRemovedAfter = 2.5;
}  // namespace

std::shared_ptr<Toast> Toast::show(const std::string& text, const ui::View& reference) {
    ui::Window* window = ui::Window::keyWindow();
    // With no key window there is nowhere to show the toast, and nullptr is returned.
    if (!window) return nullptr;
    const ui::Font font = ui::Font::system(12);
    // The text is measured within 200 by 100 points, and the box is 20% larger each way: text of
    // 100 by 15 gives a 120 by 18 box.
    const ui::Size s = ui::TextMetrics::measure(text, font, {200, 100});
    const double w = s.width * 1.2, h = s.height * 1.2;
    // Centred at the reference's centre x and half its height.
    const double cx = reference.center().x;
    const double cy = reference.frame().height() * std::clamp(0.5, 0.0, 1.0);
    auto toast = std::make_shared<Toast>(ui::Rect{cx - w / 2, cy - h / 2, w, h});
    toast->text_ = text;
    toast->setUserInteractionEnabled(false);

    auto box = std::make_shared<ui::View>(ui::Rect{0, 0, w, h});
    box->setBackgroundColor(ui::Color::darkGray().withAlpha(0.8));
    box->mutableLayer().cornerRadius = 4;
    toast->addSubview(box);
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, w, h});
    label->setText(text);
    label->setFont(font);
    label->setTextColor(ui::Color::black());
    label->setShadow(ui::Color::white(), {0, -1});
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreak::WordWrap);
    label->setTextAlignment(ui::TextAlignment::Center);
    toast->addSubview(label);

    toast->setAlpha(0);
    window->addSubview(toast);
    ui::Animation::animate(kFadeIn, [toast] { toast->setAlpha(1); });
    // The delayed tasks keep the toast alive until its removal at 2.5 s, even if the caller drops
    // the returned pointer.
    foundation::dispatchMainAfter(kShown, [toast] { ui::Animation::animate(kFadeOut, [toast] { toast->setAlpha(0); }); });
    foundation::dispatchMainAfter(kRemovedAfter, [toast] { toast->removeFromSuperview(); });
    return toast;
}
