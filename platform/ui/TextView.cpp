#include "ui/TextView.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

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
        while (i < text.size() && isDigit(text[i])) {
            ++i, ++group;
            // Too long for a number: no need to read the rest of a long run of digits.
            if (digits + group > 15) return 0;
        }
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
    if (digits < 7) return 0;
    return end - at;
}

constexpr std::size_t kNoNext = std::string::npos;
// Pango's time grows faster than the number of paragraphs it lays out at once, too.
constexpr std::size_t kParagraphsPerBlock = 32;

// The paragraph that starts at `at`: where it ends, and where the next one
// starts (kNoNext after the last). Paragraphs end where Pango ends them: at
// "\n", "\r", "\r\n" and U+2029.
std::pair<std::size_t, std::size_t> paragraphFrom(const std::string& t, std::size_t at) {
    for (std::size_t i = at; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\n') return {i, i + 1};
        if (c == '\r') return {i, i + 1 < t.size() && t[i + 1] == '\n' ? i + 2 : i + 1};
        if (c == '\xE2' && i + 2 < t.size() && t[i + 1] == '\x80' && t[i + 2] == '\xA9') return {i, i + 3};
    }
    return {t.size(), kNoNext};
}

struct LayoutRelease {
    void operator()(PangoLayout* l) const {
        if (l) g_object_unref(l);
    }
};
using Layout = std::unique_ptr<PangoLayout, LayoutRelease>;

// A layout in plain points, as TextMetrics measures; hold TextMetrics::lock().
Layout layoutOf(const std::string& text, const Font& font, double width, TextAlignment alignment) {
    return Layout(static_cast<PangoLayout*>(
        TextMetrics::createLayout(nullptr, text, font, width, LineBreak::WordWrap, alignment)));
}

double fromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

double layoutHeight(PangoLayout* layout) {
    int height = 0;
    if (layout) pango_layout_get_size(layout, nullptr, &height);
    return fromPango(height);
}

}  // namespace

TextView::TextView(Rect frame) : ScrollView(frame) {
    setBackgroundColor(Color::white());
    measureFont();
    updateContentSize();
}

TextView::~TextView() = default;

void TextView::setText(std::string text) {
    text_ = std::move(text);
    selected_ = {foundation::utf16Length(text_), 0};
    refreshLinks();
    relayOut();
    changed();
}

void TextView::setFont(Font f) {
    font_ = std::move(f);
    measureFont();
    relayOut();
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
    if (!on) resignFirstResponder();
    if (on != editable_) {
        editable_ = on;
        refreshLinks();
        relayOut();
    }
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

double TextView::textWidth() const { return std::max(0.0, frame().width() - kTextInset.left - kTextInset.right); }

Rect TextView::textRect() const {
    const double width = textWidth();
    // A last line that is still empty (after a line break) is measured as a line too.
    const double height = editable_ || tops_.empty()
                              ? TextMetrics::measure(text_, font_, {width, 0}, LineBreak::WordWrap).height
                              : text_.empty() ? 0.0 : std::ceil(tops_.back());
    return {kTextInset.left, kTextInset.top, width, std::max(height, lineHeight_)};
}

std::pair<double, double> TextView::caretLineSpan() const {
    const double line = lineHeight_;
    const std::size_t at = foundation::utf8OffsetOfUtf16(text_, selected_.location);
    if (editable_ || blocks_.empty()) {
        const std::string before = text_.substr(0, at);
        const double height = TextMetrics::measure(before, font_, {textWidth(), 0}, LineBreak::WordWrap).height;
        const double bottom = kTextInset.top + std::max(height, line);
        return {bottom - line, bottom};
    }
    const auto part = partHolding(at);
    if (!part) return {kTextInset.top, kTextInset.top + line};
    auto guard = TextMetrics::lock();
    Layout layout = layoutOf(text_.substr(part->begin, part->layoutEnd - part->begin), font_, textWidth(), alignment_);
    if (!layout) return {kTextInset.top + part->top, kTextInset.top + part->top + line};
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout.get(), int(std::min(at, part->end) - part->begin), &strong, nullptr);
    const double top = kTextInset.top + part->top + fromPango(strong.y);
    return {top, top + (strong.height > 0 ? fromPango(strong.height) : line)};
}

