/*
 * Shows one server search's items in a plain list, numbered from 1. A tapped item goes to the
 * delegate and the page pops, and the share text is built from the same items. The items sit
 * behind a shared const pointer. When the list is replaced or the page dies, the old pointer goes
 * to the shared reply reader, so the last release happens there. busOrICOrCycle_ chooses the keys
 * for both the rows and the share text, so it is set before the list shows.
 */
#include "trip/OtherNearByListPage.h"

#include <utility>

#include "foundation/Format.h"
#include "net/ReplyReader.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "trip/OtherNeraByCell.h"
#include "trip/ResultListParts.h"
#include "ui/NavigationController.h"

// The list is handed to the reply reader instead of being released here.
OtherNearByListPage::~OtherNearByListPage() { net::ReplyReader::shared().letGo(std::move(poiList_)); }

void OtherNearByListPage::setPoiList(const foundation::Value& list) {
    // itemsOf keeps only the object entries, so a reply that is not an array gives an empty list.
    sharePoiList(std::make_shared<const foundation::Value>(NearbyItem::itemsOf(list)));
}

void OtherNearByListPage::sharePoiList(std::shared_ptr<const foundation::Value> items) {
    // A null pointer becomes an empty array, so poiList() can always dereference poiList_.
    if (!items) items = std::make_shared<const foundation::Value>(foundation::Value::array());
    // exchange installs the new list first and then hands the old one to the reader.
    net::ReplyReader::shared().letGo(std::exchange(poiList_, std::move(items)));
}

void OtherNearByListPage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "周边");
    // The list fills the page's view, which ends at the bottom of the screen
    // below the bar, so that its last rows can be reached.
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::SeparatorStyle::None);
    // No header, because this list never reloads.
    installHeaderAndFooter(false);
    setCanLoadMore(false);
    table->reloadData();
    goSet();
}

// ---- Rows

int OtherNearByListPage::numberOfRows(ui::TableView&, int) { return int(poiList().count()); }

double OtherNearByListPage::heightForRow(ui::TableView&, ui::IndexPath) { return OtherNeraByCell::kHeight; }

std::shared_ptr<ui::TableViewCell> OtherNearByListPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<OtherNeraByCell>(table.dequeueReusableCell(OtherNeraByCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<OtherNeraByCell>();
    // The row index is checked against the count, so a stale index cannot read past the end.
    if (ip.row >= 0 && std::size_t(ip.row) < poiList().count()) {
        cell->setLineNum(ip.row + 1, poiList()[std::size_t(ip.row)], busOrICOrCycle_);
    }
    return cell;
}

void OtherNearByListPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    if (ip.row < 0 || std::size_t(ip.row) >= poiList().count()) return;
    // A copy: the delegate may change what this page shows.
    const foundation::Value item = poiList()[std::size_t(ip.row)];
    if (delegate_) delegate_->setOtherPoinOnMap(item);
    // Without a navigation controller the page stays where it is.
    if (auto nav = navigationController()) nav->popViewController(true);
}

// ---- The list base's hooks: nothing to load, so each completes on the next pass.

void OtherNearByListPage::refresh() { later(*this, &OtherNearByListPage::refreshStep); }
void OtherNearByListPage::refreshStep() { refreshCompleted(); }
void OtherNearByListPage::loadMore() { later(*this, &OtherNearByListPage::loadMoreStep); }
void OtherNearByListPage::loadMoreStep() { loadMoreCompleted(); }

// ---- Menu and sharing

void OtherNearByListPage::goSet() { addShareMenu(); }

std::string OtherNearByListPage::shareText() const {
    const auto* keys = NearbyItem::keysOf(busOrICOrCycle_);
    std::vector<std::pair<std::string, std::string>> entries;
    // For an unknown kind there are no entries and the label is empty, so the text is just the
    // heading.
    if (keys) {
        for (const auto& item : poiList().arrayItems()) {
            // A missing name gives an empty text, and a missing address gives kNoInfo.
            entries.emplace_back(NearbyItem::textOf(item, keys->name).value_or(""),
                                 NearbyItem::textOf(item, keys->address).value_or(NearbyItem::kNoInfo));
        }
    }
    return ResultList::numberedShareText(foundation::format("在附近找 %@：", keys ? keys->label : ""), entries);
}
