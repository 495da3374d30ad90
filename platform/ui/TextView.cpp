#include "ui/TextView.h"

#include <algorithm>

#include "foundation/TextUtil.h"
#include "ui/TextMetrics.h"

namespace ui {

namespace {

std::weak_ptr<TextView> gFirstResponderBox;

bool endsWithLineBreak(const std::string& s) { return !s.empty() && (s.back() == '\n' || s.back() == '\r'); }

}  // namespace

TextView::TextView(Rect frame) : ScrollView(frame) {
    setBackgroundColor(Color::white());
    updateContentSize();
}

TextView::~TextView() = default;

void TextView::setText(std::string text) {
    text_ = std::move(text);
    selected_ = {foundation::utf16Length(text_), 0};
    updateContentSize();
    changed();
}

void TextView::setFont(Font f) {
    font_ = std::move(f);
    updateContentSize();
    changed();
}

void TextView::setTextColor(Color c) {
    textColor_ = c;
    changed();
}

void TextView::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    changed();
}

void TextView::setEditable(bool on) {
    editable_ = on;
    if (!on) resignFirstResponder();
    changed();
}

void TextView::setSelectedRange(TextRange range) {
    const std::size_t total = foundation::utf16Length(text_);
    // Snap to character boundaries: half an emoji cannot be selected.
    const auto snap = [this](std::size_t units) {
        return foundation::utf16Length(std::string_view(text_).substr(0, foundation::utf8OffsetOfUtf16(text_, units)));
    };
    const std::size_t from = snap(std::min(range.location, total));
    const std::size_t to = snap(std::min(total, range.location + std::min(range.length, total)));
    selected_ = {from, std::max(from, to) - from};
    changed();
}

bool TextView::isFirstResponder() const { return gFirstResponderBox.lock().get() == this; }

std::shared_ptr<TextView> TextView::firstResponder() { return gFirstResponderBox.lock(); }

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!editable_) return false;
    auto self = std::static_pointer_cast<TextView>(shared_from_this());
    auto d = delegate_.lock();
    if (d && !d->textViewShouldBeginEditing(*this)) return false;
    // One keyboard: whoever had it gives it up.
    if (auto field = TextField::firstResponder()) field->resignFirstResponder();
    if (auto other = gFirstResponderBox.lock()) other->resignFirstResponder();
    gFirstResponderBox = self;
    changed();
    if (d) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto self = shared_from_this();
    gFirstResponderBox.reset();
    changed();
    if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
    return true;
}

bool TextView::replace(TextRange range, const std::string& replacement) {
    if (!editable_) return false;
    auto self = shared_from_this();
    const std::size_t total = foundation::utf16Length(text_);
    if (range.location > total) return false;
    range.length = std::min(range.length, total - range.location);
    if (auto d = delegate_.lock()) {
        if (!d->shouldChangeText(*this, range, replacement)) return false;
    }
    const std::size_t from = foundation::utf8OffsetOfUtf16(text_, range.location);
    const std::size_t to = foundation::utf8OffsetOfUtf16(text_, range.location + range.length);
    text_.replace(from, to - from, replacement);
    selected_ = {range.location + foundation::utf16Length(replacement), 0};
    updateContentSize();
    scrollCaretIntoView();
    changed();
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    return true;
}

void TextView::typeText(const std::string& text) {
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    replace(selected_, text);
}

void TextView::deleteBackward() {
    if (!isFirstResponder()) return;
    if (selected_.length > 0) {
        replace(selected_, "");
        return;
    }
    if (selected_.location == 0) return;
    // The character before the caret, however many units it takes.
    const std::size_t caretByte = foundation::utf8OffsetOfUtf16(text_, selected_.location);
    std::size_t start = caretByte;
    do {
        --start;
    } while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xC0) == 0x80);
    const std::size_t units = foundation::utf16Length(std::string_view(text_).substr(start, caretByte - start));
    replace({selected_.location - units, units}, "");
}

void TextView::pressReturn() {
    if (!isFirstResponder()) return;
    replace(selected_, "\n");
}

Rect TextView::textRect() const {
    const double width = std::max(0.0, frame().width() - kTextInset.left - kTextInset.right);
    double height = TextMetrics::measure(text_, font_, {width, 0}, LineBreak::WordWrap).height;
    // A last line that is still empty (after a line break) takes its room too.
    if (endsWithLineBreak(text_)) height += TextMetrics::lineHeight(font_);
    return {kTextInset.left, kTextInset.top, width, std::max(height, TextMetrics::lineHeight(font_))};
}

std::pair<double, double> TextView::caretLineSpan() const {
    const double width = std::max(0.0, frame().width() - kTextInset.left - kTextInset.right);
    const double line = TextMetrics::lineHeight(font_);
    const std::string before = text_.substr(0, foundation::utf8OffsetOfUtf16(text_, selected_.location));
    double height = TextMetrics::measure(before, font_, {width, 0}, LineBreak::WordWrap).height;
    if (endsWithLineBreak(before)) height += line;
    const double bottom = kTextInset.top + std::max(height, line);
    return {bottom - line, bottom};
}

void TextView::updateContentSize() {
    const Rect r = textRect();
    setContentSize({frame().width(), r.maxY() + kTextInset.bottom});
    // A shorter text pulls the content back into range.
    const Point hi = maximumOffset();
    if (contentOffset().y > hi.y) setContentOffset({contentOffset().x, hi.y});
}

void TextView::scrollCaretIntoView() {
    const auto [top, bottom] = caretLineSpan();
    const double visibleTop = contentOffset().y, visibleBottom = visibleTop + frame().height();
    double y = visibleTop;
    if (bottom + kTextInset.bottom > visibleBottom) y = bottom + kTextInset.bottom - frame().height();
    if (top - kTextInset.top < y) y = top - kTextInset.top;
    y = std::clamp(y, minimumOffset().y, maximumOffset().y);
    if (y != visibleTop) setContentOffset({contentOffset().x, y});
}

bool TextView::tapEnded(Point) {
    // A read-only view keeps the tap too: it is text to read, not the page behind.
    if (editable_) becomeFirstResponder();
    return true;
}

void TextView::didMoveToWindow() {
    // Leaving the window (its page left the screen) gives up the keyboard.
    const bool inWindow = window() != nullptr;
    if (wasInWindow_ && !inWindow) resignFirstResponder();
    wasInWindow_ = inWindow;
}

void TextView::frameSizeChanged(Size oldSize) {
    ScrollView::frameSizeChanged(oldSize);
    updateContentSize();
}

}  // namespace ui
