#pragma once

// The "地图" tab of the search container: the places the map kit finds for
// the rider's search text around the city's centre (the centre a new map
// view starts at), page by page; a tap on a place hands it back, with the
// field number, to the container, which passes it on to the trip page.
//
// The page listens to the kit's one shared place query while it is the
// query's delegate; each page of results replaces the list. Pulling up near
// the end of the list asks for the next page while the query has one. The
// search text "当前位置" searches nothing. The page shows no message of its
// own: a failed search or one without results leaves the list as it is.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapkit/MBMapView.h"
#include "mapkit/MBPoiQuery.h"
#include "trip/PlaceQueryListPage.h"

// The container's side: receives the chosen place.
class LuMapMoHuDelegate {
public:
    virtual ~LuMapMoHuDelegate() = default;
    virtual void setPoinOnMap(const mapkit::MBPoiRecord& place, std::uint64_t number) = 0;
};

class LuMapMoHu : public PlaceQueryListPage {
public:
    static constexpr const char* kCurrentPlace = "当前位置";
    static constexpr const char* kReuseIdentifier = "Cell";

    // ---- Inputs, set by the container before the view loads
    void setStationName(const std::string& text) { StationName_ = text; }
    const std::string& StationName() const { return StationName_; }
    void setNumuber(std::uint64_t number) { numuber_ = number; }
    std::uint64_t numuber() const { return numuber_; }
    void setDelegate(std::weak_ptr<LuMapMoHuDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- State, as the rider sees it
    // The hidden map view whose centre the search goes around.
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }

    // ---- Operations
    // Sets the shared query up for this page and searches.
    void ADDlumapmap();
    // Sends the keyword search around the hidden map's centre.
    void sousuola();

    // ---- Life cycle and list
    void viewDidLoad() override;
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

private:
    std::string StationName_;
    std::uint64_t numuber_ = 0;
    std::weak_ptr<LuMapMoHuDelegate> delegate_;
    std::shared_ptr<mapkit::MBMapView> mapView_;
};
