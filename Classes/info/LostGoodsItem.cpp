/*
 * Turns a found-item record into the texts the lost-and-found pages show and share, every read
 * going through field, so a missing or null member becomes "" rather than failing.
 */
#include "info/LostGoodsItem.h"

#include "foundation/Format.h"

namespace LostGoodsItem {

std::string field(const foundation::Value& item, const char* key) {
    const foundation::Value& v = item[key];
    return v.isNil() || v.isNull() ? std::string() : v.description();
}

// Only the exact text "1" counts as claimed. A missing field, "" or any other value reads as not
// claimed.
bool isClaimed(const foundation::Value& item) { return field(item, "IsGet") == "1"; }

std::string claimText(const foundation::Value& item) { return isClaimed(item) ? "已领取" : "未领取"; }

std::string shareText(const foundation::Value& item) {
    using foundation::format;
    std::string text;
    text += format("失物招领信息：%@\r\n", field(item, "GoodsName"));
    text += format("拾取线路：%@\r\n", field(item, "RouteName"));
    text += format("物品描述：%@\r\n", field(item, "GoodsDescribe"));
    text += format("拾取日期：%@\r\n", field(item, "LostTime"));
    text += format("拾取人：%@\r\n", field(item, "ContactPerson"));
    text += format("联系方式：%@\r\n", field(item, "Telephone"));
    text += format("联系地址：%@\r\n", field(item, "AddressInfo"));
    text += format("是否领取：%@\r\n", claimText(item));
    return text;
}

}  // namespace LostGoodsItem
