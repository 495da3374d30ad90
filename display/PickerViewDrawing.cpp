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
    if (picker->selectedRow() < 0) return true;
    // Between rows while the wheel turns; the row nearest the band is the one in it.
    const double at = picker->wheelPosition();
    const int nearest = int(std::lround(at));
    const int reach = int(std::ceil(middle / rowH));
    for (int step = -reach - 1; step <= reach + 1; ++step) {
        const int row = nearest + step;
        // A row the page shows with a view of its own is drawn as that view.
        if (row < 0 || row >= picker->numberOfRows() || picker->viewForRow(row)) continue;
        draw::TextStyle style;
        const double distance = std::min(1.0, std::abs(row - at) / double(std::max(1, reach)));
        style.font = step == 0 ? ui::Font::boldSystem(19) : ui::Font::system(17);
        style.color = step == 0 ? kBlue : ui::Color::white(0.3 + 0.35 * distance);
        style.alignment = ui::TextAlignment::Center;
        draw::text(cr, picker->titleForRow(row), style, {8, middle - rowH / 2 + (row - at) * rowH, bounds.width() - 16, rowH});
    }
    return true;
}

}  // namespace display
