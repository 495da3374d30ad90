#include "trip/ResultListParts.h"

#include "foundation/Format.h"
#include "info/TravellingRouteTableView.h"
#include "ui/NavigationController.h"

namespace ResultList {

void showShareChoice(std::shared_ptr<ui::AlertViewDelegate> delegate) {
    auto alert = std::make_shared<ui::AlertView>("选择分享方式", "", std::move(delegate), "取消",
                                                 std::vector<std::string>{"文字分享", "截图分享"});
    alert->setTag(kShareAlertTag);
    alert->show();
}

std::optional<bool> shareChoiceOf(const ui::AlertView& alert, int index) {
    if (alert.tag() != kShareAlertTag) return std::nullopt;
    if (index == 1) return true;
    if (index == 2) return false;
    return std::nullopt;
}

std::string numberedShareText(const std::string& lead,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text = lead;
    int number = 0;
    for (const auto& [name, address] : entries) {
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
