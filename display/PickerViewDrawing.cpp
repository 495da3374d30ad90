#include "display/PickerViewDrawing.h"

#include <algorithm>
#include <cmath>

#include "display/Drawing.h"
#include "ui/PickerView.h"

namespace display {

namespace {

// The app's blue, as its buttons and links use it.
const ui::Color kBlue = ui::Color::rgb255(40, 110, 190);

}  // namespace

bool drawPickerViewContent(cairo_t* cr, const ui::View& view, const ui::Rect& bounds) {
    auto* picker = dynamic_cast<const ui::PickerView*>(&view);
    if (!picker) return false;
    const double rowH = ui::PickerView::kRowHeight;
    const double middle = bounds.height() / 2;
    // The band of the selected row: a pale blue strip between two blue lines.
    draw::fillRect(cr, {0, middle - rowH / 2, bounds.width(), rowH}, kBlue.withAlpha(0.08));
    draw::fillRect(cr, {0, middle - rowH / 2, bounds.width(), 1}, kBlue.withAlpha(0.6));
    draw::fillRect(cr, {0, middle + rowH / 2 - 1, bounds.width(), 1}, kBlue.withAlpha(0.6));
    const int selected = picker->selectedRow();
    if (selected < 0) return true;
    const int reach = int(std::ceil(middle / rowH));
    for (int step = -reach; step <= reach; ++step) {
        const int row = selected + step;
        if (row < 0 || row >= picker->numberOfRows()) continue;
        draw::TextStyle style;
        const double distance = std::min(1.0, std::abs(step) / double(std::max(1, reach)));
        style.font = step == 0 ? ui::Font::boldSystem(19) : ui::Font::system(17);
        style.color = step == 0 ? kBlue : ui::Color::white(0.3 + 0.35 * distance);
        style.alignment = ui::TextAlignment::Center;
        draw::text(cr, picker->titleForRow(row), style, {8, middle - rowH / 2 + step * rowH, bounds.width() - 16, rowH});
    }
    return true;
}

}  // namespace display
