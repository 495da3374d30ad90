#pragma once

// What an operation of the demo server answers, apart from the HTTP library,
// so that the operations are plain functions of the query and the time.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "CityData.h"

namespace demo {

// Query values by name, already percent-decoded (the HTTP library's form).
using Query = std::multimap<std::string, std::string>;

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
};

Reply jsonReply(const Json& value, int status = 200);
Reply textReply(int status, std::string text);

// A request the operation turns down; the service answers it with the
// status and a plain-text message. Messages never repeat the query's values,
// so nothing a client sends comes back.
struct Refusal : std::runtime_error {
    Refusal(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

// Decimal degrees as the operator writes them in its replies: six decimals.
std::string degreesText(double degrees);

// The first value of a key, if the query has it.
std::optional<std::string> param(const Query& query, const std::string& key);
// The value of a key that must be there (400 otherwise).
std::string required(const Query& query, const std::string& key);
// A page number: decimal digits, at least 1 (400 otherwise). Pages beyond the
// end are empty, however far.
std::uint64_t pageNumber(const Query& query, const std::string& key);
// A whole number within [low, high] (400 otherwise).
int boundedInteger(const Query& query, const std::string& key, int low, int high);
// Free text must be well-formed UTF-8 (400 otherwise).
std::string utf8Text(const Query& query, const std::string& key);
bool isUtf8(std::string_view text);

// Items [ (page-1)*size, page*size ) of a JSON array; empty beyond the end.
Json pageOf(const Json& items, std::uint64_t page, std::uint64_t size);

}  // namespace demo
