#include "lines/RouteSuggestions.h"

#include <numeric>

#include "lines/LineRecords.h"
#include "net/Json.h"
#include "shell/PublicMethodStore.h"

namespace lines {

SuggestionRecords::SuggestionRecords(Value::Array records)
    : records_(std::make_shared<const Value::Array>(std::move(records))), picked_(records_->size()) {
    std::iota(picked_.begin(), picked_.end(), 0u);
}

SuggestionRecords::SuggestionRecords(std::shared_ptr<const Value::Array> records, std::vector<std::uint32_t> picked)
    : records_(std::move(records)), picked_(std::move(picked)) {}

namespace {

// The routes of one stored text, read once.
struct ParsedRouteList {
    std::string text;
    // False when the text is empty, does not parse to an object or lists no routes.
    bool listed = false;
    // The dictionaries of RouteList, in order, and each one's RouteName as text.
    Value::Array routes;
    std::vector<std::string> names;
};

std::shared_ptr<const ParsedRouteList> readRouteList(std::string text) {
    auto list = std::make_shared<ParsedRouteList>();
    list->text = std::move(text);
    if (list->text.empty()) return list;
    auto reply = net::parseJson(list->text);
    if (!reply || !reply->isDictionary()) return list;
    Value& routes = reply->mutableDictionary()["RouteList"];
    if (!routes.isArray() || routes.empty()) return list;
    list->listed = true;
    for (Value& route : routes.mutableArray()) {
        if (!route.isDictionary()) continue;
        list->names.push_back(idText(route["RouteName"]));
        list->routes.push_back(std::move(route));
    }
    return list;
}

}  // namespace

std::optional<SuggestionRecords> storedRoutesMatching(const std::string& typed) {
    static std::shared_ptr<const ParsedRouteList> parsed = readRouteList({});
    std::string stored = PublicMethod::getObjectForKey("allBusInfo").stringValue();
    if (stored != parsed->text) parsed = readRouteList(std::move(stored));
    if (!parsed->listed) return std::nullopt;
    std::vector<std::uint32_t> picked;
    for (std::size_t i = 0; i < parsed->names.size(); ++i) {
        if (parsed->names[i].find(typed) != std::string::npos) picked.push_back(std::uint32_t(i));
    }
    return SuggestionRecords(std::shared_ptr<const Value::Array>(parsed, &parsed->routes), std::move(picked));
}

}  // namespace lines
