/*
 * A button keeps per-state maps of title, title colour, image and background image, and works out
 * what it shows from the control's state bitmask through lookup: the exact state, then selected,
 * then normal. Setters for the normal state also push the title and its colour onto the title
 * label, whose font is used for measuring. Images are stored together with their name, so the name
 * can still be read when it resolves to no image.
 */
#include "ui/Button.h"

#include "ui/TextMetrics.h"

namespace ui {

// Defaults of white, 15-point, centred text; the setters replace them.
Button::Button(Rect frame) : Control(frame), titleLabel_(std::make_shared<Label>()) {
    titleLabel_->setFont(Font::system(15));
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setTextAlignment(TextAlignment::Center);
}

// E.g. state Highlighted|Selected (5) with no entry for 5 tries 4, then 0; Highlighted (1) alone
// goes straight to 0. nullptr when normal is unset as well.
template <class T>
const T* Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
    auto it = m.find(state);
    if (it != m.end()) return &it->second;
    // Highlighted and selected together fall back to selected, then to normal.
    if (state & StateSelected) {
        it = m.find(StateSelected);
        if (it != m.end()) return &it->second;
    }
    it = m.find(StateNormal);
    return it == m.end() ? nullptr : &it->second;
}

void Button::setTitle(const std::string& title, ControlState s) {
    titles_[s] = title;
    // Only the normal title reaches the label; other states are read through currentTitle.
    if (s == StateNormal) titleLabel_->setText(title);
    changed();
}

void Button::setTitleColor(Color color, ControlState s) {
    titleColors_[s] = color;
    if (s == StateNormal) titleLabel_->setTextColor(color);
    changed();
}

void Button::setImage(const std::string& name, ControlState s) {
    // An empty name stores no image and looks nothing up.
    images_[s] = {name, name.empty() ? nullptr : Image::named(name)};
    changed();
}

void Button::setBackgroundImage(const std::string& name, ControlState s) {
    backgrounds_[s] = {name, name.empty() ? nullptr : Image::named(name)};
    changed();
}

void Button::setImage(std::shared_ptr<Image> image, ControlState s) {
    // A null image is kept with an empty name.
    images_[s] = {image ? image->name() : "", image};
    changed();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState s) {
    backgrounds_[s] = {image ? image->name() : "", image};
    changed();
}

std::string Button::titleForState(ControlState s) const {
    auto it = titles_.find(s);
    // Exact state only, with none of currentTitle's fallback.
    return it == titles_.end() ? std::string() : it->second;
}

std::string Button::currentTitle() const {
    const auto* t = lookup(titles_, state());
    return t ? *t : std::string();
}

Color Button::currentTitleColor() const {
    const auto* c = lookup(titleColors_, state());
    // White when no colour is set, matching the label's default.
    return c ? *c : Color::white();
}

std::shared_ptr<Image> Button::currentImage() const {
    const auto* n = lookup(images_, state());
    return n ? n->image : nullptr;
}

std::shared_ptr<Image> Button::currentBackgroundImage() const {
    const auto* n = lookup(backgrounds_, state());
    return n ? n->image : nullptr;
}

std::string Button::currentImageName() const {
    const auto* n = lookup(images_, state());
    return n ? n->name : std::string();
}

std::string Button::currentBackgroundImageName() const {
    const auto* n = lookup(backgrounds_, state());
    return n ? n->name : std::string();
}

Size Button::sizeThatFits(Size available) const {
    // The title is measured on one clipped line; an image sits beside it (widths add, heights take
    // the larger), and a background only enlarges. E.g. a 60 x 18 title with a 24 x 24 image gives
    // 84 x 24, and with 15-point left and right insets 114 x 24.
    Size s = TextMetrics::measure(currentTitle(), titleLabel_->font(), available, LineBreak::Clip);
    if (auto img = currentImage()) {
        s.width += img->size().width;
        s.height = std::max(s.height, img->size().height);
    }
    if (auto bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    s.width += contentInsets_.left + contentInsets_.right;
    s.height += contentInsets_.top + contentInsets_.bottom;
    return s;
}

}  // namespace ui
