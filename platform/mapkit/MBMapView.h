#pragma once

// A map view: the map's state (centre, zoom level, markers, lines) held for
// tests and drawn by the display as markers and lines projected on a plain
// background (there are no tiles). It reports the rider's taps to a weak
// delegate. Main thread only.
//
// Projection: equirectangular around the world centre, which sits in the
// middle of the view. Vertically one point is unitsPerPoint() map units,
// 25 * 2^(10 - zoom): at zoom 10, where every map page opens, one point is 25
// units (0.00025 degree, about 28 m), so a 320-point-wide phone shows about
// 9 km of the city and a whole bus line reads station by station. Horizontally
// the same distance on the ground takes the same points: longitude units are
// scaled by the cosine of the centre's latitude. The zoom level is held
// within 0-20.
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
    static constexpr double kUnitsPerPointAtZoom10 = 25;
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

    // ---- Taps
    bool tapEnded(ui::Point locationInSelf) override;
    // A tap at the view point over this map point, as the rider's would be.
    void simulateTap(MapPoint pos);
    // Only the click report, without the tap report a real touch also makes.
    void simulateAnnotationClick(MBAnnotation& annotation, int area);

    // Tells the display that something a map view shows has changed; markers
    // and lines call it on every change.
    static void noteContentChanged();

private:
    std::optional<MBCalloutLayout> layoutCallout(const MBAnnotation& annotation) const;
    void handleTap(ui::Point p);
    int countTap(ui::Point p);

    std::weak_ptr<MBMapViewDelegate> delegate_;
    double zoom_ = kDefaultZoomLevel;
    bool zoomAnimated_ = false;
    MapPoint center_;
    bool centerAnimated_ = false;
    std::vector<std::shared_ptr<MBAnnotation>> annotations_;
    std::vector<std::shared_ptr<MBPolylineOverlay>> overlays_;

    int tapCount_ = 0;
    foundation::TimePoint lastTapTime_;
    ui::Point lastTapPoint_;
};

}  // namespace mapkit
