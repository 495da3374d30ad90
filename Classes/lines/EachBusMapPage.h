#pragma once

// The line map: one direction of a line on the map kit's map view, with a
// start and an end marker, a marker for every station, one polyline per
// stretch between consecutive stations shaped from the line's geometry reply,
// and the buses now running on it. A repeating timer on the main run loop
// (the rider's refresh period) asks for the buses and the stretch conditions,
// which recolour the stretches; it starts with the first drawing, pauses
// while the page is off screen and stops when the page closes. The direction
// button switches between the two directions, two buttons zoom, and a
// station's callout opens the station board.
//
// The opener sets the inputs before the push: the title (the line's name as
// the line detail shows it), the RouteID, the line's two direction records
// (the down one empty for a line with one direction) and the direction to
// show first ("上行" or "下行").

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "mapkit/MBMapView.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/BasePage.h"
#include "ui/Button.h"

class EachBusMapPage : public BasePage, public mapkit::MBMapViewDelegate {
public:
    // Stretch colours by condition (the kit's colour words).
    static constexpr std::uint32_t kFreeFlowing = 0xff39bf50u;  // green
    static constexpr std::uint32_t kSlow = 0xff199fffu;         // orange
    static constexpr std::uint32_t kCongested = 0xff3030f2u;    // red
    static constexpr std::uint32_t kStationText = 0xfff74710u;  // blue
    static constexpr int kDirectionButtonTag = 999;
    static std::uint32_t conditionColor(std::int64_t condition);
    // The tag of the bus at this index of a live reply: "19871126" followed
    // by the index, read as an integer; nothing once that no longer fits
    // 32 bits (from index 100 on).
    static std::optional<std::int32_t> busTag(std::size_t index);

    ~EachBusMapPage() override;

    // ---- Inputs
    void setUpInfoDict(foundation::Value v) { upInfoDict_ = std::make_shared<const foundation::Value>(std::move(v)); }
    void setDowmInfoDict(foundation::Value v) { dowmInfoDict_ = std::make_shared<const foundation::Value>(std::move(v)); }
    // The opener's own directions, shared read-only rather than copied.
    void setUpInfoDict(std::shared_ptr<const foundation::Value> v) { if (v) upInfoDict_ = std::move(v); }
    void setDowmInfoDict(std::shared_ptr<const foundation::Value> v) { if (v) dowmInfoDict_ = std::move(v); }
    void setRouteID(const std::string& v) { routeID_ = v; }
    void setDownUp(const std::string& v) { downUp_ = v; }
    void setSelectTitle(const std::string& v) { selectTitle_ = v; }
    const foundation::Value& upInfoDict() const { return *upInfoDict_; }
    const foundation::Value& dowmInfoDict() const { return *dowmInfoDict_; }
    const std::string& routeID() const { return routeID_; }
    const std::string& downUp() const { return downUp_; }
    const std::string& selectTitle() const { return selectTitle_; }

    // ---- State
    const foundation::Value::Array& infoArray() const { return *infoArray_; }
    const foundation::Value::Array& Brokenline_array() const { return brokenlineArray_; }
    const foundation::Value& updownBrokenline_dict() const;
    const std::string& Segmentid() const { return segmentid_; }
    const foundation::Value::Array& realTimeArray() const { return realTimeArray_; }
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }
    unsigned ismax() const { return ismax_; }
    unsigned isFished() const { return isFished_; }
    std::shared_ptr<foundation::Timer> timer() const { return timer_; }
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    std::shared_ptr<ui::Button> directionButton() const { return directionButton_; }
    std::shared_ptr<ui::Button> zoomInButton() const { return zoomIn_; }
    std::shared_ptr<ui::Button> zoomOutButton() const { return zoomOut_; }
    // The markers of the shown buses and of the shown stations, in the order added.
    const std::vector<std::shared_ptr<mapkit::MBAnnotation>>& busMarkers() const { return busMarkers_; }
    const std::vector<std::shared_ptr<mapkit::MBAnnotation>>& stationMarkers() const { return stationMarkers_; }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidClose() override;

    // ---- Geometry
    void getRequestAPI();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    // Draws the shown direction; the number is not used.
    void Revise(int direction);

    // ---- Live positions
    void refreshTick();
    void requestFinished1(net::HttpRequest& request);
    void requestFailed1(net::HttpRequest& request);
    // A live reply as made where it is read: its buses (moved out of the
    // reply), their markers' positions and texts, what changed against the
    // buses the map shows, and the last stretch condition of each station tag.
    struct BusMarker {
        mapkit::MapPoint at;
        std::string title, subTitle;
        bool operator==(const BusMarker&) const = default;
    };
    // The buses' markers the map shows, as the reply that placed them made
    // them, and which showing that is: the base a new reply is compared to.
    struct LiveBase {
        std::weak_ptr<const std::vector<BusMarker>> markers;
        std::uint64_t generation = 0;
    };
    struct LiveRows {
        foundation::Value::Array buses;
        std::vector<BusMarker> markers;
        // The buses' markers, made as new ones (for the buses the map has none for yet).
        std::vector<std::shared_ptr<mapkit::MBAnnotation>> fresh;
        // The showing compared to (0: none, every kept marker takes on its
        // new looks), and the buses of it whose markers look otherwise now.
        std::uint64_t base = 0;
        std::vector<std::uint32_t> changed;
        bool hasConditions = false;  // the reply lists conditions
        std::vector<std::pair<std::int32_t, std::int64_t>> conditions;
    };
    // line: the line's name the markers' subtitles show; base: what the map
    // shows (liveBase() when the request was sent).
    static LiveRows liveRows(foundation::Value reply, const std::string& line, const LiveBase& base);
    static LiveRows liveRows(foundation::Value reply, const std::string& line);
    LiveBase liveBase() const { return {shownBuses_, shownGeneration_}; }
    // Shows a live reply: the buses and the stretch conditions.
    void takeLiveRows(LiveRows rows);

    // ---- Buttons and the map
    void rightBtnPressed(ui::Button& sender);
    void ZoomIn(ui::Button& sender);
    void ZoomOut(ui::Button& sender);
    void onAnnotationClicked(mapkit::MBMapView& view, mapkit::MBAnnotation& annotation, int area) override;
    void buttonPressed() override;

