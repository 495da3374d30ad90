#pragma once

// The plan map (title "公交线路"): one plan on the map kit's map view. The
// bus legs are one line and the walks another, each leg a piece of its line
// (held and drawn as one, however many legs the plan has); the trip's start
// and end are two markers (from the points and names the plan detail stores
// under "beiginOverpoint" just before the push), and every station of the
// bus legs is a marker whose callout opens the station board. The page draws once: a short thread hands
// the drawing to the main thread and ends; the station markers follow on the
// next pass of the main loop. Two buttons zoom.
//
// The opener sets the inputs before the push: the plan's point records (one
// per bus leg, "vehicle"), its walk records ("walk") and its item record
// ("station": the stations of each leg).
//
// A plan may name more stations than a map can show (a reply of megabytes
// names a hundred thousand): the page reads them all once, and the map holds
// a marker for each while there are at most kMostStationMarkers; beyond that
// only for the stations near what it shows (within a screen of it on every
// side), at most kMostStationMarkers of them, those nearest the map's centre
// first, following the map as it moves and zooms.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "mapkit/MBMapView.h"
#include "shell/BasePage.h"
#include "ui/Button.h"

class lineMap : public BasePage, public mapkit::MBMapViewDelegate {
public:
    // The kit's colour words of the lines and labels.
    static constexpr std::uint32_t kBusLineColor = 0xfff74710u;  // opaque blue
    static constexpr std::uint32_t kWalkLineColor = 0x990000ffu; // red, partly clear
    static constexpr std::uint32_t kLabelColor = 0xfff74710u;
    static constexpr int kBusLineStyle = 6;
    static constexpr float kLineWidth = 5.0f;
    // More than a screen shows apart (icons with their names), and few
    // enough that a frame draws them at ease.
    static constexpr std::size_t kMostStationMarkers = 200;

    // A station marker and the StationID it stands for, as the plan gave it.
    struct StationMarker {
        std::shared_ptr<mapkit::MBAnnotation> marker;
        std::string stationID;
    };

    ~lineMap() override;

    // ---- Inputs
    // The plan's walk records, point records (one per bus leg) and item record.
    void setWalkArray(const foundation::Value& v) { walkArray_ = v; }
    void setBusArray(const foundation::Value& v) { busArray_ = v; }
    void setHuanChengArray(const foundation::Value& v) { huanChengArray_ = v; }
    const foundation::Value& walkArray() const { return walkArray_; }
    const foundation::Value& busArray() const { return busArray_; }
    const foundation::Value& huanChengArray() const { return huanChengArray_; }

    // ---- State
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    std::shared_ptr<ui::Button> zoomInButton() const { return zoomIn_; }
    std::shared_ptr<ui::Button> zoomOutButton() const { return zoomOut_; }
    // The station markers on the map now, in the plan's order.
    const std::vector<StationMarker>& stationMarkers() const { return stationMarkers_; }
    // Every station the plan names.
    std::size_t stationCount() const { return stations_.size(); }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewDidClose() override;

    // ---- Drawing
    // Body of the page's drawing thread: hands drawPlan to the main thread
    // and returns once it has run.
    static void drawingThread(std::weak_ptr<lineMap> page);
    // Lines, then the start and end markers; schedules the station markers.
    void drawPlan();
    void HuanChengRevisePoint();

    // ---- Buttons and the map
    void ZoomIn(ui::Button& sender);
    void ZoomOut(ui::Button& sender);
    void onAnnotationClicked(mapkit::MBMapView& view, mapkit::MBAnnotation& annotation, int area) override;
    void onRegionChanged(mapkit::MBMapView& view) override;
    void buttonPressed() override;
    void rightBtnPressed() {}

private:
    // A station of the plan, read from the "station" text (views into stationText_).
    struct PlanStation {
        std::string_view nameField, idField;
        mapkit::MapPoint point;
        int icon = 0;
    };
    // The station markers for the stations near what the map shows.
    void showStationsInSight();
    // The plan's stations and their markers forgotten (the map's own annotations stay).
    void forgetStations();
    std::shared_ptr<mapkit::MBAnnotation> makeStationMarker(const PlanStation& station) const;
    // One line for the legs under key of the records (each "lon,lat" points
    // joined by ";"), each leg of two points or more a piece of it.
    void addLegs(const foundation::Value& records, const char* key, bool busLegs);
    void addEndMarker(int zLevel, int icon, const std::string& pointText, const std::string& title,
                      const std::string& name);

    foundation::Value walkArray_ = foundation::Value::array();
    foundation::Value busArray_ = foundation::Value::array();
    foundation::Value huanChengArray_ = foundation::Value::dictionary();

    std::shared_ptr<mapkit::MBMapView> mapView_;
    std::shared_ptr<ui::Button> zoomIn_, zoomOut_;
    std::vector<StationMarker> stationMarkers_;
    std::string stationText_;
    std::vector<PlanStation> stations_;
    // The plan's index of each marker in stationMarkers_, in the same order.
    std::vector<std::size_t> markerStations_;
    // Stations whose callout showed when their marker left the map.
    std::vector<std::size_t> shownCallouts_;
    // What the map showed when the markers were last chosen.
    struct Sight {
        mapkit::MapPoint center;
        double zoom = -1, heading = 0;
        ui::Size size;
        bool operator==(const Sight&) const = default;
    };
    Sight sight_;
    // The station markers' call on the pass after the drawing.
    std::shared_ptr<foundation::Timer> stationsCall_;
    bool closed_ = false;
};
