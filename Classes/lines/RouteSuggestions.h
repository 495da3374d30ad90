#pragma once

// The suggestions of the bus query page: the records a suggestion list shows,
// the line suggestions, the routes of the all-routes text stored under
// "allBusInfo" whose RouteName holds what the rider typed, and the reading
// of a station-suggestion reply (also the trip page's).
//
// The stored text is parsed once for each text stored, off the main thread,
// not on every keystroke: every lookup compares the stamp of the value
// stored at that moment with that of the one it parsed last (never the
// megabytes themselves), so a reply stored while the rider types is read and
// the page asks again, and what a lookup finds is always what parsing the
// stored text anew would find. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace net {
class HttpRequest;
}
namespace ui {
class Button;
}

namespace lines {

// Records in the order a suggestion list shows them: some of one list's
// records, held with that list (never copied one by one), so that a row
// tapped later finds the record it was made from whatever was stored since.
class SuggestionRecords {
public:
    SuggestionRecords() = default;
    // All of records, in order.
    explicit SuggestionRecords(foundation::Value::Array records);
    // The records at the positions picked, in that order.
    SuggestionRecords(std::shared_ptr<const foundation::Value::Array> records, std::vector<std::uint32_t> picked);

    std::size_t size() const { return picked_.size(); }
    bool empty() const { return picked_.empty(); }
    const foundation::Value& operator[](std::size_t i) const { return (*records_)[picked_[i]]; }

private:
    std::shared_ptr<const foundation::Value::Array> records_;
    std::vector<std::uint32_t> picked_;
};

// The routes whose RouteName contains typed (a case-sensitive, literal
// substring test; a name sent as a number is tested as its digits), in the
// stored list's order, without limit; nothing when no text is stored, it
// does not parse to an object, or its "RouteList" is missing or empty.
// Nothing either while a newly stored text is read, off the main thread, or
// while no list is stored: whenRead runs on the main thread once it has been
// read, or once a list has been stored (AppDelegate::kRouteListStored) and read
// (only the latest lookup's whenRead is kept), and the page asks again.
std::optional<SuggestionRecords> storedRoutesMatching(const std::string& typed, std::function<void()> whenRead);

// The records of a station-suggestion reply (the objects of its JSON list,
// in order), made where the reply is read: makeStationRows sets them up on
// the request before it starts; showStationRows hands them, moved, to shown
// in its finish callback, and calls nothing for a reply without any.
void makeStationRows(net::HttpRequest& request);
void showStationRows(net::HttpRequest& request, const std::function<void(foundation::Value::Array)>& shown);

// The button of row `row` of a suggestion list (the bus query page's and
// the trip page's): 40 points high, tagged 4000 + row, the title in grey on
// the list's row picture; the page adds its target.
constexpr int kFirstSuggestionTag = 4000;
constexpr double kSuggestionRowHeight = 40;
std::shared_ptr<ui::Button> suggestionButton(std::size_t row, const std::string& title);

}  // namespace lines