private:
    void buildScreen();
    // Sends the live request; force: even while one is in flight (which it cancels).
    void sendLiveRequest(bool force);
    void timerFired(foundation::Timer& timer);
    void releaseLiveRequest();
    void removeOverlay();
    // The points of each stretch of a direction (stretch i from station i
    // to i + 1), its shape taken from the geometry entry when it has one.
    static std::vector<std::vector<mapkit::MapPoint>> stretchPoints(const foundation::Value::Array& stations,
                                                                    const foundation::Value& entry);
    void addStretch(std::vector<mapkit::MapPoint> points, const std::string& stationID);
    void recolourStretches(const std::vector<std::pair<std::int32_t, std::int64_t>>& conditions);
    void placeBuses(LiveRows& rows);
    // Forgets what the map shows of the buses: a new direction is drawn.
    void forgetShownBuses();
    // Adds the next batch of the reply's new bus markers, and asks for the
    // one after it on a later pass of the main loop.
    void addBusBatch();
    // Forgets the new bus markers of a reply not yet added (a newer reply,
    // another direction or the page's close replaces them).
    void dropPendingBuses();
    static std::shared_ptr<mapkit::MBAnnotation> makeMarker(int zLevel, mapkit::MapPoint pos, int icon);

    std::shared_ptr<const foundation::Value> upInfoDict_ =
        std::make_shared<const foundation::Value>(foundation::Value::dictionary());
    std::shared_ptr<const foundation::Value> dowmInfoDict_ =
        std::make_shared<const foundation::Value>(foundation::Value::dictionary());
    std::string routeID_, downUp_, selectTitle_;

    // The stations of the direction drawn, shared with it; the geometry
    // reply's entries, moved in; which of them the drawing follows.
    std::shared_ptr<const foundation::Value::Array> infoArray_ = std::make_shared<const foundation::Value::Array>();
    foundation::Value::Array brokenlineArray_;
    // The geometry reply as made where it is read: its entries, and the
    // stretches' points of the up (0) and down (1) directions.
    struct GeometryRows {
        foundation::Value::Array entries;
        std::vector<std::vector<std::vector<mapkit::MapPoint>>> stretches;
    };
    std::vector<std::vector<std::vector<mapkit::MapPoint>>> stretchPoints_;
    std::optional<std::size_t> drawnBrokenline_;
    std::string segmentid_;
    foundation::Value::Array realTimeArray_;
    // The geometry request, and the live requests: only the newest live
    // request's reply shows (formRequest_ is that request).
    net::ReplyOrder geometry_;
    net::ReplyOrder live_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    unsigned ismax_ = 0;
    unsigned isFished_ = 0;
    std::shared_ptr<foundation::Timer> timer_;
    // The delayed calls of loading: the geometry request and the first live request.
    std::shared_ptr<foundation::Timer> geometryCall_, firstLiveCall_;
    std::string rememberedTitle_;
    bool closed_ = false;

    std::shared_ptr<mapkit::MBMapView> mapView_;
    std::shared_ptr<ui::Button> directionButton_, zoomIn_, zoomOut_;
    std::vector<std::shared_ptr<mapkit::MBAnnotation>> busMarkers_;
    // The models of the bus markers, one per marker shown or still to be
    // added, and which showing they are (each reply, and each drawing of a
    // direction, is a new one).
    std::shared_ptr<const std::vector<BusMarker>> shownBuses_;
    std::uint64_t shownGeneration_ = 1;
    // Bus markers whose callout the rider opened since the last reply (of
    // busMarkers_): a reply shows every bus as a new marker, without one.
    std::vector<mapkit::MBAnnotation*> busCallouts_;
    // A reply's new bus markers, by bus: those from busMarkers_.size() on
    // are still to be added. A reply of more buses than a batch adds them a
    // batch a pass, so that no pass of the main loop takes them all; one of
    // fewer adds them at once. busBatches_ tells a stale batch call.
    static constexpr std::size_t kBusBatch = 4096;
    std::vector<std::shared_ptr<mapkit::MBAnnotation>> pendingBuses_;
    std::uint64_t busBatches_ = 0;
    std::vector<std::shared_ptr<mapkit::MBAnnotation>> stationMarkers_;
    // The stretches drawn, in order; the station tag each begins at, as an
    // index into the groups of stretches sharing that tag.
    std::vector<std::shared_ptr<mapkit::MBPolylineOverlay>> stretches_;
    std::unordered_map<std::int32_t, std::size_t> stretchGroups_;
    std::vector<std::size_t> stretchGroupOf_;
};
