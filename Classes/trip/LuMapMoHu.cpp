#include "trip/LuMapMoHu.h"

#include "shell/AppConfig.h"
#include "trip/LuMapMoHuCell.h"

LuMapMoHu::~LuMapMoHu() {
    // The query may still name this page (a page not closed by its container).
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

void LuMapMoHu::takeQuery() {
    auto& query = mapkit::MBPoiQuery::sharedInstance();
    query.setParams(mapkit::MBPoiQueryParams::defaultParams());
    query.setMode(0);
    query.setDelegate(std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(sharedAs<LuMapMoHu>()));
}

void LuMapMoHu::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    takeQuery();
    // The list fills the page's view (the container's tab area), so that its
    // last rows and the footer can be scrolled into sight.
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::SeparatorStyle::None);
    installHeaderAndFooter(false);
    setCanLoadMore(mapkit::MBPoiQuery::sharedInstance().hasNextPage());
    ADDlumapmap();
}

void LuMapMoHu::viewDidClose() { mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this()); }

void LuMapMoHu::ADDlumapmap() {
    // Never shown: a new map view's centre is the city's, which the search goes around.
    mapView_ = std::make_shared<mapkit::MBMapView>(view()->bounds());
    takeQuery();
    mapkit::MBPoiQuery::sharedInstance().setRegionId(AppConfig::current().mapRegionId());
    sousuola();
}

void LuMapMoHu::sousuola() {
    if (StationName_ == kCurrentPlace) return;
    mapkit::MBPoiQuery::sharedInstance().queryNearbyKeyword(StationName_, mapView_->worldCenter());
}

void LuMapMoHu::onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) {
    if (isClosed()) return;
    poiList_ = page;
    // Further pages are offered as soon as the query has one.
    if (!isLoadingMore()) {
        setCanLoadMore(query.hasNextPage());
        footer->infoLabel()->setHidden(!canLoadMore());
    }
    tableView()->reloadData();
}

// ---- Rows

int LuMapMoHu::numberOfRows(ui::TableView&, int) { return int(poiList_.size()); }

double LuMapMoHu::heightForRow(ui::TableView&, ui::IndexPath) { return LuMapMoHuCell::kHeight; }

std::shared_ptr<ui::TableViewCell> LuMapMoHu::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<LuMapMoHuCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = std::make_shared<LuMapMoHuCell>(kReuseIdentifier);
    if (std::size_t(ip.row) < poiList_.size()) cell->setpoiFavorite(poiList_[std::size_t(ip.row)]);
    return cell;
}

void LuMapMoHu::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    if (std::size_t(ip.row) >= poiList_.size()) return;
    // A copy: the container may close this page while it handles the place.
    const mapkit::MBPoiRecord place = poiList_[std::size_t(ip.row)];
    if (auto d = delegate_.lock()) d->setPoinOnMap(place, numuber_);
}

// ---- Pulling the list

// There is no header to show a refresh: it completes on the next pass.
void LuMapMoHu::refresh() { later(*this, &LuMapMoHu::refreshCompletedStep); }
void LuMapMoHu::refreshCompletedStep() { refreshCompleted(); }

void LuMapMoHu::loadMore() { later(*this, &LuMapMoHu::loadMoreCompletedStep); }

// The next page arrives later through the query's report and replaces the list.
void LuMapMoHu::loadMoreCompletedStep() {
    auto& query = mapkit::MBPoiQuery::sharedInstance();
    query.nextPage();
    setCanLoadMore(query.hasNextPage());
    loadMoreCompleted();
}
