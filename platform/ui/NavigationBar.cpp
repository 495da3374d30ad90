/*
 * Turns a page's NavigationItem into the bar's views. viewFor() makes a button for a bar item, or
 * uses the item's custom view; showItem() drops the views shown before and places the left, right
 * and title views. One appearance tint is shared by every bar and is read whenever a title button
 * is made.
 */
#include "ui/NavigationBar.h"

#include "ui/Button.h"
#include "ui/TextMetrics.h"

namespace ui {

namespace {
// Read when a title button is made; changing it does not recolour buttons already made.
Color gAppearanceTint = Color::rgb255(0, 122, 255);
}

NavigationBar::NavigationBar(Rect frame) : View(frame) {}

void NavigationBar::setAppearanceTintColor(Color c) { gAppearanceTint = c; }
Color NavigationBar::appearanceTintColor() { return gAppearanceTint; }

void NavigationBar::setBackgroundImageNamed(const std::string& name) {
    backgroundName_ = name;
    background_ = name.empty() ? nullptr : Image::named(name);
    changed();
}

std::shared_ptr<View> NavigationBar::viewFor(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return nullptr;
    if (auto custom = item->customView()) return custom;
    auto button = std::make_shared<Button>();
    if (!item->imageName().empty()) {
        // An image button is at least 30 wide plus 10 points and takes the bar's full height; with
        // no image it counts as 30 by 30, giving 40.
        button->setImage(item->imageName());
        auto img = button->currentImage();
        const Size s = img ? img->size() : Size{30, 30};
        button->setFrame({0, 0, std::max(s.width, 30.0) + 10, kHeight});
    } else {
        button->setTitle(item->title());
        button->setTitleColor(tintSet_ ? tint_ : gAppearanceTint);
        // Titles are measured in the 17-point system font up to 200 points wide, plus 8 points on
        // each side.
        const Size s = TextMetrics::measure(item->title(), Font::system(17), {200, kHeight}, LineBreak::Clip);
        button->setFrame({0, 0, s.width + 16, kHeight});
    }
    auto action = item->action();
    // The item's action is copied into the handler; an empty action does nothing on a tap.
    button->addAction(ControlEvent::TouchUpInside, [action](Control&) {
        if (action) action();
    });
    item->setBarView(button);
    return button;
}

void NavigationBar::showItem(NavigationItem& item, std::function<void()> back, const std::string& backTitle) {
    // Removing the old views first keeps views from piling up when a page's item is shown again.
    for (auto* v : {&left_, &right_, &title_}) {
        if (*v) (*v)->removeFromSuperview();
        v->reset();
    }
    const double w = frame().width();
    left_ = viewFor(item.leftBarButtonItem);
    // A back item shows only when the page sets no left item, a back action is given and the page
    // does not hide it; an empty back title gets the default.
    if (!left_ && back && !item.hidesBackButton) {
        left_ = viewFor(BarButtonItem::withTitle(backTitle.empty() ? "返回" : backTitle, BarButtonItem::Style::Plain,
                                                 std::move(back)));
    }
    right_ = viewFor(item.rightBarButtonItem);
    if (left_) {
        const Rect f = left_->frame();
        left_->setFrame({5, (kHeight - f.height()) / 2, f.width(), f.height()});
        // Inserted at index 0, beneath the views pages add to the bar; the title, inserted last,
        // ends up beneath the left and right views.
        insertSubview(left_, 0);
    }
    if (right_) {
        const Rect f = right_->frame();
        right_->setFrame({w - 5 - f.width(), (kHeight - f.height()) / 2, f.width(), f.height()});
        insertSubview(right_, 0);
    }
    if (item.titleView) {
        title_ = item.titleView;
        const Rect f = title_->frame();
        // The page places its title view across; the bar centres it in its height.
        title_->setFrame({f.x(), (kHeight - f.height()) / 2, f.width(), f.height()});
    } else if (!item.title.empty()) {
        // The title leaves 60 points at each side for the items: in a 320-wide bar it is 200 wide
        // at x 60.
        auto label = std::make_shared<Label>(Rect{60, 0, w - 120, kHeight});
        label->setText(item.title);
        label->setFont(titleFont_);
        label->setTextColor(titleColor_);
        label->setTextAlignment(TextAlignment::Center);
        title_ = label;
    }
    if (title_) insertSubview(title_, 0);
}

std::string NavigationBar::titleText() const {
    // A title view that is not itself a label gives the text of the first label among its direct
    // subviews, or "" when it has none.
    if (auto l = std::dynamic_pointer_cast<Label>(title_)) return l->text();
    if (title_) {
        for (const auto& v : title_->subviews()) {
            if (auto l = std::dynamic_pointer_cast<Label>(v)) return l->text();
        }
    }
    return {};
}

}  // namespace ui
