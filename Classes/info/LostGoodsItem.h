#pragma once

// LostGoodsItem: one thing found on the buses, a JSON object of texts:
// "GoodsName", "RouteName" (the line it was found on), "GoodsDescribe",
// "LostTime" (when it was found, as the server writes it), "ContactPerson",
// "Telephone", "AddressInfo" (where to collect it) and "IsGet" ("1" once it
// has been claimed).

#include <string>

#include "foundation/Value.h"

namespace LostGoodsItem {

// The "%@" text of a field; a missing or JSON-null field reads "".
std::string field(const foundation::Value& item, const char* key);
bool isClaimed(const foundation::Value& item);
// "已领取" or "未领取".
std::string claimText(const foundation::Value& item);
// What the text share sends: eight labelled lines, each ended by "\r\n".
std::string shareText(const foundation::Value& item);

}  // namespace LostGoodsItem
