#pragma once

// A map view: the map's state (centre, zoom level, heading, markers, lines)
// held for tests and drawn by the display over the city map of the kit's own
// data (MBCityMap). It reports the rider's taps to a weak delegate and follows
// the rider's drags and mouse wheel. Main thread only.
//
// Projection: equirectangular around the world centre, which sits in the
// middle of the view. Vertically one point is unitsPerPoint() map units,
// 4 * 2^(10 - zoom): at zoom 10, where every map page opens, one point is 4
// units (about 4.5 m), so a 320-point-wide phone shows about 1.4 km of the
// city, its streets some 130 points apart, and a line's stations with room
// for their names. Horizontally the same distance on the ground takes the same
// points: longitude units are scaled by the cosine of the centre's latitude.
// The zoom level is held within 0-20. The heading (degrees clockwise from
// north) is the direction that points up; it is 0, north up, unless a page
// sets it. Icons, labels and callouts stay upright.
//
// A drag pans the map: the point under the finger stays under it, so the
// world centre, the markers, callouts and lines move with the finger, up to
// the world's edge (180 degrees of longitude, 85 of latitude). The
// delegate is asked first (shouldBeginGesture); a drag it refuses leaves the
// map where it is. A notch of the mouse wheel zooms one level in (turned away
// from the rider) or out, animated, as the zoom buttons of the pages do; a
// refused gesture zooms nothing either; the parts of a notch a fine-stepped
// wheel turns add up while it turns one way. A drag is never a tap.
//
// Marker labels (icon texts) are never shortened: a label that would overlap
// a shown callout, another marker's icon or a label laid out before it is
// left out (iconTextFrame). Labels of the markers drawn on top come first.
//
// A tap on the view (the window hands it over through tapEnded):
//   - on a shown callout: onAnnotationClicked with area 2 on its left button
//     (when its style has one), area 4 anywhere else on it;
//   - else on a marker's icon: onAnnotationClicked with area 1;
//   - then, for every tap, whether it hit a marker or not: onTapped with the
//     tap count and the map point under the finger. Pages that act on map
//     taps tell the two apart by the click that came first.
// Callouts lie above icons; among markers the higher z-level lies on top, and
// for equal levels the one added later. A tap within 0.3 s and 20 points of
// the previous one counts as its second (third...) tap.
//
// What is drawn costs in proportion to what is near sight, not to what the
// map holds: markers are kept in a grid of the world, and the markers of the
// cells near sight (those that may reach within kNearSight points of the
// view) are laid out once for the view as it is (which callouts and labels show, where), kept until a marker,
// its texts, the centre, zoom, heading or the view's size change, and shared
// by the drawing, the labels and taps. A marker's texts are measured once,
// when they change. Lines out of sight are left out by their bounds, and a
// line is drawn with no more points than its zoom level can tell apart.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/Clock.h"
#include "mapkit/MBAnnotation.h"
#include "mapkit/MBPolylineOverlay.h"
#include "mapkit/MapPoint.h"
#include "ui/GestureRecognizer.h"
#include "ui/View.h"

namespace mapkit {

class MBMapView;

namespace MBClickArea {
constexpr int kIcon = 1;
constexpr int kCalloutLeftButton = 2;
constexpr int kCallout = 4;
}  // namespace MBClickArea

class MBMapViewDelegate {
public:
    virtual ~MBMapViewDelegate() = default;
    virtual void onAnnotationClicked(MBMapView& /*view*/, MBAnnotation& /*annotation*/, int /*area*/) {}
    virtual void onTapped(MBMapView& /*view*/, int /*tapCount*/, MapPoint /*pos*/) {}
    // Whether a gesture of the rider's (a drag, the wheel) may move the map;
    // asked as it starts. The page may set the heading while it answers.
    virtual bool shouldBeginGesture(MBMapView& /*view*/) { return true; }
    // What the map shows moved: its centre, zoom level, heading or size
    // changed (by the page or the rider). A page with more markers than
    // could ever be in sight adds those near what is shown here.
    virtual void onRegionChanged(MBMapView& /*view*/) {}
};

// Where a shown callout lies, in the map view's coordinates. A button rect is
// empty when the style has no such button.
struct MBCalloutLayout {
    ui::Rect box;     // the bubble
    ui::Point tip;    // where its pointer ends, on the icon
    ui::Rect leftButton, rightButton;
    ui::Rect titleRect, subTitleRect;
};

// A marker near sight as the map lays it out: its icon, its callout when it
// is shown and not covered, its label when it has room.
struct MBMarkerLayout {
    std::shared_ptr<MBAnnotation> marker;
    ui::Rect icon;
    std::optional<MBCalloutLayout> callout;
    std::optional<ui::Rect> label;
};

class MBMapView : public ui::View {
public:
    // How far beyond the view's edges markers and lines take part in the
    // layout and the drawing, in points.
    static constexpr double kNearSight = 300;
    static constexpr double kCalloutMaxTextWidth = 200;
    static constexpr double kCalloutMinWidth = 40;
    static constexpr double kMinZoomLevel = 0;
    static constexpr double kMaxZoomLevel = 20;
    static constexpr double kDefaultZoomLevel = 10;
    static constexpr double kUnitsPerPointAtZoom10 = 4;
    static constexpr double kMultiTapInterval = 0.3;  // seconds
    static constexpr double kMultiTapDistance = 20;   // points

