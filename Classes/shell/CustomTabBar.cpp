/*
 * Builds the bar once, on the first viewWillAppear, filling in the four default pages when no
 * children were set. Each button's tag is its index, and each label's tag is its index plus 10.
 * selectedTab reads the tag as the child index, switches every button's picture, slides the marker
 * under the tapped button and puts that child's view above the bar.
 */
#include "shell/CustomTabBar.h"

#include "foundation/Format.h"
#include "lines/BusPage.h"
#include "shell/MorePage.h"
#include "trip/NearByBuildingPage.h"
#include "trip/RoadWayPage.h"
#include "ui/Label.h"

void CustomTabBar::setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> children) {
    children_ = std::move(children);
}

std::vector<std::shared_ptr<ui::ViewController>> CustomTabBar::visibleChildren() const {
    if (shown_) return {shown_};
    return {};
}

void CustomTabBar::viewWillAppear(bool) {
    // firstLoad_ is 0 only on the first appearance, so later appearances leave the children and
    // the bar as they are.
    if (firstLoad_++ > 0) return;
    if (children_.empty()) {
        auto bus = std::make_shared<BusPage>();
        bus->setXianLuOrZhanDian(0);
        children_ = {bus, std::make_shared<RoadWayPage>(), std::make_shared<NearByBuildingPage>(),
                     std::make_shared<MorePage>()};
    }
    buildBar();
}

void CustomTabBar::buildBar() {
    const ui::Rect b = view()->bounds();
    bar_ = std::make_shared<ui::View>(ui::Rect{0, b.height() - kBarHeight, b.width(), kBarHeight});
    bar_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    view()->addSubview(bar_);
    auto background = std::make_shared<ui::ImageView>(bar_->bounds());
    background->setImageNamed("icon_1.png");
    bar_->addSubview(background);

    // At the bar's foot, so that its line runs under the tab's label.
    marker_ = std::make_shared<ui::ImageView>(ui::Rect{0, kBarHeight - 44, 64, 44});
    marker_->setImageNamed("bottomfocus.png");
    bar_->addSubview(marker_);

    static const char* const kLabels[] = {"公交", "导乘", "周边", "更多"};
    const std::size_t count = std::min(children_.size(), kMaxTabs);
    // The buttons share the width evenly: a 320-point view with four children gives four 80-point
    // buttons. More than five children still yields only five buttons.
    const double width = count ? b.width() / double(count) : 0;
    auto self = sharedAs<CustomTabBar>();
    for (std::size_t i = 0; i < count; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{width * double(i), 0, width, kBarHeight});
        button->setImage(foundation::format("nav_%d.png", int(i) + 1));
        button->setTag(int(i));
        button->setImageEdgeInsets({0, 0, 15, 0});
        button->addTarget(self, &CustomTabBar::selectedTab, ui::ControlEvent::TouchUpInside);
        auto label = std::make_shared<ui::Label>(ui::Rect{0, 32, width, 15});
        // A fifth button gets a label with no text, since there are only four texts.
        if (i < 4) {
            label->setText(kLabels[i]);
            label->setFont(ui::Font::system(10));
            label->setTextColor(ui::Color::black());
            label->setTextAlignment(ui::TextAlignment::Center);
            label->setBackgroundColor(ui::Color::clear());
            label->setTag(int(i) + 10);
        }
        button->addSubview(label);
        bar_->addSubview(button);
        buttons_.push_back(button);
    }
    // Selects tab 1 and then tab 0, so child 1's view is loaded and laid out before child 0 ends
    // up shown with its button highlighted.
    if (buttons_.size() > 1) selectedTab(*buttons_[1]);
    if (!buttons_.empty()) selectedTab(*buttons_[0]);
}

void CustomTabBar::selectedTab(ui::Button& button) {
    currentSelectedIndex_ = button.tag();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const bool on = int(i) == currentSelectedIndex_;
        buttons_[i]->setImage(foundation::format(on ? "nav_%d_h.png" : "nav_%d.png", int(i) + 1));
    }
    if (marker_) {
        auto frame = marker_->frame();
        // Centres the marker on the button: a button at x 80 that is 80 wide puts the 64-wide
        // marker at x 88.
        frame.origin.x = button.frame().x() + (button.frame().width() - frame.width()) / 2;
        marker_->setFrame(frame);
    }
    showChild(std::size_t(currentSelectedIndex_));
}

void CustomTabBar::showChild(std::size_t index) {
    // A tag past the last child is ignored, and reselecting the shown child leaves its view in
    // place.
    if (index >= children_.size()) return;
    auto child = children_[index];
    if (shown_ == child) return;
    if (shown_ && shown_->isViewLoaded()) shown_->view()->removeFromSuperview();
    shown_ = child;
    const ui::Rect b = view()->bounds();
    child->view()->setFrame({0, 0, b.width(), b.height() - kBarHeight});
    // Index 0 puts the child's view beneath the bar, which was added earlier.
    view()->insertSubview(child->view(), 0);
}

void CustomTabBar::showTabBar() {
    if (!bar_) return;
    bar_->setHidden(false);
    const ui::Rect b = view()->bounds();
    auto bar = bar_;
    ui::Animation::animate(0.3, [bar, b] { bar->setFrame({0, b.height() - kBarHeight, b.width(), kBarHeight}); });
}

void CustomTabBar::hideTabBar() {
    if (!bar_) return;
    const ui::Rect b = view()->bounds();
    auto bar = bar_;
    // Hiding only slides the bar just past the view's bottom edge; showTabBar clears the hidden
    // flag before sliding it back.
    ui::Animation::animate(0.3, [bar, b] { bar->setFrame({0, b.height(), b.width(), kBarHeight}); });
}
