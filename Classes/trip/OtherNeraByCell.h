#pragma once

// A row of the nearby page's server list (stations, card outlets, hire-bike
// points): the name over the memo, reaching to the arrow. A memo the server sent as null (or not at
// all) reads "暂无简介".

#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "trip/NearbyListCell.h"

class OtherNeraByCell : public NearbyListCell {
public:
    explicit OtherNeraByCell(const std::string& reuseIdentifier = kReuseIdentifier);

    // Fills the row for the number'th item (from 1) of the kind (0 stations,
    // 1 card outlets, 2 hire-bike points); another kind leaves the texts as
    // they were.
    void setLineNum(int number, const foundation::Value& item, std::int64_t kind);
};
