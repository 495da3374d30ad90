#pragma once

// A font as the pages name it: the system font, the bold system font, or a
// named font, at a size in points. All of them are drawn and measured with
// the app's one pinned CJK font (see TextMetrics.h); a named font keeps its
// name for the record.

#include <string>

namespace ui {

struct Font {
    enum class Weight { Regular, Bold };
    std::string name;  // empty for the system fonts
    double size = 17;
    Weight weight = Weight::Regular;

    static Font system(double size) { return {"", size, Weight::Regular}; }
    static Font boldSystem(double size) { return {"", size, Weight::Bold}; }
    static Font named(std::string name, double size) {
        const bool bold = name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos;
        return {std::move(name), size, bold ? Weight::Bold : Weight::Regular};
    }
    bool isBold() const { return weight == Weight::Bold; }
    bool operator==(const Font&) const = default;
};

enum class LineBreak { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left, Center, Right };

}  // namespace ui
