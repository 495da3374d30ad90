#include "trip/SearchListPage.h"

#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "trip/NearbyItem.h"
#include "trip/ResultListParts.h"
#include "trip/SearchListCell.h"
#include "ui/NavigationController.h"

void SearchListPage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "周边");
    takeQuery();
    // The list fills the page's view, which ends at the bottom of the screen
    // below the bar, so that its last rows can be reached.
    setUpList();
    tableView()->reloadData();
    addShareMenu();
}

// ---- Rows

int SearchListPage::numberOfRows(ui::TableView&, int) { return int(poiList().size()); }

double SearchListPage::heightForRow(ui::TableView&, ui::IndexPath) { return SearchListCell::kHeight; }

std::shared_ptr<ui::TableViewCell> SearchListPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<SearchListCell>(table.dequeueReusableCell(SearchListCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<SearchListCell>();
    if (ip.row >= 0 && std::size_t(ip.row) < poiList().size()) cell->setLineNum(ip.row + 1, poiList()[std::size_t(ip.row)]);
    return cell;
}

void SearchListPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    if (ip.row < 0 || std::size_t(ip.row) >= poiList().size()) return;
    // A copy: the delegate may change what this page shows.
    const mapkit::MBPoiRecord place = poiList()[std::size_t(ip.row)];
    if (delegate_) delegate_->setPoinOnMap(place);
    if (auto nav = navigationController()) nav->popViewController(true);
}

// ---- Sharing

std::string SearchListPage::shareText() const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& place : poiList()) entries.emplace_back(place.name, place.address.value_or(NearbyItem::kNoInfo));
    return ResultList::numberedShareText("在附近找 " + searchKeyword_ + "：", entries);
}
