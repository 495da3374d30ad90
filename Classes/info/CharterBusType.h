#pragma once

// One charter vehicle type, as the charter operations "Query_GetDefaultPic"
// and "Query_GetContractBusType" list them: a JSON array of objects. A
// member that is missing or JSON null reads as an empty text; a reply that
// is no JSON array counts as an empty list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

struct CharterBusType {
    std::string Bustypeid;   // sent as "Bustype" of the charter request
    std::string Busvoltype;  // the type's name
    std::string Bustypepic;  // picture address; "" shows the placeholder
    std::string Buslength;
    std::string Chairenum;
    std::string Facility;

    static CharterBusType fromValue(const foundation::Value& item);
    // The types of a reply read as JSON (nothing when it was no JSON text),
    // in order: made where the reply is read (see HttpRequest::setRowMaker).
    static std::vector<CharterBusType> listOf(std::optional<foundation::Value> reply);
    // The text of a member: a text as it stands, a number in its "%@" form,
    // anything else (missing, null, array, object) "".
    static std::string field(const foundation::Value& item, std::string_view key);

    // The operations' address on the main API base. Their query is literally
    // "Timestamp=Timestamp": the server takes any value there.
    static std::string defaultPicURL();
    static std::string contractBusTypeURL();
    static constexpr double kTimeout = 20;
};
