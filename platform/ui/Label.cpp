/*
 * Keeps a label's text and its look, and measures it. Each setter stores its value and calls
 * changed(); sizeThatFits() measures through TextMetrics with effectiveFont(), which shrinks the
 * font only for a one-line label set to fit its width.
 */
#include "ui/Label.h"

#include "ui/TextMetrics.h"

namespace ui {

// A label takes no touches unless this is turned back on.
Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
    text_ = std::move(text);
    changed();
}
void Label::setFont(Font f) {
    font_ = std::move(f);
    changed();
}
void Label::setTextColor(Color c) {
    textColor_ = c;
    changed();
}
void Label::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    changed();
}
void Label::setNumberOfLines(int n) {
    lines_ = n;
    changed();
}
void Label::setLineBreakMode(LineBreak m) {
    lineBreak_ = m;
    changed();
}
void Label::setAdjustsFontSizeToFitWidth(bool on) {
    shrink_ = on;
    changed();
}
void Label::setMinimumFontSize(double size) {
    minimumFontSize_ = size;
    changed();
}
void Label::setShadow(Color color, Size offset) {
    shadowColor_ = color;
    shadowOffset_ = offset;
    changed();
}

Font Label::effectiveFont() const {
    // Shrinking applies only to a single line with some text; otherwise the set font is used as
    // is.
    if (!shrink_ || lines_ != 1 || text_.empty()) return font_;
    Font f = font_;
    // With no minimum set the font may shrink to half: a 17-point font down to 8.5. The fit is
    // against the frame's width, not the width offered to sizeThatFits().
    const double minimum = minimumFontSize_ > 0 ? minimumFontSize_ : font_.size * 0.5;
    f.size = TextMetrics::fittingSize(text_, font_, frame().width(), minimum);
    return f;
}

Size Label::sizeThatFits(Size available) const {
    const Font f = effectiveFont();
    double maxHeight = available.height;
    // With 0 lines only the available height caps the size; otherwise a 20-point line height and 3
    // lines cap it at 60.
    if (lines_ > 0) maxHeight = std::min(maxHeight, TextMetrics::lineHeight(f) * lines_);
    // Several lines wrap by words (the last one truncates) unless the label breaks by characters.
    LineBreak mode = LineBreak::Clip;
    // A single line always measures clipped, whatever lineBreak_ says; on several lines any mode
    // but CharWrap wraps by words.
    if (lines_ != 1) mode = lineBreak_ == LineBreak::CharWrap ? LineBreak::CharWrap : LineBreak::WordWrap;
    return TextMetrics::measure(text_, f, {available.width, maxHeight}, mode);
}

}  // namespace ui
