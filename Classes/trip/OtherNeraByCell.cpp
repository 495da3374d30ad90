#include "trip/OtherNeraByCell.h"

#include "trip/NearbyItem.h"
#include "trip/NearbyListCellParts.h"

OtherNeraByCell::OtherNeraByCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::CellStyle::Default, reuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    NearbyListCellParts parts(*contentView());
    pinImage = parts.pinImage;
    numberLabel = parts.numberLabel;
    nameLabel = parts.nameLabel;
    memoLabel = parts.memoLabel;
    arrowImage = parts.arrowImage;
    lineImage = parts.lineImage;
    // No distance column here: the texts reach to the arrow.
    for (const auto& l : {nameLabel, memoLabel}) {
        ui::Rect r = l->frame();
        l->setFrame({r.x(), r.y(), 290 - r.x(), r.height()});
    }
}

void OtherNeraByCell::setLineNum(int number, const foundation::Value& item, std::int64_t kind) {
    NearbyListCellParts::setNumber(*pinImage, *numberLabel, number);
    const auto* keys = NearbyItem::keysOf(kind);
    if (!keys) return;
    nameLabel->setText(NearbyItem::textOf(item, keys->name).value_or(""));
    memoLabel->setText(NearbyItem::textOf(item, keys->memo).value_or(NearbyItem::kNoMemo));
}
