#pragma once

// The nearby page ("周边"): a map with the rider's own position, where a tap
// names a point and a marker's callout either plans a trip from the rider to
// that point or opens the nearby-search panel around it. The panel searches
// the operator's stations, card top-up outlets and hire-bike points (server
// requests) or the map kit's places of a category or a typed keyword; the
// place field of the top strip searches the server's places and the kit's at
// once, around the rider, and lists the server's first. Results open as
// lists; a row chosen there comes back as the one result marker on the map.
//
// One search runs at a time: a new one cancels the previous request with its
// callbacks cleared and leaves unheard the kit's answers of earlier
// searches, so an old answer never lands under the new search's kind.
//
// Positions: the rider's own fixes and the own-position button are named by
// one reverse geocoder, taps by another; only the first own name after a
// (re)start marks "我的位置" and becomes the app-wide rider position, an answer
// to a tap always shows a place. A single map tap is looked at 0.3 s later; a
// double tap, or the tap of a touch that clicked a callout, names nothing.
// Main thread only; nothing reaches the page once it has closed.
//
// A server search may answer with thousands of results: they are read where
// the reply is read (a reply reader for one over 64 KB), shared with the list
// that shows them rather than copied, and let go of on a reply reader.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "mapkit/MBAnnotation.h"
#include "mapkit/MBLocationService.h"
#include "mapkit/MBMapView.h"
#include "mapkit/MBPoiQuery.h"
#include "mapkit/MBReverseGeocoder.h"
#include "net/HttpRequest.h"
#include "shell/NearbyPanel.h"
#include "shell/NewsBarPage.h"
#include "trip/MapTapCheck.h"
#include "trip/OtherNearByListPage.h"
#include "trip/SearchListPage.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/TextField.h"

class NearByBuildingPage : public NewsBarPage,
                           public NearbyPanelOwner,
                           public ui::ActionSheetDelegate,
                           public mapkit::MBMapViewDelegate,
                           public mapkit::MBLocationServiceDelegate,
                           public mapkit::MBReverseGeocoderDelegate,
                           public mapkit::MBPoiQueryDelegate,
                           public SearchListPageDelegate,
                           public OtherNearByListPageDelegate {
public:
    static constexpr const char* kOwnTitle = "我的位置";
    static constexpr double kPanelCloseSeconds = 0.3;
    static constexpr double kRequestTimeout = 15;
    static constexpr int kPlaceFieldBackground = 3;
    static constexpr int kPlaceField = 4;
    static constexpr int kListButton = 11;
    static constexpr int kLastPlanButton = 100;
    static constexpr int kPanelField = 12;
    static constexpr int kRangeButton = 13;
    // The top-bar search always asks the server within this radius.
    static constexpr int kPlaceSearchRange = 1000;
    static constexpr std::size_t kMaxFieldCharacters = 20;
    // Marker icons.
    static constexpr int kResultIcon = 1001;
    static constexpr int kSearchAroundButton = 101;

    // The search kinds.
    enum Kind : std::int64_t {
        kStations = 0,
        kCardOutlets = 1,
        kHireBikes = 2,
        kFood = 3,
        kLodging = 4,
        kBanks = 5,
        kLeisure = 6,
        kPlaceSearch = 7,
        kKeyword = 8,
    };

    ~NearByBuildingPage() override;

    // ---- State, as the tests see it
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    std::shared_ptr<mapkit::MBLocationService> gpsLocation() const { return gpsLocation_; }
    // The one position marker: a fix, the located rider or a named point.
    std::shared_ptr<mapkit::MBAnnotation> annotationTitle() const { return annotationTitle_; }
    // The chosen result's marker, if one stands on the map.
    std::shared_ptr<mapkit::MBAnnotation> resultMarker() const;
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }
    std::int64_t busOrICOrCycle() const { return busOrICOrCycle_; }
    std::int64_t searchRange() const { return searchRange_; }
    const std::string& searchKeyword() const { return searchKeyword_; }
    // The items of the last search of kinds 0 to 2.
    const foundation::Value& infoArray() const { return *infoArray_; }
    const std::vector<mapkit::MBPoiRecord>& zhoubianPoiFavorites() const { return zhoubian_poiFavorites_; }
    bool isSearchServiceReturn() const { return isSearchServiceReturn_; }
    bool isSearchLumapReturn() const { return isSearchLumapReturn_; }
    mapkit::MapPoint point() const { return point_; }
    std::int64_t selet() const { return selet_; }
    std::int64_t seletNum() const { return seletNum_; }
    bool isAnnotationClicking() const { return tapCheck_.isAnnotationClicking(); }
    const foundation::Value& sartPointDict() const { return sartPointDict_; }
    const foundation::Value& stopPointDict() const { return stopPointDict_; }

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidClose() override;

    // ---- Searches
    void zhouBianBtnPressed(ui::Button& sender) override;
    void SearchPlace(ui::Button& sender);
    void myPlaceFanweiPressed() override;
    void actionSheetDidDismiss(ui::ActionSheet& sheet, int index) override;
    void listOrMap(ui::Button& sender);
    void showSearchResult();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    // A touch on the page itself, outside its controls and the map.
    void backgroundTapped();

    // ---- Map side
    void myLocation(ui::Button& sender);
    void myExport(ui::Button& sender);
    void ZoomIn(ui::Button& sender);
    void ZoomOut(ui::Button& sender);
    void gohistory(ui::Button& sender);
    void setStartStopPoint(bool isStart, const foundation::Value& hasPoint, const foundation::Value& stationID,
                           const foundation::Value& stationName, const foundation::Value& stationMemo,
                           const foundation::Value& longitude, const foundation::Value& latitude);
    void openBusRoutesPage();
    // The tap check, 0.3 s after a tap.
    void mapViewTap();

    // ---- Hand-backs of the result lists
    void setPoinOnMap(const mapkit::MBPoiRecord& place) override;
    void setOtherPoinOnMap(const foundation::Value& item) override;

    // ---- Text fields (the place field and the panel's keyword field)
    bool textFieldShouldBeginEditing(ui::TextField&) override { return true; }
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool shouldChangeCharacters(ui::TextField& field, std::size_t location, std::size_t length,
                                const std::string& replacement) override;

    // ---- Map kit reports
    void onLocationUpdated(mapkit::MBLocationService& source, mapkit::MapPoint position) override;
    void onReverseGeocodeSucceeded(mapkit::MBReverseGeocoder& geocoder, mapkit::MapPoint position,
                                   const std::string& name) override;
    void onReverseGeocodeFailed(mapkit::MBReverseGeocoder& geocoder, mapkit::MapPoint position) override;
    void onTapped(mapkit::MBMapView& view, int tapCount, mapkit::MapPoint pos) override;
    void onAnnotationClicked(mapkit::MBMapView& view, mapkit::MBAnnotation& annotation, int area) override;
    void onPoiSearchStarted(mapkit::MBPoiQuery& query) override;
    void onPoiSearchFailed(mapkit::MBPoiQuery& query) override;
    void onPoiSearchNoResult(mapkit::MBPoiQuery& query) override;
    void onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) override;

