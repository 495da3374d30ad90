/*
 * Draws the two things the renderer adds for picker sheets and the keyboard. drawPickerContent
 * draws a wheel's rows in each column, centred on that column's selected row, with fainter rows
 * further from the band. drawKeyboardBand fills the keyboard's band and draws each key that
 * ui::Keyboard lays out for root. It draws number-pad keys flat and typing keys as raised rounded
 * keys.
 */
#include "display/PickerDrawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/Drawing.h"
#include "ui/Keyboard.h"
#include "ui/PickerSheet.h"

namespace display {

namespace {

const ui::Color kBandGrey = ui::Color::rgb255(209, 212, 217);
const ui::Color kDarkKey = ui::Color::rgb255(171, 178, 189);
const ui::Color kLine = ui::Color::white(0.8);

const ui::Color kReturnBlue = ui::Color::rgb255(0, 122, 255);

// A raised key: the same rounded rect drawn one point lower in a darker grey shows under the face
// as a bottom edge, and the label is centred in the face at the given size.
void roundKey(cairo_t* cr, const ui::Rect& r, const std::string& label, ui::Color face, ui::Color ink, double size) {
    draw::fillRect(cr, {r.x(), r.y() + 1, r.width(), r.height()}, ui::Color::rgb255(136, 138, 142), 5);
    draw::fillRect(cr, r, face, 5);
    draw::TextStyle style;
    style.font = ui::Font::system(size);
    style.color = ink;
    style.alignment = ui::TextAlignment::Center;
    draw::text(cr, label, style, r);
}

// Number-pad keys are flat squares; only the delete key is darker, and it gets a smaller font.
void padKey(cairo_t* cr, const ui::Keyboard::Key& k) {
    const bool del = k.action == ui::Keyboard::Action::Delete;
    draw::fillRect(cr, k.frame, del ? kDarkKey : ui::Color::white());
    draw::TextStyle style;
    style.font = ui::Font::system(del ? 15 : 24);
    style.alignment = ui::TextAlignment::Center;
    draw::text(cr, k.label, style, k.frame);
}

// Picks the face, ink and font size by the key's action; the shift key's face turns white while
// the keyboard is shifted.
void typingKey(cairo_t* cr, const ui::Keyboard::Key& k, bool shifted) {
    using Action = ui::Keyboard::Action;
    switch (k.action) {
    case Action::Character: roundKey(cr, k.frame, k.label, ui::Color::white(), ui::Color::black(), 18); break;
    case Action::Space: roundKey(cr, k.frame, k.label, ui::Color::white(), ui::Color::black(), 15); break;
    case Action::Shift:
        roundKey(cr, k.frame, k.label, shifted ? ui::Color::white() : kDarkKey, ui::Color::black(), 18);
        break;
    case Action::Delete: roundKey(cr, k.frame, k.label, kDarkKey, ui::Color::black(), 13); break;
    case Action::Return: {
        // A return key of its own kind (完成, 搜索, …) stands out in blue.
        const bool plain = k.label == ui::Keyboard::returnKeyTitle(ui::ReturnKey::Default);
        roundKey(cr, k.frame, k.label, plain ? kDarkKey : kReturnBlue, plain ? ui::Color::black() : ui::Color::white(),
                 15);
        break;
    }
    case Action::ToLetters:
    case Action::ToDigits: roundKey(cr, k.frame, k.label, kDarkKey, ui::Color::black(), 15); break;
    }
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
    // Rows needed above and below the middle to fill half the height, e.g. height 216 and rowH 36
    // give middle 108 and reach 3, so steps run from -3 to 3.
    const int reach = int(std::ceil(middle / rowH));
    // Only columns that also have a frame are drawn, so a mismatch between columns and frames
    // drops the extra columns.
    for (std::size_t c = 0; c < columns.size() && c < frames.size(); ++c) {
        const auto& column = columns[c];
        for (int step = -reach; step <= reach; ++step) {
            const int row = column.selected + step;
            // Near the start or end of a column the steps past its rows stay blank.
            if (row < 0 || row >= int(column.rows.size())) continue;
            const double y = middle - rowH / 2 + step * rowH;
            draw::TextStyle style;
            // Distance is 0 at the band and 1 at the edge; off-band rows go from white(0.35) to
            // white(0.75) as they get further away.
            const double distance = std::min(1.0, std::abs(step) / double(reach));
            style.font = ui::Font::system(step == 0 ? 21 : 18);
            style.color = step == 0 ? ui::Color::black() : ui::Color::white(0.35 + 0.4 * distance);
            style.alignment = ui::TextAlignment::Center;
            draw::text(cr, column.rows[std::size_t(row)], style, {frames[c].x(), y, frames[c].width(), rowH});
        }
    }
    return true;
}

void drawKeyboardBand(cairo_t* cr, const ui::View& root) {
    const auto keys = ui::Keyboard::keys(root);
    // With no keys nothing is drawn, not even the band.
    if (keys.empty()) return;
    cairo_save(cr);
    draw::fillRect(cr, ui::Keyboard::band(root.bounds()), kBandGrey);
    // The layout is read once, so every key in one band is drawn in the same style.
    const bool pad = ui::Keyboard::layout(root) == ui::Keyboard::Layout::NumberPad;
    for (const auto& k : keys) {
        if (pad) {
            padKey(cr, k);
        } else {
            typingKey(cr, k, ui::Keyboard::isShifted());
        }
    }
    cairo_restore(cr);
}

}  // namespace display
