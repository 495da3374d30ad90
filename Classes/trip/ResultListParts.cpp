/*
 * Formats the pieces that the result lists share (numbered share text and row distances), pushes
 * the feedback page about a search, and points the map kit's shared place query at a page. None of
 * these functions keep state of their own.
 */
#include "trip/ResultListParts.h"

#include "foundation/Format.h"
#include "info/TravellingRouteTableView.h"
#include "ui/NavigationController.h"

namespace ResultList {

std::string numberedShareText(const std::string& lead,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text = lead;
    int number = 0;
    for (const auto& [name, address] : entries) {
        // The separator goes only between entries. With no entries the text is the lead followed
        // by "。".
        if (number > 0) text += "；";
        ++number;
        text += foundation::format("%d、%@ 地址：%@", number, name, address);
    }
    return text + "。";
}

std::string distanceText(std::int64_t metres) {
    if (metres < 1000) return std::to_string(metres) + "米";
    // Whole tens of metres, so that the kilometres are cut, never rounded up.
    const std::int64_t tens = metres / 10;
    // For 1005 m, tens is 100 and cents is 0, giving "1.00公里". For 1999 m, tens is 199 and cents
    // is 99, giving "1.99公里".
    const std::int64_t cents = tens % 100;
    return std::to_string(tens / 100) + "." + (cents < 10 ? "0" : "") + std::to_string(cents) + "公里";
}

void pushFeedback(ui::ViewController& page, const std::string& prefix) {
    auto feedback = std::make_shared<TravellingRouteTableView>();
    feedback->setText(prefix);
    if (auto nav = page.navigationController()) nav->pushViewController(feedback, true);
}

void takePlaceQuery(const std::shared_ptr<mapkit::MBPoiQueryDelegate>& page) {
    auto& query = mapkit::MBPoiQuery::sharedInstance();
    query.setParams(mapkit::MBPoiQueryParams::defaultParams());
    query.setMode(0);
    query.setDelegate(page);
}

}  // namespace ResultList
