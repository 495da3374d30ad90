#pragma once

// The short message over the app window: a dark rounded box with the text,
// centred on a reference view. It fades in over 0.3 s, starts a 0.5-s fade
// out after 1 s and is removed 2.5 s after it appeared. Toasts do not queue:
// each shows its own box at its place, over any box still visible.

#include <memory>
#include <string>

#include "ui/Label.h"
#include "ui/View.h"

class Toast : public ui::View {
public:
    static std::shared_ptr<Toast> show(const std::string& text, const ui::View& reference);

    const std::string& text() const { return text_; }

    explicit Toast(ui::Rect frame) : ui::View(frame) {}

private:
    std::string text_;
};
