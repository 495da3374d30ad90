/*
 * Reads vehicle types from a parsed reply: listOf walks the array, fromValue turns each object
 * into a type through field, and the two address builders put the operation paths on the main API
 * base.
 */
#include "info/CharterBusType.h"

#include "foundation/Format.h"
#include "shell/ServerBase.h"

std::string CharterBusType::field(const foundation::Value& item, std::string_view key) {
    const foundation::Value& v = item[key];
    if (v.isText() || v.isNumber()) return v.stringValue();
    return {};
}

CharterBusType CharterBusType::fromValue(const foundation::Value& item) {
    CharterBusType t;
    t.Bustypeid = field(item, "Bustypeid");
    t.Busvoltype = field(item, "Busvoltype");
    t.Bustypepic = field(item, "Bustypepic");
    t.Buslength = field(item, "Buslength");
    t.Chairenum = field(item, "Chairenum");
    t.Facility = field(item, "Facility");
    return t;
}

std::vector<CharterBusType> CharterBusType::listOf(std::optional<foundation::Value> reply) {
    std::vector<CharterBusType> out;
    if (!reply || !reply->isArray()) return out;
    // Read in place: a reply lists tens of thousands at most, each read once.
    out.reserve(reply->count());
    for (const auto& item : reply->arrayItems()) {
        // Only objects become types and any other item is skipped, so the list can be shorter than
        // the reply's count, which the reserve above only bounds.
        if (item.isDictionary()) out.push_back(fromValue(item));
    }
    return out;
}

std::string CharterBusType::defaultPicURL() {
    return foundation::format("%@BusService/Query_GetDefaultPic/?Timestamp=%@", ServerBase::mainAPI(), "Timestamp");
}

std::string CharterBusType::contractBusTypeURL() {
    return foundation::format("%@BusService/Query_GetContractBusType/?Timestamp=%@", ServerBase::mainAPI(),
                              "Timestamp");
}