    // Centred at startingCenter().
    explicit MBMapView(ui::Rect frame);
    ~MBMapView() override;

    // Where every new map view is centred: the served city's centre, which
    // the program configures; {0, 0} until then. Safe from any thread.
    static void setStartingCenter(MapPoint center);
    static MapPoint startingCenter();

    void setDelegate(std::weak_ptr<MBMapViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MBMapViewDelegate> delegate() const { return delegate_.lock(); }

    // An animated change holds at once, as the platform's animations do; the
    // flags record how the last change was asked for.
    double zoomLevel() const { return zoom_; }
    void setZoomLevel(double level, bool animated = false);
    bool lastZoomAnimated() const { return zoomAnimated_; }
    MapPoint worldCenter() const { return center_; }
    void setWorldCenter(MapPoint center, bool animated = false);
    bool lastCenterAnimated() const { return centerAnimated_; }
    // Degrees clockwise from north, held within [0, 360); a value that is not
    // a number changes nothing.
    double heading() const { return heading_; }
    void setHeading(double degrees, bool animated = false);

    // Copies in the order added, so a page may remove while it walks them.
    // Adding what is already there, or nothing, changes nothing; removing
    // what is not there changes nothing. Adding or removing one costs the
    // same however many the map holds.
    std::vector<std::shared_ptr<MBAnnotation>> annotations() const;
    std::size_t annotationCount() const { return markerCount_; }
    void addAnnotation(const std::shared_ptr<MBAnnotation>& annotation);
    // As adding each in turn (the same order, the same skips), in one change:
    // tens of thousands at a time cost little more than their own count.
    void addAnnotations(const std::vector<std::shared_ptr<MBAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<MBAnnotation>& annotation);
    std::vector<std::shared_ptr<MBPolylineOverlay>> overlays() const;
    void addOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay);
    void removeOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay);

    // ---- Projection (view points in this view's coordinates)
    // The view's projection as it is now, to project many points at once.
    struct Projection {
        double centerX = 0, centerY = 0, xScale = 1, units = 1, cosH = 1, sinH = 0, midX = 0, midY = 0;
        ui::Point operator()(MapPoint p) const {
            const double east = (static_cast<double>(p.x) - centerX) * xScale / units;
            const double north = (static_cast<double>(p.y) - centerY) / units;
            return {midX + east * cosH - north * sinH, midY - (east * sinH + north * cosH)};
        }
    };
    Projection projection() const;
    double unitsPerPoint() const;
    MapPoint worldPointFromView(ui::Point p) const;
    ui::Point viewPointFromWorld(MapPoint p) const;
    // The part of the world within margin points of the view (the box around
    // it, should the map be turned).
    MBMapBounds worldNearView(double margin) const;

    // ---- Layout, for the display and for taps
    // Every marker from bottom to top.
    std::vector<std::shared_ptr<MBAnnotation>> annotationsInDrawOrder() const;
    // The markers near sight (every one that reaches within kNearSight
    // points of the view among them), from bottom to top, laid out; valid
    // until the map or a marker on it changes. Left out: a marker whose icon
    // lies wholly under the same icon at the same place, drawn above it, and
    // that shows no callout or label of its own (nothing of it shows, and a
    // tap there goes to the one above).
    const std::vector<MBMarkerLayout>& markersInSight() const;
    // The lines whose bounds come within kNearSight points of the view, in
    // the order added; valid until the map's lines change.
    const std::vector<const MBPolylineOverlay*>& overlaysInSight() const;
    ui::Rect iconFrame(const MBAnnotation& annotation) const;
    // Nothing when the callout is not shown, or while it overlaps a callout
    // that was shown later (and is itself laid out): shown callouts never
    // cover each other, and the one shown last (such as a tapped marker's)
    // comes first. A callout that is not laid out is neither drawn nor tapped.
    // Only markers near sight are laid out: one farther out has no callout
    // laid out; one not on this map has its own, laid out alone.
    std::optional<MBCalloutLayout> calloutLayout(const MBAnnotation& annotation) const;

