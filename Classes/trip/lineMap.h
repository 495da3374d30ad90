#pragma once

// The plan map (title "公交线路"): one plan on the map kit's map view. The
// bus legs are one line and the walks another, each leg a piece of its line
// (held and drawn as one, however many legs the plan has); the trip's start
// and end are two markers (from the points and names the plan detail stores
// under "beiginOverpoint" just before the push), and every station of the
// bus legs is a marker whose callout opens the station board. The page draws once: a short thread reads
// the plan's points and stations (a plan of megabytes reads for a while, and
// never on the main thread), then hands the drawing to the main thread and
// ends; the station markers follow on the next pass of the main loop. Two
// buttons zoom.
//
// The opener sets the inputs before the push: the plan detail shares its
// plans and names the plan shown; other openers set the plan's point records
// (one per bus leg, "vehicle"), its walk records ("walk") and its item record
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
#include "trip/PlanReply.h"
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
    // Plan k of a reply's plans, shared with the plan detail.
    void setPlan(std::shared_ptr<const plans::PlanLists> lists, std::size_t k);
    // The plan's walk records, point records (one per bus leg) and item record.
    void setWalkArray(const foundation::Value& v);
    void setBusArray(const foundation::Value& v);
    void setHuanChengArray(const foundation::Value& v);
    // A list (records) or a record; an empty one when the plan has none.
    const foundation::Value& walkArray() const;
    const foundation::Value& busArray() const;
    const foundation::Value& huanChengArray() const;

    // ---- State
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    std::shared_ptr<ui::Button> zoomInButton() const { return zoomIn_; }
    std::shared_ptr<ui::Button> zoomOutButton() const { return zoomOut_; }
    // The station markers on the map now, in the plan's order.
    const std::vector<StationMarker>& stationMarkers() const { return stationMarkers_; }
    // Every station the plan names.
    std::size_t stationCount() const { return stations_ ? stations_->size() : 0; }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewDidClose() override;

    // ---- Drawing
    struct Prepared;
    // Body of the page's drawing thread: reads plan k of lists, hands drawPlan
    // to the main thread and returns once it has run.
    static void drawingThread(std::weak_ptr<lineMap> page, std::shared_ptr<const plans::PlanLists> lists,
                              std::size_t k);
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

    // A station of the plan, read from the "station" text (views into the
    // plan's text, which the page holds).
    struct PlanStation {
        std::string_view nameField, idField;
        mapkit::MapPoint point;
        int icon = 0;
    };

private:
    // Reads plan k of lists into its lines and stations.
    static std::shared_ptr<const Prepared> prepare(std::shared_ptr<const plans::PlanLists> lists, std::size_t k);
    // The plan's own lists with one of its inputs changed (other openers).
    void setInput(int which, const foundation::Value& v);
    // The station markers for the stations near what the map shows.
    void showStationsInSight();
    // The plan's stations and their markers forgotten (the map's own annotations stay).
    void forgetStations();
    std::shared_ptr<mapkit::MBAnnotation> makeStationMarker(const PlanStation& station) const;
    // One line for the legs of a kind, each leg a piece of it.
    struct Legs;
    void addLegs(const Legs& legs, bool busLegs);
    void addEndMarker(int zLevel, int icon, const std::string& pointText, const std::string& title,
                      const std::string& name);

    std::shared_ptr<const plans::PlanLists> lists_ = std::make_shared<const plans::PlanLists>();
    std::size_t plan_ = 0;
    // What the drawing thread read of the plan.
    std::shared_ptr<const Prepared> prepared_;

    std::shared_ptr<mapkit::MBMapView> mapView_;
    std::shared_ptr<ui::Button> zoomIn_, zoomOut_;
    std::vector<StationMarker> stationMarkers_;
    std::shared_ptr<const std::vector<PlanStation>> stations_;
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
