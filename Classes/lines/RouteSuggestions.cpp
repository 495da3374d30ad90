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
    // The stamp of the stored value read (PublicMethod::storedStamp); 0 for
    // none, which names no stored value.
    std::uint64_t stamp = 0;
    // False when the value is not a text, is empty, does not parse to an
    // object or lists no routes.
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

std::shared_ptr<const ParsedRouteList> readRouteList(const Value& text, std::uint64_t stamp) {
    std::shared_ptr<ParsedRouteList> list(new ParsedRouteList, LetGoOnReader{});
    list->stamp = stamp;
    if (!text.isText() || text.textSize() == 0) return list;
    auto reply = net::parseJson(text.stringValue());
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

const char* const kStoredKey = "allBusInfo";

// The stored route list as last read, and the reading of a newer one. The
// stored value is known by its stamp alone: a list of megabytes is neither
// copied nor compared on the main thread at each keystroke.
struct RouteListReading {
    std::shared_ptr<const ParsedRouteList> parsed = readRouteList(Value(), 0);
    // The stamp of the stored value when the reading running was asked for;
    // 0 while no reading runs.
    std::uint64_t reading = 0;
    // The number of the newest reading asked for: an older one still
    // waiting for its turn is passed over, and its list is not taken.
    std::shared_ptr<std::atomic<std::uint64_t>> newest = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Told on the main thread once the value asked for last has been read, or,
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

// The stored value is read on the reader too, with the stamp it has then,
// which the list keeps: a value stored meanwhile is read at once rather than
// the one asked for, and the next lookup finds the list current.
void readOnReader(std::uint64_t stamp) {
    auto& state = routeListReading();
    state.reading = stamp;
    const std::uint64_t number = ++*state.newest;
    auto newest = state.newest;
    auto stored = PublicMethod::storedValueReader(kStoredKey);
    net::ReplyReader::shared().work(state.owner, [newest, number, stored = std::move(stored)] {
        if (newest->load() != number) return;  // a newer value is to be read
        std::uint64_t read = 0;
        const Value text = stored(read);
        auto list = readRouteList(text, read);
        foundation::dispatchMain([list = std::move(list), number]() mutable {
            auto& state = routeListReading();
            if (state.newest->load() != number) return;  // a newer value is being read
            state.parsed = std::move(list);
            state.reading = 0;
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
            const std::uint64_t stored = PublicMethod::storedStamp(kStoredKey);
            if (stored != state.parsed->stamp && stored != state.reading) readOnReader(stored);
        });
}

}  // namespace

std::optional<SuggestionRecords> storedRoutesMatching(const std::string& typed, std::function<void()> whenRead) {
    auto& state = routeListReading();
    observeStoredLists();
    const std::uint64_t stored = PublicMethod::storedStamp(kStoredKey);
    if (stored != state.parsed->stamp) {
        // Read off the main thread, once for each value stored: a list of
        // megabytes never holds up the rider's typing.
        state.whenRead = std::move(whenRead);
        if (stored != state.reading) readOnReader(stored);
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