private:
    void buildLayout();
    std::shared_ptr<ui::Button> addSideButton(double x, double y, int tag, const std::string& image,
                                              void (NearByBuildingPage::*action)(ui::Button&));
    void toast(const std::string& text);
    void showOverlay();
    void removeOverlay();
    void setListButtonHidden(bool hidden);
    void closePanelAnimated();
    // A new search: the previous request cancelled, earlier kit answers unheard.
    void beginSearch(std::int64_t kind);
    void startKitSearch(const std::string& keyword, mapkit::MapPoint center);
    // Asks the server for the search under way (kind busOrICOrCycle_).
    void startRequest(const std::string& url);
    void releaseFormRequest();
    // Lets go of the results of the last server search.
    void forgetResults();
    // Whether a kit report belongs to the search under way.
    bool acceptsKitReport() const;
    void pushPlaceList(std::shared_ptr<const std::vector<mapkit::MBPoiRecord>> list);
    // Replaces the position marker.
    void placePositionMarker(mapkit::MapPoint pos, int icon, const std::string& title, bool withButtons);
    void removeMarkersButPosition();
    void placeResult(mapkit::MapPoint pos, const std::string& title, const std::string& subTitle);
    void stopListening();

    // Searches
    std::shared_ptr<const foundation::Value> infoArray_ = std::make_shared<const foundation::Value>(foundation::Value::array());
    // The server's places of the keyword search, until the kit's are in;
    // then both, in the list the page shows.
    std::vector<mapkit::MBPoiRecord> serverPlaces_;
    std::shared_ptr<const std::vector<mapkit::MBPoiRecord>> placeList_;
    std::vector<mapkit::MBPoiRecord> zhoubian_poiFavorites_;
    bool isSearchServiceReturn_ = false;
    bool isSearchLumapReturn_ = false;
    std::string searchKeyword_;
    std::int64_t searchRange_ = 0;
    std::int64_t busOrICOrCycle_ = 0;
    std::shared_ptr<net::HttpRequest> formRequest_;
    // Counts the searches started; a reply is heard only for the latest.
    std::uint64_t searchSerial_ = 0;
    // The search whose kit answer is awaited; 0 for none.
    std::uint64_t kitSearch_ = 0;

    // Map side
    std::shared_ptr<mapkit::MBMapView> mapView_;
    std::shared_ptr<mapkit::MBLocationService> gpsLocation_;
    // Names the rider's own fixes and the own-position button's point.
    std::shared_ptr<mapkit::MBReverseGeocoder> reverseGeocodeMgr_;
    // Names the tapped points.
    std::shared_ptr<mapkit::MBReverseGeocoder> tapGeocoder_;
    std::shared_ptr<mapkit::MBAnnotation> annotationTitle_;
    mapkit::MapPoint point_;
    std::int64_t selet_ = 0;
    std::int64_t seletNum_ = 1;
    MapTapCheck tapCheck_;
    foundation::Value sartPointDict_ = foundation::Value::dictionary();
    foundation::Value stopPointDict_ = foundation::Value::dictionary();

    std::shared_ptr<ui::TextField> placeField_;
    std::shared_ptr<ui::Button> listButton_, lastPlanButton_;
};