void TextView::updateContentSize() {
    const Rect r = textRect();
    setContentSize({frame().width(), r.maxY() + kTextInset.bottom});
    if (!editable_) {
        keepOffsetWithinEnd();
        return;
    }
    // A shorter text pulls the content back into range.
    const Point hi = maximumOffset();
    if (contentOffset().y > hi.y) setContentOffset({contentOffset().x, hi.y});
}

void TextView::measureFont() {
    lineHeight_ = TextMetrics::lineHeight(font_);
    // The estimate of a text not laid out yet: a wide (CJK) character and an
    // average narrow one, on lines as wide as the view's.
    const auto advance = [this](const std::string& sample, double count) {
        return TextMetrics::advance(sample, font_) / count;
    };
    wideAdvance_ = advance("柯岚公交车站", 6);
    const std::string narrow = "Bus No. 10 leaves at 06:30, the last one at 21:30.";
    narrowAdvance_ = advance(narrow, double(narrow.size()));
}

double TextView::estimatedHeight(std::size_t begin, std::size_t end) const {
    const double width = textWidth();
    double lines = 0, line = 0;
    const auto endParagraph = [&] {
        lines += width > 0 ? std::max(1.0, std::ceil(line / width)) : 1;
        line = 0;
    };
    for (std::size_t i = begin; i < end;) {
        const auto c = static_cast<unsigned char>(text_[i]);
        if (c == '\n' || c == '\r') {
            endParagraph();
            i += c == '\r' && i + 1 < end && text_[i + 1] == '\n' ? 2 : 1;
        } else if (c < 0xC0) {  // ASCII, or a byte that is no character's start
            line += narrowAdvance_;
            ++i;
        } else if (c < 0xE0) {  // Latin, Greek, Cyrillic and their like
            line += narrowAdvance_;
            i += 2;
        } else if (c == 0xE2 && i + 2 < end && text_[i + 1] == '\x80' && text_[i + 2] == '\xA9') {
            endParagraph();
            i += 3;
        } else {
            line += wideAdvance_;
            i += c < 0xF0 ? 3 : 4;
        }
    }
    endParagraph();
    return lines * lineHeight_;
}

void TextView::relayOut() {
    blocks_.clear();
    tops_.clear();
    if (!editable_) {
        // Whole paragraphs grouped up to a part's size; a longer paragraph on its own.
        Block group;
        bool open = false;
        std::size_t paragraphs = 0;
        const auto close = [&] {
            if (open) blocks_.push_back(std::move(group));
            open = false;
        };
        for (std::size_t at = 0;;) {
            const auto [end, next] = paragraphFrom(text_, at);
            if (end - at > kTextPartBytes) {
                close();
                Block paragraph;
                paragraph.begin = at;
                paragraph.end = end;
                paragraph.longParagraph = true;
                blocks_.push_back(std::move(paragraph));
            } else {
                if (open && (end - group.begin > kTextPartBytes || paragraphs == kParagraphsPerBlock)) close();
                if (!open) {
                    group = Block{};
                    group.begin = at;
                    open = true;
                    paragraphs = 0;
                }
                group.end = end;
                ++paragraphs;
            }
            if (next == kNoNext) break;
            at = next;
        }
        close();
        for (auto& b : blocks_) b.height = b.estimate = estimatedHeight(b.begin, b.end);
        // The beginning at once: a text of an ordinary size is laid out whole,
        // and its height is exact from the start.
        std::size_t spent = 0;
        for (std::size_t i = 0; i < blocks_.size() && spent < kTextLaidOutAtOnce; ++i) {
            Block& b = blocks_[i];
            if (!b.longParagraph) {
                layOutBlock(i, 0);
                spent += b.end - b.begin;
                continue;
            }
            while (!b.laidOut && spent < kTextLaidOutAtOnce) {
                const std::size_t from = b.runs.empty() ? b.begin : b.runs.back().end;
                layOutNextRun(b);
                spent += b.runs.back().end - from;
            }
        }
        updateTops(0);
    }
    updateContentSize();
    layOutInSight();
}

