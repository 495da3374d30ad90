/*
 * A server-list row whose name and memo are widened to the arrow and filled through the keys of
 * the row's kind.
 */
#include "trip/OtherNeraByCell.h"

#include "trip/NearbyItem.h"

OtherNeraByCell::OtherNeraByCell(const std::string& reuseIdentifier) : NearbyListCell(reuseIdentifier) {
    // No distance column here: the texts reach to the arrow.
    for (const auto& l : {nameLabel, memoLabel}) {
        ui::Rect r = l->frame();
        // The width becomes 290 - x: for the base x of 30 that is 260, so the label ends at 290,
        // just left of the arrow at 295.
        l->setFrame({r.x(), r.y(), 290 - r.x(), r.height()});
    }
}

void OtherNeraByCell::setLineNum(int number, const foundation::Value& item, std::int64_t kind) {
    setNumber(number);
    const auto* keys = NearbyItem::keysOf(kind);
    // setNumber runs first, so even an unknown kind gets its number and pin.
    if (!keys) return;
    nameLabel->setText(NearbyItem::textOf(item, keys->name).value_or(""));
    memoLabel->setText(NearbyItem::textOf(item, keys->memo).value_or(NearbyItem::kNoMemo));
}
