/*
 * Drives the menu through four states. openFromRect builds a transparent background over the rect
 * that closes the menu when tapped, and a clipping view holding a panel of row buttons, then
 * slides the panel down from above the clip. close runs the preparation callback and slides and
 * fades the panel up; finishClose then removes the views and runs the completion. Each open and
 * close bumps generation_ and captures a weak token of alive_, so an animation end or tap that
 * arrives after the menu is gone, or after a newer transition, does nothing.
 */
#include "ui/DropDownMenu.h"

#include <algorithm>
#include <cmath>

#include "ui/BlurView.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"

namespace ui {

namespace {

constexpr double kSeparator = 0.5;
// How far the live blur spreads what lies beneath, in points.
constexpr double kBlurRadius = 12;

}  // namespace

DropDownMenu::DropDownMenu(std::vector<DropDownMenuItem> items) : items_(std::move(items)) {}

DropDownMenu::~DropDownMenu() {
    // Pending slide ends see alive_ expire and do nothing; the views must not outlive us.
    removeViews();
}

// finiteOr's result is clamped, so e.g. 500 gives 200 and 5 gives 20.
void DropDownMenu::setItemHeight(double height) { itemHeight_ = std::clamp(finiteOr(height, 48), 20.0, 200.0); }

void DropDownMenu::setAnimationDuration(double seconds) { duration_ = std::clamp(finiteOr(seconds, 0.3), 0.0, 10.0); }

std::shared_ptr<Button> DropDownMenu::row(std::size_t index) const {
    return index < rows_.size() ? rows_[index] : nullptr;
}

void DropDownMenu::openFromRect(Rect rect, const std::shared_ptr<View>& inView) {
    if (!inView) return;
    if (state_ == State::Opening || state_ == State::Open) return;
    if (state_ == State::Closing) {
        // With waiting on, a close in progress is not interrupted. Otherwise the old views go, and
        // the pending close end sees a new generation and neither finishes nor runs the
        // completion.
        if (wait_) return;
        // Reversing a close: the list never finished closing, so no completion.
        removeViews();
    }
    state_ = State::Opening;
    const unsigned generation = ++generation_;
    buildViews(rect, inView);

    // Start above the clip, transparent, then slide down into place.
    const Rect rest = panel_->frame();
    // One panel height above the clip's top, so the clip hides it until it slides down.
    panel_->setFrame({rest.x(), -rest.height(), rest.width(), rest.height()});
    panel_->setAlpha(0);
    std::weak_ptr<int> token = alive_;
    Animation::animate(
        duration_,
        [&] {
            panel_->setFrame(rest);
            panel_->setAlpha(1);
        },
        [this, token, generation](bool) {
            // Skipped when the menu is gone, a later open or close took over, or the state moved
            // on.
            if (token.expired() || generation != generation_ || state_ != State::Opening) return;
            state_ = State::Open;
        });
}

void DropDownMenu::close() {
    if (state_ == State::Closed || state_ == State::Closing) return;
    // Without waiting, closing during the opening slide reverses it from here.
    if (state_ == State::Opening && wait_) return;
    state_ = State::Closing;
    const unsigned generation = ++generation_;
    std::weak_ptr<int> token = alive_;
    if (closePreparation_) {
        // Called through a copy, so it stays valid even if it replaces the callback or drops the
        // menu.
        auto prepare = closePreparation_;
        prepare();
        // The owner may have dropped the menu or opened it again meanwhile.
        if (token.expired() || generation != generation_) return;
    }
    // With no panel to slide, the close finishes at once and still runs the completion.
    if (!panel_) {
        finishClose();
        return;
    }
    // The slide up keeps the panel's present x, width and height.
    const Rect rest = panel_->frame();
    Animation::animate(
        duration_,
        [&] {
            panel_->setFrame({rest.x(), -rest.height(), rest.width(), rest.height()});
            panel_->setAlpha(0);
            if (background_) background_->setAlpha(0);
        },
        [this, token, generation](bool) {
            if (token.expired() || generation != generation_ || state_ != State::Closing) return;
            finishClose();
        });
}

void DropDownMenu::finishClose() {
    removeViews();
    state_ = State::Closed;
    if (closeCompletion_) {
        auto complete = closeCompletion_;
        // Run through a copy for the same reason as the preparation.
        complete();  // last: it may drop the menu
    }
}

void DropDownMenu::removeViews() {
    // The row actions capture this; clearing them keeps a row held elsewhere from calling into the
    // menu.
    for (auto& r : rows_) r->removeAllActions();
    rows_.clear();
    if (background_) background_->removeFromSuperview();
    if (clip_) clip_->removeFromSuperview();
    background_.reset();
    clip_.reset();
    panel_.reset();
}

void DropDownMenu::buildViews(Rect rect, const std::shared_ptr<View>& inView) {
    removeViews();
    std::weak_ptr<int> token = alive_;

    background_ = std::make_shared<View>(rect);
    background_->setBackgroundColor(Color::clear());
    // The background covers the whole rect, so any tap outside the rows lands here.
    background_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, token](TapGestureRecognizer&) {
        if (!token.expired()) close();
    }));

    const bool dark = blurStyle_ == BlurStyle::Dark;
    // The clip covers only the rows: e.g. three rows of 48 make it 144 high.
    const double height = itemHeight_ * double(items_.size());
    clip_ = std::make_shared<View>(Rect{rect.x(), rect.y(), rect.width(), height});
    clip_->setClipsToBounds(true);
    const Rect panelFrame{0, 0, rect.width(), height};
    // Live blur: the page beneath shows softened under a lighter tint.
    panel_ = liveBlur_ ? std::make_shared<BlurView>(panelFrame, kBlurRadius) : std::make_shared<View>(panelFrame);
    // With live blur on, the tint drops from 0.95 to 0.7 alpha so the blurred page shows through.
    panel_->setBackgroundColor(dark ? Color::white(0.05, liveBlur_ ? 0.7 : 0.95)
                                    : Color::white(0.97, liveBlur_ ? 0.7 : 0.95));
    clip_->addSubview(panel_);

    const Color titleColor = dark ? Color::white() : Color::white(0.2);
    const Color subtitleColor = dark ? Color::white(0.7) : Color::gray();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        auto row = std::make_shared<Button>(Rect{0, itemHeight_ * double(i), rect.width(), itemHeight_});
        row->setTitle(item.title);
        row->setTitleColor(titleColor);
        row->setFont(Font::boldSystem(17));
        row->setImage(item.imageName);
        if (!item.highlightedImageName.empty()) row->setImage(item.highlightedImageName, StateHighlighted);
        row->setContentHorizontalAlignment(TextAlignment::Left);
        row->setContentEdgeInsets({0, 15, 0, 15});
        // Each pair of insets has opposite signs, so the image moves by the offset without
        // changing its space.
        row->setImageEdgeInsets({imageOffset_.height, imageOffset_.width, -imageOffset_.height, -imageOffset_.width});
        row->setTitleEdgeInsets({0, 10, 0, 0});
        if (!item.subtitle.empty()) {
            // Under the title, where a two-line row puts it.
            auto sub = std::make_shared<Label>(Rect{55, itemHeight_ * 0.58, rect.width() - 70, itemHeight_ * 0.38});
            sub->setText(item.subtitle);
            sub->setFont(Font::system(12));
            sub->setTextColor(subtitleColor);
            row->addSubview(sub);
        }
        row->addAction(ControlEvent::TouchUpInside, [this, token, i](Control&) {
            if (!token.expired()) rowTapped(i);
        });
        panel_->addSubview(row);
        rows_.push_back(row);
        // A separator goes between rows only, none after the last.
        if (i + 1 < items_.size()) {
            auto line = std::make_shared<View>(Rect{0, itemHeight_ * double(i + 1) - kSeparator, rect.width(), kSeparator});
            line->setBackgroundColor(dark ? Color::white(1, 0.15) : Color::black().withAlpha(0.12));
            line->setUserInteractionEnabled(false);
            panel_->addSubview(line);
        }
    }
    // Background first, so the clip lies above it and gets taps on the rows.
    inView->addSubview(background_);
    inView->addSubview(clip_);
}

void DropDownMenu::rowTapped(std::size_t index) {
    if (index >= items_.size()) return;
    // While the list still slides down and the owner wants slides finished,
    // a row does not count as chosen yet.
    if (state_ == State::Closing || (state_ == State::Opening && wait_)) return;
    // A copy, because the action may call setItems and destroy the original.
    const DropDownMenuItem item = items_[index];  // the action may replace the items
    std::weak_ptr<int> token = alive_;
    if (item.action) item.action(item);
    // The action may have dropped the menu; then nothing more is touched.
    if (token.expired()) return;
    close();
}

}  // namespace ui
