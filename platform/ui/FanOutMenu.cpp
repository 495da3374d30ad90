#include "ui/FanOutMenu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/GestureRecognizer.h"
#include "ui/Image.h"

namespace ui {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Sizes for buttons whose background image is missing.
constexpr double kItemSide = 40;
constexpr double kStartSide = 50;

Size buttonSize(const std::string& background, double fallback) {
    if (!background.empty()) {
        if (auto img = Image::named(background); img && img->size().width > 0 && img->size().height > 0) {
            return img->size();
        }
    }
    return {fallback, fallback};
}

std::shared_ptr<Button> makeButton(const FanOutMenuItemImages& images, double fallbackSide) {
    const Size s = buttonSize(images.background, fallbackSide);
    auto b = std::make_shared<Button>(Rect{0, 0, s.width, s.height});
    b->setBackgroundImage(images.background);
    if (!images.highlightedBackground.empty()) b->setBackgroundImage(images.highlightedBackground, StateHighlighted);
    b->setImage(images.content);
    if (!images.highlightedContent.empty()) b->setImage(images.highlightedContent, StateHighlighted);
    return b;
}

Rect centredAt(Point c, Size s) { return {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height}; }

}  // namespace

FanOutMenu::FanOutMenu(Rect frame, const FanOutMenuItemImages& startButton,
                       const std::vector<FanOutMenuItemImages>& items)
    : View(frame), startPoint_{frame.width() / 2, frame.height() / 2}, wholeAngle_(kTwoPi) {
    setBackgroundColor(Color::clear());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The buttons are ours alone; the actions reach the menu through this and
    // are removed in the destructor, so they never call a menu that is gone.
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto b = makeButton(items[i], kItemSide);
        const int index = int(i);
        b->addAction(ControlEvent::TouchUpInside, [this, index](Control&) { itemTapped(index); });
        items_.push_back(b);
        contentNames_.push_back(items[i].content);
    }
    start_ = makeButton(startButton, kStartSide);
    // The start button shows the same background when pressed.
    if (startButton.highlightedBackground.empty()) start_->setBackgroundImage(startButton.background, StateHighlighted);
    start_->addAction(ControlEvent::TouchUpInside, [this](Control&) { startTapped(); });
    layoutItems(false);
}

FanOutMenu::~FanOutMenu() {
    for (auto& b : items_) b->removeAllActions();
    if (start_) start_->removeAllActions();
}

void FanOutMenu::didMoveToWindow() {
    // A view added to its parent during the parent's construction would not
    // know its parent (the parent has no owner yet), so the buttons and the
    // recogniser join the menu the first time the menu itself is placed.
    if (attached_) return;
    attached_ = true;
    for (auto& b : items_) addSubview(b);
    addSubview(start_);  // above the items, which fold under it
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](TapGestureRecognizer&) { setExpanded(false); }));
}

std::shared_ptr<View> FanOutMenu::hitTest(Point p) {
    auto hit = View::hitTest(p);
    // Folded, the menu itself is see-through: only its buttons take touches.
    if (hit.get() == this && !expanded_) return nullptr;
    return hit;
}

// ---- Settings

void FanOutMenu::setStartPoint(Point p) {
    startPoint_ = {finiteOr(p.x, startPoint_.x), finiteOr(p.y, startPoint_.y)};
    layoutItems(false);
}

void FanOutMenu::setMenuWholeAngle(double radians) {
    wholeAngle_ = std::clamp(finiteOr(radians, kTwoPi), -kTwoPi, kTwoPi);
    layoutItems(false);
}

void FanOutMenu::setRotateAngle(double radians) {
    rotateAngle_ = finiteOr(radians, 0);
    layoutItems(false);
}

void FanOutMenu::setNearRadius(double r) { nearRadius_ = std::max(0.0, finiteOr(r, nearRadius_)); }

void FanOutMenu::setEndRadius(double r) {
    endRadius_ = std::max(0.0, finiteOr(r, endRadius_));
    layoutItems(false);
}

void FanOutMenu::setFarRadius(double r) { farRadius_ = std::max(0.0, finiteOr(r, farRadius_)); }

void FanOutMenu::setAnimationDuration(double seconds) { duration_ = std::clamp(finiteOr(seconds, 0.3), 0.0, 10.0); }

// ---- Items

std::shared_ptr<Button> FanOutMenu::item(int index) const {
    return index >= 0 && index < itemCount() ? items_[std::size_t(index)] : nullptr;
}

std::string FanOutMenu::itemContentImageName(int index) const {
    return index >= 0 && index < itemCount() ? contentNames_[std::size_t(index)] : std::string();
}

void FanOutMenu::setItemContentImage(int index, const std::string& name) {
    if (index < 0 || index >= itemCount()) return;
    contentNames_[std::size_t(index)] = name;
    items_[std::size_t(index)]->setImage(name);
}

Point FanOutMenu::itemEndPoint(int index) const {
    const int n = itemCount();
    if (index < 0 || index >= n) return startPoint_;
    double angle = rotateAngle_;
    if (n > 1) {
        const bool fullCircle = std::abs(wholeAngle_) >= kTwoPi - 1e-9;
        angle += index * wholeAngle_ / (fullCircle ? n : n - 1);
    }
    return {startPoint_.x + endRadius_ * std::sin(angle), startPoint_.y - endRadius_ * std::cos(angle)};
}

// ---- Folding

void FanOutMenu::layoutItems(bool animated) {
    start_->setFrame(centredAt(startPoint_, start_->frame().size));
    const unsigned generation = ++generation_;
    auto place = [this] {
        for (int i = 0; i < itemCount(); ++i) {
            auto& b = items_[std::size_t(i)];
            const Point c = expanded_ ? itemEndPoint(i) : startPoint_;
            b->setFrame(centredAt(c, b->frame().size));
            b->setAlpha(expanded_ ? 1 : 0);
        }
        // The plus turns into a cross while the menu is open.
        start_->setTransform(expanded_ ? Transform::rotation(std::numbers::pi / 4) : Transform::identity());
    };
    if (expanded_) {
        for (auto& b : items_) b->setHidden(false);
    }
    if (!animated) {
        place();
        if (!expanded_) {
            for (auto& b : items_) b->setHidden(true);
        }
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    Animation::animate(duration_, place, [weak, generation](bool) {
        auto self = std::static_pointer_cast<FanOutMenu>(weak.lock());
        if (!self || generation != self->generation_ || self->expanded_) return;
        for (auto& b : self->items_) b->setHidden(true);
    });
}

void FanOutMenu::setExpanded(bool expanded) {
    if (expanded == expanded_) return;
    auto self = weak_from_this().lock();  // the delegate may drop the menu
    if (auto d = delegate_.lock()) {
        if (expanded) {
            d->menuWillAnimateOpen(*this);
        } else {
            d->menuWillAnimateClose(*this);
        }
    }
    if (expanded == expanded_) return;  // the delegate already did it
    expanded_ = expanded;
    // Without an owner (not made by make_shared) there is no one to finish the
    // animation later, so place the items at once.
    layoutItems(self != nullptr);
}

void FanOutMenu::startTapped() { setExpanded(!expanded_); }

void FanOutMenu::itemTapped(int index) {
    if (!expanded_ || index < 0 || index >= itemCount()) return;
    auto self = weak_from_this().lock();
    // Folded first, quietly: the choice itself is the news for the delegate.
    expanded_ = false;
    layoutItems(self != nullptr);
    if (auto d = delegate_.lock()) d->menuDidSelectItem(*this, index);
}

}  // namespace ui
