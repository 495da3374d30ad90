#include "lines/RouteSuggestions.h"

#include <numeric>

#include "foundation/Dispatch.h"
#include "foundation/Thread.h"
#include "lines/LineRecords.h"
#include "net/HttpRequest.h"
#include "net/Json.h"
#include "shell/PublicMethodStore.h"
#include "ui/Button.h"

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

namespace {

// Replies up to this size are read at once: a few milliseconds at most.
constexpr std::size_t kReadAtOnce = 64 * 1024;

Value::Array stationRecordsOf(const std::string& body) {
    auto reply = net::parseJson(body);
    return reply ? net::records(std::move(*reply)) : Value::Array{};
}

}  // namespace

void readStationRecords(const net::HttpRequest& request, std::function<void(Value::Array)> shown) {
    // The client hands on only bodies that are UTF-8.
    std::string body = request.responseData();
    if (body.size() <= kReadAtOnce) {
        Value::Array records = stationRecordsOf(body);
        if (!records.empty()) shown(std::move(records));
        return;
    }
    foundation::Thread::detach(
        [body = std::move(body), shown = std::move(shown)] {
            auto records = std::make_shared<Value::Array>(stationRecordsOf(body));
            if (records->empty()) return;
            foundation::dispatchMain([records, shown] { shown(std::move(*records)); });
        },
        "station reply");
}

bool isWantedReply(const std::shared_ptr<net::HttpRequest>& newest, const net::HttpRequest* asked,
                   const std::string& shownText) {
    return newest && asked && newest.get() == asked && newest->username() == shownText;
}

std::shared_ptr<ui::Button> suggestionButton(std::size_t row, const std::string& title) {
    auto b = std::make_shared<ui::Button>(
        ui::Rect{0, kSuggestionRowHeight * double(row), 302, kSuggestionRowHeight});
    b->setTag(kFirstSuggestionTag + int(row));
    b->setBackgroundImage("map_list_bg_h.png");
    b->setTitle(title);
    b->setContentHorizontalAlignment(ui::TextAlignment::Left);
    b->setTitleEdgeInsets({0, 10, 0, 10});  // the text keeps off the list's edges
    b->setFont(ui::Font::system(14));
    b->setTitleColor(ui::Color::rgb(117.0 / 255, 117.0 / 255, 117.0 / 255, 1));
    return b;
}

}  // namespace lines
