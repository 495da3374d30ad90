#include "lines/RouteSuggestions.h"

#include <numeric>

#include "foundation/Dispatch.h"
#include "net/ReplyReader.h"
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

// The stored route list as last read, and the reading of a newer one.
struct RouteListReading {
    std::shared_ptr<const ParsedRouteList> parsed = readRouteList({});
    // The text handed to the reader last; empty (and unlike any stored
    // list) while no reading runs.
    std::string reading;
    // Told on the main thread once the text asked for last has been read.
    std::function<void()> whenRead;
};

RouteListReading& routeListReading() {
    static RouteListReading state;
    return state;
}

void readAside(std::string text) {
    auto& state = routeListReading();
    state.reading = text;
    auto shared = std::make_shared<std::string>(std::move(text));
    net::ReplyReader::shared().read("allBusInfo", [shared] {
        auto list = readRouteList(std::move(*shared));
        foundation::dispatchMain([list = std::move(list)]() mutable {
            auto& state = routeListReading();
            if (list->text != state.reading) return;  // a newer text is being read
            state.parsed = std::move(list);
            state.reading.clear();
            if (auto told = std::exchange(state.whenRead, nullptr)) told();
        });
        return true;
    });
}

}  // namespace

std::optional<SuggestionRecords> storedRoutesMatching(const std::string& typed, std::function<void()> whenRead) {
    auto& state = routeListReading();
    std::string stored = PublicMethod::getObjectForKey("allBusInfo").stringValue();
    if (stored != state.parsed->text) {
        // Read off the main thread, once for each text stored: a list of
        // megabytes never holds up the rider's typing.
        state.whenRead = std::move(whenRead);
        if (stored != state.reading) readAside(std::move(stored));
        return std::nullopt;
    }
    const auto& parsed = state.parsed;
    if (!parsed->listed) return std::nullopt;
    std::vector<std::uint32_t> picked;
    for (std::size_t i = 0; i < parsed->names.size(); ++i) {
        if (parsed->names[i].find(typed) != std::string::npos) picked.push_back(std::uint32_t(i));
    }
    return SuggestionRecords(std::shared_ptr<const Value::Array>(parsed, &parsed->routes), std::move(picked));
}

void readStationRecords(net::HttpRequest& request, const std::function<void(Value::Array)>& shown) {
    auto reply = request.takeResponseJson();
    Value::Array records = reply ? net::records(std::move(*reply)) : Value::Array{};
    if (!records.empty()) shown(std::move(records));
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
