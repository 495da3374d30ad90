/*
 * Holds a single-line field's text and style, and tracks which one field holds the keyboard
 * through a weak global. Each setter and edit calls changed(). Focus goes through
 * becomeFirstResponder: the delegate may refuse it, then any other field or text view resigns, and
 * afterwards the delegate, EditingDidBegin actions and the window are told. Typing and deleting go
 * through change, which works in code points, may be vetoed by the delegate, and ends with
 * EditingChanged and textDidChangeNotification.
 */
#include "ui/TextField.h"

#include "foundation/NotificationCenter.h"
#include "ui/Image.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace ui {

namespace {

// Weak, so a destroyed field stops counting as first responder with no call to clear it.
std::weak_ptr<TextField> gFirstResponder;

// Character (code point) positions to byte positions of UTF-8 text.
std::size_t byteOffset(const std::string& s, std::size_t chars) {
    // Skips one lead byte and then its continuation bytes per character; "aéb" with chars 2 gives
    // 3. A count past the end stops at s.size().
    std::size_t i = 0, n = 0;
    while (i < s.size() && n < chars) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return i;
}

std::size_t characterCount(const std::string& s) {
    std::size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx).
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

TextField::TextField(Rect frame) : Control(frame) {}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    changed();
}

void TextField::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    changed();
}

void TextField::setFont(Font f) {
    font_ = std::move(f);
    changed();
}

void TextField::setTextColor(Color c) {
    textColor_ = c;
    changed();
}

void TextField::setBackgroundImageNamed(const std::string& name) {
    background_ = name;
    if (!name.empty()) Image::named(name);
    changed();
}

bool TextField::isFirstResponder() const { return gFirstResponder.lock().get() == this; }

std::shared_ptr<TextField> TextField::firstResponder() { return gFirstResponder.lock(); }

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // shared_from_this requires the field to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    auto d = delegate_.lock();
    if (d && !d->textFieldShouldBeginEditing(*this)) return false;
    // The old field resigns first, so its end-editing callbacks run before this field's
    // begin-editing ones.
    if (auto other = gFirstResponder.lock()) other->resignFirstResponder();
    // One keyboard: a text view that had it gives it up.
    if (auto box = TextView::firstResponder()) box->resignFirstResponder();
    gFirstResponder = self;
    changed();
    if (d) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
    Window::keyboardOwnerChanged();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    gFirstResponder.reset();
    changed();
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::EditingDidEnd);
    Window::keyboardOwnerChanged();
    return true;
}

bool TextField::change(std::size_t location, std::size_t length, const std::string& replacement) {
    // Keeps the field alive through delegate and action callbacks.
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) {
        if (!d->shouldChangeCharacters(*this, location, length, replacement)) return false;
    }
    // On "aéb", location 1 and length 1 give bytes 1 to 3, replacing é.
    const std::size_t from = byteOffset(text_, location);
    const std::size_t to = byteOffset(text_, location + length);
    text_.replace(from, to - from, replacement);
    changed();
    sendActions(ControlEvent::EditingChanged);
    foundation::NotificationCenter::defaultCenter().post(textDidChangeNotification, {}, this);
    return true;
}

void TextField::typeText(const std::string& text) {
    // Appends at the end, taking focus first; stops if the delegate refuses it.
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    change(characterCount(text_), 0, text);
}

void TextField::deleteBackward() {
    if (!isFirstResponder() || text_.empty()) return;
    change(characterCount(text_) - 1, 1, "");
}

void TextField::pressReturn() {
    if (!isFirstResponder()) return;
    if (auto d = delegate_.lock()) d->textFieldShouldReturn(*this);
}

void TextField::clear() {
    auto d = delegate_.lock();
    // Only textFieldShouldClear is asked, not shouldChangeCharacters.
    if (d && !d->textFieldShouldClear(*this)) return;
    text_.clear();
    changed();
    sendActions(ControlEvent::EditingChanged);
    foundation::NotificationCenter::defaultCenter().post(textDidChangeNotification, {}, this);
}

void TextField::handleTap() {
    if (isEnabled()) becomeFirstResponder();
}

}  // namespace ui
