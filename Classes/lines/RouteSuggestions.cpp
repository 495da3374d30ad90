#include "lines/RouteSuggestions.h"

#include <atomic>
#include <numeric>

#include "foundation/Dispatch.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Thread.h"
#include "net/ReplyReader.h"
#include "lines/LineRecords.h"
#include "net/HttpRequest.h"
#include "net/Json.h"
#include "shell/AppDelegate.h"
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

// The routes of one stored value, read once.
struct ParsedRouteList {
    // The stored value read (a text, or whatever else was stored, which lists nothing).
    Value text;
    // False when the text is empty, does not parse to an object or lists no routes.
    bool listed = false;
    // The dictionaries of RouteList, in order, and each one's RouteName as text.
    Value::Array routes;
    std::vector<std::string> names;
};

// A read list of tens of thousands of routes is freed on a reply reader,
// wherever the last hold on it goes: a list shown replaced by the next, a
// page closed, a newer list read.
struct LetGoOnReader {
    void operator()(const ParsedRouteList* list) const {
        std::unique_ptr<const ParsedRouteList> owned(list);
        if (foundation::Thread::isMainThread()) net::ReplyReader::shared().letGo(std::move(owned));
    }
};

std::shared_ptr<const ParsedRouteList> readRouteList(Value text) {
    std::shared_ptr<ParsedRouteList> list(new ParsedRouteList, LetGoOnReader{});
    list->text = std::move(text);
    if (!list->text.isText() || list->text.stringValue().empty()) return list;
    auto reply = net::parseJson(list->text.stringValue());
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
    std::shared_ptr<const ParsedRouteList> parsed = readRouteList(Value(""));
    // The value handed to the reader last; nil (and unlike any stored
    // list) while no reading runs.
    Value reading;
    // The number of the newest reading asked for: an older one still
    // waiting for its turn is passed over.
    std::shared_ptr<std::atomic<std::uint64_t>> newest = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Told on the main thread once the text asked for last has been read, or,
    // while no list is stored, once one has been stored and read.
    std::function<void()> whenRead;
    // Owns the reader's work and the observation of newly stored lists.
    std::shared_ptr<int> owner = std::make_shared<int>(0);
    bool observing = false;
};

RouteListReading& routeListReading() {
    // Never destroyed: its list is freed on a reader, which the app's exit must not wait for.
    static auto* state = new RouteListReading;
    return *state;
}

Value storedList() {
    Value stored = PublicMethod::getObjectForKey("allBusInfo");
    // Nothing stored reads as an empty text, which lists nothing either.
    return stored.isNil() ? Value("") : stored;
}

void readOnReader(Value text) {
    auto& state = routeListReading();
    state.reading = text;
    const std::uint64_t number = ++*state.newest;
    auto newest = state.newest;
    auto shared = std::make_shared<Value>(std::move(text));
    net::ReplyReader::shared().work(state.owner, [shared, newest, number] {
        if (newest->load() != number) return;  // a newer text is to be read
        auto list = readRouteList(std::move(*shared));
        foundation::dispatchMain([list = std::move(list)]() mutable {
            auto& state = routeListReading();
            if (list->text != state.reading) return;  // a newer text is being read
            state.parsed = std::move(list);
            state.reading = Value();
            if (auto told = std::exchange(state.whenRead, nullptr)) told();
        });
    });
}

// A list stored while the rider waits for one (keys typed before the
// start-up's list came) is read at once, and the keys answered.
void observeStoredLists() {
    auto& state = routeListReading();
    if (state.observing) return;
    state.observing = true;
    foundation::NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kRouteListStored, state.owner, [](const foundation::Notification&) {
            auto& state = routeListReading();
            if (!state.whenRead) return;
            Value stored = storedList();
            if (stored != state.parsed->text && stored != state.reading) readOnReader(std::move(stored));
        });
}

}  // namespace

std::optional<SuggestionRecords> storedRoutesMatching(const std::string& typed, std::function<void()> whenRead) {
    auto& state = routeListReading();
    observeStoredLists();
    Value stored = storedList();
    if (stored != state.parsed->text) {
        // Read off the main thread, once for each text stored: a list of
        // megabytes never holds up the rider's typing.
        state.whenRead = std::move(whenRead);
        if (stored != state.reading) readOnReader(std::move(stored));
        return std::nullopt;
    }
    const auto& parsed = state.parsed;
    if (!parsed->listed) {
        // No list yet: the keys are answered once one is stored.
        state.whenRead = std::move(whenRead);
        return std::nullopt;
    }
    std::vector<std::uint32_t> picked;
    for (std::size_t i = 0; i < parsed->names.size(); ++i) {
        if (parsed->names[i].find(typed) != std::string::npos) picked.push_back(std::uint32_t(i));
    }
    return SuggestionRecords(std::shared_ptr<const Value::Array>(parsed, &parsed->routes), std::move(picked));
}

void makeStationRows(net::HttpRequest& request) {
    request.setRowMaker([](std::optional<Value> reply) {
        return reply ? net::records(std::move(*reply)) : Value::Array{};
    });
}

void showStationRows(net::HttpRequest& request, const std::function<void(Value::Array)>& shown) {
    auto records = request.takeRows<Value::Array>();
    if (records && !records->empty()) shown(std::move(*records));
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
