#include "ui/TextView.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>

#include "foundation/TextUtil.h"
#include "ui/Application.h"
#include "ui/TextMetrics.h"
#include "ui/Window.h"

namespace ui {

namespace {

std::weak_ptr<TextView> gFirstResponderBox;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return (c & 0x80) == 0 && std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Characters that may stand in a web address: printable ASCII but quotes and angle brackets.
bool inAddress(char c) {
    return c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>' && c != '\\' && c != '^' && c != '`' &&
           c != '{' && c != '|' && c != '}';
}

bool startsWithNoCase(const std::string& text, std::size_t at, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size() || std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    }
    return true;
}

// The web address starting at text[at] ("http://" or "https://" and at least
// one character more), without the punctuation that ends a sentence after
// it; 0 when none starts there.
std::size_t addressLength(const std::string& text, std::size_t at) {
    std::size_t scheme = 0;
    if (startsWithNoCase(text, at, "http://")) scheme = 7;
    else if (startsWithNoCase(text, at, "https://")) scheme = 8;
    else return 0;
    if (at > 0 && isAsciiAlnum(text[at - 1])) return 0;
    std::size_t end = at + scheme;
    while (end < text.size() && inAddress(text[end])) ++end;
    while (end > at + scheme && std::string_view(".,;:!?)]'").find(text[end - 1]) != std::string_view::npos) --end;
    return end > at + scheme ? end - at : 0;
}

// The telephone number starting at text[at]: an optional "+", then groups of
// at least three digits joined by single hyphens or spaces, 7 to 15 digits
// in all, not glued to letters or digits around it (so that dates such as
// 2025-06-01 and times stay plain text); 0 when none starts there.
std::size_t numberLength(const std::string& text, std::size_t at) {
    if (at > 0 && (isAsciiAlnum(text[at - 1]) || text[at - 1] == '+' || text[at - 1] == '-')) return 0;
    std::size_t i = at;
    if (i < text.size() && text[i] == '+') ++i;
    std::size_t digits = 0, end = 0;
    while (true) {
        std::size_t group = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++group;
        if (group < 3) return 0;
        digits += group;
        end = i;
        if (i + 1 < text.size() && (text[i] == '-' || text[i] == ' ') && isDigit(text[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    if (end < text.size() && (isAsciiAlnum(text[end]) || text[end] == '-')) return 0;
    if (digits < 7 || digits > 15) return 0;
    return end - at;
}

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
    Window::keyboardOwnerChanged();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto self = shared_from_this();
    gFirstResponderBox.reset();
    changed();
    if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
    Window::keyboardOwnerChanged();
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
    // A last line that is still empty (after a line break) is measured as a line too.
    const double height = TextMetrics::measure(text_, font_, {width, 0}, LineBreak::WordWrap).height;
    return {kTextInset.left, kTextInset.top, width, std::max(height, TextMetrics::lineHeight(font_))};
}

std::pair<double, double> TextView::caretLineSpan() const {
    const double width = std::max(0.0, frame().width() - kTextInset.left - kTextInset.right);
    const double line = TextMetrics::lineHeight(font_);
    const std::string before = text_.substr(0, foundation::utf8OffsetOfUtf16(text_, selected_.location));
    const double height = TextMetrics::measure(before, font_, {width, 0}, LineBreak::WordWrap).height;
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

bool TextView::tapEnded(Point locationInSelf) {
    // A read-only view keeps the tap too: it is text to read, not the page behind.
    if (editable_) {
        becomeFirstResponder();
    } else if (auto url = linkAt(locationInSelf)) {
        Application::shared().openURL(*url);
    }
    return true;
}

void TextView::setDataDetectorTypes(unsigned types) {
    detectors_ = types & DataDetectorAll;
    changed();
}

std::vector<TextLink> TextView::links() const {
    if (editable_ || detectors_ == DataDetectorNone) return {};
    return detectLinks(text_, detectors_);
}

std::vector<TextLink> TextView::detectLinks(const std::string& text, unsigned types) {
    std::vector<TextLink> out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (types & DataDetectorLink) {
            if (const std::size_t n = addressLength(text, at)) {
                out.push_back({at, at + n, text.substr(at, n)});
                at += n;
                continue;
            }
        }
        if ((types & DataDetectorPhoneNumber) && (isDigit(text[at]) || text[at] == '+')) {
            if (const std::size_t n = numberLength(text, at)) {
                // As written, its hyphens and spaces kept: that is how the rider knows the number.
                out.push_back({at, at + n, "tel://" + text.substr(at, n)});
                at += n;
                continue;
            }
        }
        // On to the next character that may start something.
        ++at;
        while (at < text.size() && isAsciiAlnum(text[at]) && isAsciiAlnum(text[at - 1])) ++at;
    }
    return out;
}

std::optional<std::string> TextView::linkAt(Point p) const {
    const auto found = links();
    if (found.empty()) return std::nullopt;
    const Rect area = textRect();
    if (!area.contains(p)) return std::nullopt;
    int index = -1, trailing = 0;
    {
        auto guard = TextMetrics::lock();
        auto* layout = static_cast<PangoLayout*>(
            TextMetrics::createLayout(nullptr, text_, font_, area.width(), LineBreak::WordWrap, alignment_));
        if (!layout) return std::nullopt;
        const bool inside = pango_layout_xy_to_index(layout, int((p.x - area.x()) * PANGO_SCALE),
                                                     int((p.y - area.y()) * PANGO_SCALE), &index, &trailing);
        g_object_unref(layout);
        if (!inside) return std::nullopt;
    }
    for (const auto& link : found) {
        if (std::size_t(index) >= link.begin && std::size_t(index) < link.end) return link.url;
    }
    return std::nullopt;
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