TextView::Run TextView::layOutRun(std::size_t from, std::size_t end) const {
    std::size_t cut = std::min(end, from + kTextPartBytes);
    while (cut > from && cut < end && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    if (cut == from) cut = std::min(end, from + kTextPartBytes);
    const std::string run = text_.substr(from, cut - from);
    auto guard = TextMetrics::lock();
    Layout layout = layoutOf(run, font_, textWidth(), alignment_);
    const double height = layoutHeight(layout.get());
    // Pango's byte positions are the text's own only where it took it unchanged.
    const bool exact = g_utf8_validate(run.data(), gssize(run.size()), nullptr);
    if (!layout || cut == end || !exact || pango_layout_get_line_count(layout.get()) < 2) return {from, cut, height, cut};
    // The last line may end only because the run does: the next run starts
    // with it, so that the paragraph breaks as it would laid out whole.
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    while (!pango_layout_iter_at_last_line(iter)) pango_layout_iter_next_line(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const int start = pango_layout_iter_get_line_readonly(iter)->start_index;
    pango_layout_iter_free(iter);
    if (start <= 0) return {from, cut, height, cut};
    return {from, from + std::size_t(start), fromPango(logical.y), cut};
}

void TextView::layOutNextRun(Block& b) {
    const std::size_t from = b.runs.empty() ? b.begin : b.runs.back().end;
    const Run run = layOutRun(from, b.end);
    b.runs.push_back(run);
    b.runsHeight += run.height;
    b.laidOut = run.end >= b.end;
    // The rest keeps its share of the estimate, by its bytes.
    const double rest = b.laidOut ? 0 : b.estimate * double(b.end - run.end) / double(b.end - b.begin);
    b.height = b.runsHeight + rest;
}

bool TextView::layOutBlock(std::size_t i, double depth) {
    Block& b = blocks_[i];
    if (b.laidOut) return false;
    if (!b.longParagraph) {
        auto guard = TextMetrics::lock();
        Layout layout = layoutOf(text_.substr(b.begin, b.end - b.begin), font_, textWidth(), alignment_);
        b.height = layoutHeight(layout.get());
        b.laidOut = true;
        return true;
    }
    bool any = false;
    while (!b.laidOut && b.runsHeight < depth) {
        layOutNextRun(b);
        any = true;
    }
    return any;
}

void TextView::updateTops(std::size_t from) {
    tops_.resize(blocks_.size() + 1);
    if (from == 0) tops_[0] = 0;
    for (std::size_t i = from; i < blocks_.size(); ++i) tops_[i + 1] = tops_[i] + blocks_[i].height;
}

std::size_t TextView::blockAt(double y) const {
    if (blocks_.empty()) return 0;
    // The last block that starts at or above y.
    const auto after = std::upper_bound(tops_.begin(), tops_.begin() + std::ptrdiff_t(blocks_.size()), y);
    return after == tops_.begin() ? 0 : std::size_t(after - tops_.begin()) - 1;
}

void TextView::layOutInSight() {
    if (editable_ || arranging_ || blocks_.empty()) return;
    arranging_ = true;
    const double margin = frame().height() / 2;
    // Each round lays out at least one part; they end when all around the view is laid out.
    while (true) {
        const double top = contentOffset().y - kTextInset.top;
        const double to = top + frame().height() + margin;
        const std::size_t anchor = blockAt(top);
        const double anchorTop = tops_[anchor];
        const std::size_t first = blockAt(top - margin);
        bool any = false;
        double y = tops_[first];
        for (std::size_t i = first; i < blocks_.size() && y < to; ++i) {
            any = layOutBlock(i, to - y) || any;
            y += blocks_[i].height;
        }
        if (!any) break;
        updateTops(first);
        // What the rider sees stays where it is when the parts above it were
        // taller or shorter than estimated.
        if (const double shift = tops_[anchor] - anchorTop; shift != 0) shiftContentOffset(shift);
        updateContentSize();
    }
    arranging_ = false;
}

void TextView::didScroll() {
    layOutInSight();
    ScrollView::didScroll();
}

std::optional<TextPart> TextView::partHolding(std::size_t at) const {
    if (blocks_.empty()) return std::nullopt;
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), at,
                                        [](std::size_t byte, const Block& b) { return byte < b.begin; });
    const std::size_t i = after == blocks_.begin() ? 0 : std::size_t(after - blocks_.begin()) - 1;
    const Block& b = blocks_[i];
    if (!b.longParagraph) return TextPart{b.begin, b.end, tops_[i], b.end};
    double y = tops_[i];
    std::size_t from = b.begin;
    for (const Run& run : b.runs) {
        if (at < run.end || run.end >= b.end) return TextPart{run.begin, run.end, y, run.layoutEnd};
        y += run.height;
        from = run.end;
    }
    // Beyond the runs laid out so far: on from the last of them.
    while (true) {
        const Run run = layOutRun(from, b.end);
        if (at < run.end || run.end >= b.end) return TextPart{run.begin, run.end, y, run.layoutEnd};
        y += run.height;
        from = run.end;
    }
}

