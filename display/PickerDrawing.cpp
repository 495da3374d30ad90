#include "display/PickerDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/Drawing.h"
#include "ui/PickerSheet.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace display {

namespace {

const ui::Color kBandGrey = ui::Color::rgb255(209, 212, 217);
const ui::Color kDarkKey = ui::Color::rgb255(171, 178, 189);
const ui::Color kLine = ui::Color::white(0.8);

void key(cairo_t* cr, const ui::Rect& r, const std::string& label, bool dark, double size = 18) {
    draw::fillRect(cr, {r.x(), r.y() + 1, r.width(), r.height()}, ui::Color::rgb255(136, 138, 142), 5);
    draw::fillRect(cr, r, dark ? kDarkKey : ui::Color::white(), 5);
    draw::TextStyle style;
    style.font = ui::Font::system(size);
    style.alignment = ui::TextAlignment::Center;
    draw::text(cr, label, style, r);
}

void letterKeys(cairo_t* cr, const ui::Rect& band) {
    const std::vector<std::string> rows[] = {
        {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
        {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
        {"z", "x", "c", "v", "b", "n", "m"},
    };
    const double gap = 6, keyW = (band.width() - gap * 11) / 10, keyH = 42, rowGap = 12;
    double y = band.y() + 10;
    for (int r = 0; r < 3; ++r) {
        const auto& keys = rows[r];
        const double rowW = keys.size() * keyW + (keys.size() - 1) * gap;
        double x = band.x() + (band.width() - rowW) / 2;
        for (const auto& k : keys) {
            key(cr, {x, y, keyW, keyH}, k, false);
            x += keyW + gap;
        }
        if (r == 2) {
            key(cr, {band.x() + 3, y, 42, keyH}, "⇧", true);
            key(cr, {band.maxX() - 45, y, 42, keyH}, "删除", true, 13);
        }
        y += keyH + rowGap;
    }
    key(cr, {band.x() + 3, y, 40, keyH}, "123", true, 15);
    key(cr, {band.x() + 47, y, 36, keyH}, "中", true, 15);
    key(cr, {band.x() + 87, y, band.width() - 87 - 84, keyH}, "空格", false, 15);
    key(cr, {band.maxX() - 80, y, 77, keyH}, "换行", true, 15);
}

void numberKeys(cairo_t* cr, const ui::Rect& band) {
    const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "删除"};
    const double w = (band.width() - 2) / 3, h = (band.height() - 3) / 4;
    for (int i = 0; i < 12; ++i) {
        const int row = i / 3, col = i % 3;
        const ui::Rect r{band.x() + col * (w + 1), band.y() + 1 + row * (h + 1), w, h - 1};
        if (i == 9) continue;
        draw::fillRect(cr, r, i == 11 ? kDarkKey : ui::Color::white());
        draw::TextStyle style;
        style.font = ui::Font::system(i == 11 ? 15 : 24);
        style.alignment = ui::TextAlignment::Center;
        draw::text(cr, labels[i], style, r);
    }
}

// Whether v lies under root and nothing on the way up is hidden.
bool shownUnder(const ui::View& v, const ui::View& root) {
    for (const ui::View* at = &v; at; at = at->superview().get()) {
        if (at->isHidden()) return false;
        if (at == &root) return true;
    }
    return false;
}

}  // namespace

bool drawPickerContent(cairo_t* cr, const ui::View& view, const ui::Rect& bounds) {
    auto* wheel = dynamic_cast<const ui::PickerWheelView*>(&view);
    if (!wheel) return false;
    const double rowH = ui::PickerWheelView::kRowHeight;
    const double middle = bounds.height() / 2;
    // The band of the chosen rows.
    draw::fillRect(cr, {0, middle - rowH / 2, bounds.width(), 0.5}, kLine);
    draw::fillRect(cr, {0, middle + rowH / 2, bounds.width(), 0.5}, kLine);
    const auto frames = wheel->columnFrames();
    const auto& columns = wheel->columns();
    const int reach = int(std::ceil(middle / rowH));
    for (std::size_t c = 0; c < columns.size() && c < frames.size(); ++c) {
        const auto& column = columns[c];
        // Between rows while the wheel turns; the row nearest the band is the one in it.
        const double at = wheel->position(int(c));
        const int nearest = int(std::lround(at));
        for (int step = -reach - 1; step <= reach + 1; ++step) {
            const int row = nearest + step;
            if (row < 0 || row >= int(column.rows.size())) continue;
            const double y = middle - rowH / 2 + (row - at) * rowH;
            draw::TextStyle style;
            const double distance = std::min(1.0, std::abs(row - at) / double(reach));
            style.font = ui::Font::system(step == 0 ? 21 : 18);
            style.color = step == 0 ? ui::Color::black() : ui::Color::white(0.35 + 0.4 * distance);
            style.alignment = ui::TextAlignment::Center;
            draw::text(cr, column.rows[std::size_t(row)], style, {frames[c].x(), y, frames[c].width(), rowH});
        }
    }
    return true;
}

void drawKeyboardBand(cairo_t* cr, const ui::View& root) {
    auto owner = ui::Window::keyboardOwner();
    if (!owner || !shownUnder(*owner, root)) return;
    const ui::Rect frame = draw::sane(root.frame());
    const double h = ui::Window::kKeyboardHeight;
    const ui::Rect band{0, std::max(0.0, frame.height() - h), frame.width(), std::min(h, frame.height())};
    cairo_save(cr);
    draw::fillRect(cr, band, kBandGrey);
    auto* field = dynamic_cast<const ui::TextField*>(owner.get());
    if (field && field->keyboardType() == ui::KeyboardType::NumberPad) {
        numberKeys(cr, band);
    } else {
        letterKeys(cr, band);
    }
    cairo_restore(cr);
}

}  // namespace display
