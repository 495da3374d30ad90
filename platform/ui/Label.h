/*
 * Declares a view that draws text: font, colour, alignment, line count, line-break mode, shrink to
 * fit width with a minimum size, shadow and a highlighted flag. Every setter but setHighlighted()
 * calls changed().
 */
#pragma once

#include <string>

#include "ui/Font.h"
#include "ui/View.h"

namespace ui {

class Label : public View {
public:
    explicit Label(Rect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font f);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    // 0: as many lines as it takes.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    LineBreak lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreak m);
    bool adjustsFontSizeToFitWidth() const { return shrink_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);
    Color shadowColor() const { return shadowColor_; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadow(Color color, Size offset);
    bool isHighlighted() const { return highlighted_; }
    // Only stores the flag; unlike the other setters it does not call changed().
    void setHighlighted(bool on) { highlighted_ = on; }

    // The font the label draws with: its own, or smaller when it shrinks to fit.
    Font effectiveFont() const;
    Size sizeThatFits(Size available) const override;

private:
    std::string text_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    // One line by default, so a new label neither wraps nor grows in height.
    int lines_ = 1;
    LineBreak lineBreak_ = LineBreak::TruncateTail;
    bool shrink_ = false;
    // 0: effectiveFont() then lets the font shrink to half its size.
    double minimumFontSize_ = 0;
    // The shadow is clear, and so unseen, until setShadow() gives it a colour.
    Color shadowColor_ = Color::clear();
    Size shadowOffset_{0, -1};
    bool highlighted_ = false;
};

}  // namespace ui