std::vector<TextPart> TextView::partsBetween(double top, double bottom) const {
    if (editable_ || blocks_.empty()) return {TextPart{0, text_.size(), 0, text_.size()}};
    std::vector<TextPart> out;
    for (std::size_t i = blockAt(top); i < blocks_.size() && tops_[i] < bottom; ++i) {
        const Block& b = blocks_[i];
        if (!b.longParagraph) {
            out.push_back({b.begin, b.end, tops_[i], b.end});
            continue;
        }
        double y = tops_[i];
        for (const Run& run : b.runs) {
            if (y >= bottom) break;
            if (y + run.height > top) out.push_back({run.begin, run.end, y, run.layoutEnd});
            y += run.height;
        }
    }
    return out;
}

std::string TextView::textInSight() const {
    const double top = contentOffset().y - kTextInset.top, bottom = top + frame().height();
    std::string out;
    bool first = true;
    auto guard = TextMetrics::lock();
    for (const TextPart& part : partsBetween(top, bottom)) {
        Layout layout = layoutOf(text_.substr(part.begin, part.layoutEnd - part.begin), font_, textWidth(), alignment_);
        if (!layout) continue;
        const char* laidOut = pango_layout_get_text(layout.get());
        PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
        do {
            // The lines after the part's own belong to the next part.
            if (std::size_t(pango_layout_iter_get_line_readonly(iter)->start_index) >= part.end - part.begin &&
                part.end < part.layoutEnd) {
                break;
            }
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const double lineTop = part.top + fromPango(logical.y), lineBottom = lineTop + fromPango(logical.height);
            if (lineBottom > top && lineTop < bottom) {
                const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
                if (!first) out += '\n';
                first = false;
                out.append(laidOut + line->start_index, std::size_t(line->length));
            }
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    return out;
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
    refreshLinks();
    changed();
}

void TextView::refreshLinks() {
    if (editable_ || detectors_ == DataDetectorNone) {
        links_.clear();
        return;
    }
    links_ = detectLinks(text_, detectors_);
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
    if (links_.empty()) return std::nullopt;
    const Rect area = textRect();
    if (!area.contains(p)) return std::nullopt;
    // The part laid out where the point is: the last one that starts above it.
    const double y = p.y - area.y();
    const auto parts = partsBetween(y, y + 1);
    const auto part = std::find_if(parts.rbegin(), parts.rend(), [y](const TextPart& t) { return t.top <= y; });
    if (part == parts.rend()) return std::nullopt;
    int index = -1, trailing = 0;
    {
        auto guard = TextMetrics::lock();
        Layout layout = layoutOf(text_.substr(part->begin, part->layoutEnd - part->begin), font_, area.width(), alignment_);
        if (!layout) return std::nullopt;
        const bool inside = pango_layout_xy_to_index(layout.get(), int((p.x - area.x()) * PANGO_SCALE),
                                                     int((y - part->top) * PANGO_SCALE), &index, &trailing);
        if (!inside) return std::nullopt;
    }
    const std::size_t at = part->begin + std::size_t(index);
    const auto link = std::partition_point(links_.begin(), links_.end(), [at](const TextLink& l) { return l.end <= at; });
    if (link != links_.end() && link->begin <= at) return link->url;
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
    // Lines break anew at another width; another height only shows more or less.
    if (oldSize.width != frame().width()) {
        relayOut();
        return;
    }
    updateContentSize();
    layOutInSight();
}

}  // namespace ui
