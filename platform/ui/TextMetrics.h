#pragma once

// The size a text takes in a font, wrapped within a box, measured with the
// app's pinned CJK font through Pango, so that every machine measures alike
// and the display draws with exactly what was measured.

#include <mutex>
#include <string>

#include "ui/Font.h"
#include "ui/Geometry.h"

namespace ui {

class TextMetrics {
public:
    // The size of text laid out in font within maxSize.width (wrapping by words
    // or by characters, as lineBreak says; the truncating modes keep one line
    // per paragraph), cut to maxSize.height; widths and heights are rounded up
    // to whole points. An empty text measures 0 x 0.
    // Only whole lines count against maxSize.height, but never fewer than one.
    // A width or height of zero (or less) sets no limit; a font size that is
    // not a positive number measures 0 x 0; invalid UTF-8 is drawn and
    // measured with U+FFFD in place of each bad byte.
    static Size measure(const std::string& text, const Font& font, Size maxSize,
                        LineBreak lineBreak = LineBreak::WordWrap);
    // The height of one line of the font.
    static double lineHeight(const Font& font);
    // The width of text on one line that never wraps, in points, not rounded
    // (what a layout engine adds up word by word).
    static double advance(const std::string& text, const Font& font);
    // The largest font size, from font.size down to minimumSize, at which text
    // fits on one line of width (labels that shrink to fit), in steps of half
    // a point; minimumSize when no step fits. It never exceeds font.size.
    static double fittingSize(const std::string& text, const Font& font, double width, double minimumSize);

    // The family name of the pinned font and its file, for the display. When
    // the file is missing (logged once) the text falls back to fontconfig's
    // default sans font: the family is then "sans-serif" and the file empty.
    static std::string fontFamily();
    static std::string fontFile();

    // A PangoLayout (returned as void* to keep Pango out of this header) of
    // text in font on the cairo_t cairoContext, built by the same code that
    // measures, so what is drawn is what was measured: width (<= 0: none)
    // wraps as lineBreak says, the truncating modes ellipsize each paragraph
    // to one line, Clip keeps each paragraph on one unbounded line. A null
    // cairoContext gives a layout in plain points (the measuring settings).
    // The caller owns the layout and releases it with g_object_unref.
    // Pango is not thread-safe: hold lock() from before this call until the
    // layout is released.
    // Text that no box of width x height (<= 0: unbounded) could show is left
    // out before it is laid out or measured, here as in measure and
    // fittingSize, with a margin wide enough that whatever the box shows,
    // wrapping and ellipsis included, is as the whole text would give it:
    // a label or callout of a megabyte costs what one of a screenful does.
    static void* createLayout(void* cairoContext, const std::string& text, const Font& font, double width,
                              LineBreak lineBreak, TextAlignment alignment, double height = 0);
    // The lock that guards every use of Pango; the same thread may take it
    // again (measuring while holding it is fine).
    static std::unique_lock<std::recursive_mutex> lock();
};

}  // namespace ui