    // ---- Labels
    // Where the marker's label is drawn, in this view's coordinates; nothing
    // when it has none, it is not on this map or not near sight, or it is
    // left out.
    std::optional<ui::Rect> iconTextFrame(const MBAnnotation& annotation) const;
    // Every label drawn near sight, in drawing order (bottom first).
    std::vector<std::pair<std::shared_ptr<MBAnnotation>, ui::Rect>> iconTextLayout() const;

    // ---- Taps, drags and the wheel
    bool tapEnded(ui::Point locationInSelf) override;
    bool wheelTurned(ui::Point locationInSelf, ui::Point notches) override;
    // Whether a drag is moving the map now.
    bool isPanning() const { return panning_; }
    // A tap at the view point over this map point, as the rider's would be.
    void simulateTap(MapPoint pos);
    // Only the click report, without the tap report a real touch also makes.
    void simulateAnnotationClick(MBAnnotation& annotation, int area);

    // Tells the display that something a map view shows has changed; markers
    // and lines call it on every change.
    static void noteContentChanged();

protected:
    void frameSizeChanged(ui::Size oldSize) override;

private:
    friend class MBAnnotation;
    // A marker on this map, kept at place, told of a change (moved: its position).
    void markerChanged(const MBAnnotation& annotation, MBAnnotation::Place& place, bool moved);
    void regionChanged();
    std::optional<MBCalloutLayout> layoutCallout(const MBAnnotation& annotation) const;
    // The label's box at its icon, as measured.
    std::optional<ui::Rect> iconTextBox(const MBAnnotation& annotation) const;
    // Where a marker is kept in the world's grid.
    void placeInGrid(const MBAnnotation* annotation, MBAnnotation::Place& place);
    void takeFromGrid(const MBAnnotation::Place& place);
    // The list of the grid (or the wide list) that holds a marker kept at place.
    struct GridItem;
    std::vector<GridItem>& gridList(const MBAnnotation::Place& place);
    // Views of the markers and lines near sight, made again when stale.
    void layOutSight() const;
    void findLinesInSight() const;
    MapPoint worldPointFromView(ui::Point p, MapPoint center) const;
    void handleTap(ui::Point p);
    int countTap(ui::Point p);
    void followDrag(ui::GestureState state, ui::Point translation);
    bool gestureAllowed();

    std::weak_ptr<MBMapViewDelegate> delegate_;
    double zoom_ = kDefaultZoomLevel;
    bool zoomAnimated_ = false;
    MapPoint center_;
    bool centerAnimated_ = false;
    double heading_ = 0;
    // The markers and lines in the order added, with holes where some were
    // removed (closed up once they are half the slots). Where each marker is
    // kept is held on the marker (MBAnnotation::Place).
    std::vector<std::shared_ptr<MBAnnotation>> markerSlots_;
    std::size_t markerCount_ = 0;
    // A marker in the grid, with when it was added and what the layout reads
    // of it: the layout sorts out what is near sight without going to each
    // marker, of which tens of thousands may stand in sight.
    struct GridItem {
        const MBAnnotation* marker;
        std::uint64_t order;
        MapPoint at;
        int icon, z;
        double pivotX, pivotY;
        bool showsOwn;  // a callout shown or a label: drawn even under another icon
        static GridItem of(const MBAnnotation* a, std::uint64_t order);
    };
    std::unordered_map<std::int64_t, std::vector<GridItem>> grid_;
    std::vector<GridItem> wide_;
    std::uint64_t nextOrder_ = 0;
    std::vector<std::shared_ptr<MBPolylineOverlay>> overlaySlots_;
    std::unordered_map<const MBPolylineOverlay*, std::size_t> overlayIndex_;

    // What the layout near sight was made for.
    struct SightKey {
        MapPoint center;
        double zoom = -1, heading = 0, width = -1, height = -1;
        std::uint64_t version = 0;
        bool operator==(const SightKey&) const = default;
    };
    SightKey sightKey() const;
    std::uint64_t markerVersion_ = 1, overlayVersion_ = 1;
    mutable SightKey markersKey_, linesKey_;
    mutable std::vector<MBMarkerLayout> sight_;
    mutable std::unordered_map<const MBAnnotation*, std::size_t> sightIndex_;
    mutable std::vector<const MBPolylineOverlay*> linesInSight_;

    int tapCount_ = 0;
    foundation::TimePoint lastTapTime_;
    ui::Point lastTapPoint_;

    bool panning_ = false;
    MapPoint panStartCenter_;
    double wheelNotches_ = 0;  // turned but not yet a whole step
};

}  // namespace mapkit
