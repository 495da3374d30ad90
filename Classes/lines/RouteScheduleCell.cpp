/*
 * Lays out one timetable row as a band of the band colour with four white labels inset on it,
 * whose one-point gaps show the colour as grid lines, and fills the labels from two optional
 * departure records.
 */
#include "lines/RouteScheduleCell.h"

#include "foundation/Format.h"
#include "lines/LineRecords.h"

ui::Color RouteScheduleCell::bandColor() { return ui::Color::rgb255(0, 159, 162); }

RouteScheduleCell::RouteScheduleCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    setSelectionStyle(ui::CellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    contentView()->setBackgroundColor(ui::Color::clear());
    auto band = std::make_shared<ui::View>(ui::Rect{10, 0, 300, 40});
    band->setTag(5);
    band->setBackgroundColor(bandColor());
    contentView()->addSubview(band);
    // The frames leave one point of band between labels across the 300-point band (gaps at x 0,
    // 30, 150, 180 and 299, and at y 39); even indices are the centred number columns.
    const ui::Rect frames[4] = {{1, 0, 29, 39}, {31, 0, 119, 39}, {151, 0, 29, 39}, {181, 0, 118, 39}};
    for (int i = 0; i < 4; ++i) {
        auto l = std::make_shared<ui::Label>(frames[i]);
        // Tags 1 to 4 match labels_ indices 0 to 3, and label(tag) reads labels_[tag - 1], so only
        // tags 1 to 4 are valid there.
        l->setTag(i + 1);
        l->setBackgroundColor(ui::Color::white());
        l->setFont(ui::Font::system(14));
        l->setTextColor(ui::Color::black());
        if (i % 2 == 0) l->setTextAlignment(ui::TextAlignment::Center);
        band->addSubview(l);
        labels_[i] = l;
    }
}

ui::Label& RouteScheduleCell::label(int tag) const { return *labels_[tag - 1]; }

void RouteScheduleCell::setCellInfo(const std::optional<foundation::Value>& record1, int row1,
                                    const std::optional<foundation::Value>& record2, int row2) {
    auto fill = [](ui::Label& number, ui::Label& time, const std::optional<foundation::Value>& record, int row) {
        if (!record) {
            // Both texts are cleared because cells are reused; a stale departure from an earlier
            // row would otherwise remain.
            number.setText("");
            time.setText("");
            return;
        }
        number.setText(foundation::format("%d", row));
        // The leading blank keeps the left-aligned time off the label's edge.
        time.setText(foundation::format(" %@", lines::idText((*record)["SendTime"])));
    };
    fill(*labels_[0], *labels_[1], record1, row1);
    fill(*labels_[2], *labels_[3], record2, row2);
}
