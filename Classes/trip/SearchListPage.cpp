#include "trip/SearchListPage.h"

#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "trip/NearbyItem.h"
#include "trip/ResultListParts.h"
#include "trip/SearchListCell.h"
#include "ui/NavigationController.h"

SearchListPage::~SearchListPage() {
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

void SearchListPage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "周边");
    ResultList::takePlaceQuery(std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(sharedAs<SearchListPage>()));
    // The list fills the page's view, which ends at the bottom of the screen
    // below the bar, so that its last rows can be reached.
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::SeparatorStyle::None);
    installHeaderAndFooter(false);
    setCanLoadMore(mapkit::MBPoiQuery::sharedInstance().hasNextPage());
    table->reloadData();
    menu_ = PublicMethod::initPopupMenu(*this, {"分享", "意见反馈"}, {"share_btn.png", "advice_btn.png"}, true);
}

void SearchListPage::viewDidClose() {
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

// ---- Rows

int SearchListPage::numberOfRows(ui::TableView&, int) { return int(poiList_.size()); }

double SearchListPage::heightForRow(ui::TableView&, ui::IndexPath) { return SearchListCell::kHeight; }

std::shared_ptr<ui::TableViewCell> SearchListPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<SearchListCell>(table.dequeueReusableCell(SearchListCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<SearchListCell>();
    if (ip.row >= 0 && std::size_t(ip.row) < poiList_.size()) cell->setLineNum(ip.row + 1, poiList_[std::size_t(ip.row)]);
    return cell;
}

void SearchListPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    if (ip.row < 0 || std::size_t(ip.row) >= poiList_.size()) return;
    // A copy: the delegate may change what this page shows.
    const mapkit::MBPoiRecord place = poiList_[std::size_t(ip.row)];
    if (delegate_) delegate_->setPoinOnMap(place);
    if (auto nav = navigationController()) nav->popViewController(true);
}

// ---- Pulling the list

// There is no header to show a refresh: it completes on the next pass.
void SearchListPage::refresh() { later(*this, &SearchListPage::refreshStep); }
void SearchListPage::refreshStep() { refreshCompleted(); }

void SearchListPage::loadMore() { later(*this, &SearchListPage::loadMoreStep); }

// The next page arrives later through the query's report and replaces the
// rows. The query sends nothing while that page is already under way.
void SearchListPage::loadMoreStep() {
    auto& query = mapkit::MBPoiQuery::sharedInstance();
    query.nextPage();
    setCanLoadMore(query.hasNextPage());
    loadMoreCompleted();
}

void SearchListPage::onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) {
    if (isClosed()) return;
    poiList_ = page;
    // The footer offers more only while the query has a further page.
    if (!isLoadingMore()) {
        setCanLoadMore(query.hasNextPage());
        if (footer) footer->infoLabel()->setHidden(!canLoadMore());
    }
    tableView()->reloadData();
}

// ---- Menu, sharing, feedback

void SearchListPage::menuDidSelectItem(ui::FanOutMenu&, int index) {
    if (index == 0) goShare();
    if (index == 1) goAdvice();
}

void SearchListPage::goShare() {
    ResultList::showShareChoice(std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<SearchListPage>()));
}

void SearchListPage::alertViewDidDismiss(ui::AlertView& alert, int index) {
    if (auto isText = ResultList::shareChoiceOf(alert, index)) goShare(*isText);
}

void SearchListPage::goShare(bool isText) { PublicMethod::share(isText ? shareText() : std::string(), isText); }

std::string SearchListPage::shareText() const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& place : poiList_) entries.emplace_back(place.name, place.address.value_or(NearbyItem::kNoInfo));
    return ResultList::numberedShareText("在附近找 " + searchKeyword_ + "：", entries);
}

void SearchListPage::goAdvice() { ResultList::pushFeedback(*this, ResultList::kNearbyFeedbackPrefix); }
