#include "trip/LuMapMoHu.h"

#include "shell/AppConfig.h"
#include "trip/LuMapMoHuCell.h"

void LuMapMoHu::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    takeQuery();
    // The list fills the page's view (the container's tab area), so that its
    // last rows and the footer can be scrolled into sight.
    setUpList();
    ADDlumapmap();
}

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

// ---- Rows

int LuMapMoHu::numberOfRows(ui::TableView&, int) { return int(poiList().size()); }

double LuMapMoHu::heightForRow(ui::TableView&, ui::IndexPath) { return LuMapMoHuCell::kHeight; }

std::shared_ptr<ui::TableViewCell> LuMapMoHu::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<LuMapMoHuCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = std::make_shared<LuMapMoHuCell>(kReuseIdentifier);
    if (std::size_t(ip.row) < poiList().size()) cell->setpoiFavorite(poiList()[std::size_t(ip.row)]);
    return cell;
}

void LuMapMoHu::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    if (std::size_t(ip.row) >= poiList().size()) return;
    // A copy: the container may close this page while it handles the place.
    const mapkit::MBPoiRecord place = poiList()[std::size_t(ip.row)];
    if (auto d = delegate_.lock()) d->setPoinOnMap(place, numuber_);
}
