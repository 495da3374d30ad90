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

#include <memory>
#include <optional>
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

class MBMapView : public ui::View {
public:
    static constexpr double kMinZoomLevel = 0;
    static constexpr double kMaxZoomLevel = 20;
    static constexpr double kDefaultZoomLevel = 10;
    static constexpr double kUnitsPerPointAtZoom10 = 4;
    static constexpr double kMultiTapInterval = 0.3;  // seconds
    static constexpr double kMultiTapDistance = 20;   // points

    // Centred at startingCenter().
    explicit MBMapView(ui::Rect frame);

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
    // what is not there changes nothing.
    std::vector<std::shared_ptr<MBAnnotation>> annotations() const { return annotations_; }
    void addAnnotation(const std::shared_ptr<MBAnnotation>& annotation);
    void removeAnnotation(const std::shared_ptr<MBAnnotation>& annotation);
    std::vector<std::shared_ptr<MBPolylineOverlay>> overlays() const { return overlays_; }
    void addOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay);
    void removeOverlay(const std::shared_ptr<MBPolylineOverlay>& overlay);

    // ---- Projection (view points in this view's coordinates)
    double unitsPerPoint() const;
    MapPoint worldPointFromView(ui::Point p) const;
    ui::Point viewPointFromWorld(MapPoint p) const;

    // ---- Layout, for the display and for taps
    // Markers from bottom to top.
    std::vector<std::shared_ptr<MBAnnotation>> annotationsInDrawOrder() const;
    ui::Rect iconFrame(const MBAnnotation& annotation) const;
    // Nothing when the callout is not shown, or while it overlaps a callout
    // that was shown later (and is itself laid out): shown callouts never
    // cover each other, and the one shown last (such as a tapped marker's)
    // comes first. A callout that is not laid out is neither drawn nor tapped.
    std::optional<MBCalloutLayout> calloutLayout(const MBAnnotation& annotation) const;

    // ---- Labels
    // Where the marker's label is drawn, in this view's coordinates; nothing
    // when it has none, it is not on this map, or it is left out.
    std::optional<ui::Rect> iconTextFrame(const MBAnnotation& annotation) const;
    // Every label drawn, in drawing order (bottom first).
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
    void regionChanged();
    std::optional<MBCalloutLayout> layoutCallout(const MBAnnotation& annotation) const;
    // The label's box at its icon, measured whole.
    std::optional<ui::Rect> iconTextBox(const MBAnnotation& annotation) const;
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
    std::vector<std::shared_ptr<MBAnnotation>> annotations_;
    std::vector<std::shared_ptr<MBPolylineOverlay>> overlays_;

    int tapCount_ = 0;
    foundation::TimePoint lastTapTime_;
    ui::Point lastTapPoint_;

    bool panning_ = false;
    MapPoint panStartCenter_;
    double wheelNotches_ = 0;  // turned but not yet a whole step
};

}  // namespace mapkit
