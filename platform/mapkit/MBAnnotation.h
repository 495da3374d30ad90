#pragma once

// A marker on the map: an icon at a map point, an optional callout with a
// title, a subtitle and up to two buttons, and an optional label at the icon.
// The page makes it as a shared_ptr and adds it to a map view, which holds it
// while it is added; every change shows at once. Main thread only, but for a
// marker on no map yet: a page may make its markers, and warm their measures
// (reachBound), where its reply is read, and hand them over whole.
//
// Icons are known by number. The app's numbers and the size the display
// gives each (mbIconSize):
//   1003 station 20 x 24, 1004 bus 28 x 32, 1100 the rider's position 20 x 20,
//   2001 start and 2002 end 28 x 36; any other number 24 x 24 (among them
//   2003 a transfer stop, 2004 the boarding and 2005 the alighting stop of a
//   trip, and 102: the rider's located position as a marker, the arrow of a
//   callout's button that leads on).
// The pivot is the point of the icon, in fractions of its size, that sits on
// the marker's map point: (0.5, 0.8) puts the point near the icon's foot.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapkit/MapPoint.h"
#include "ui/Geometry.h"

namespace mapkit {

class MBMapView;

namespace MBIcon {
constexpr int kStation = 1003;
constexpr int kBus = 1004;
constexpr int kRiderPosition = 1100;
constexpr int kStart = 2001;
constexpr int kEnd = 2002;
// Drawn as a callout's button: an arrow that leads on; as a marker: the
// rider's located position.
constexpr int kDisclosure = 102;
constexpr int kTransferStop = 2003;
constexpr int kBoardingStop = 2004;
constexpr int kAlightingStop = 2005;
}  // namespace MBIcon

ui::Size mbIconSize(int iconId);

// How a marker's callout is drawn. Colours are the kit's colour words (see
// MBColor.h) held in signed fields; sizes are points. The two button fields
// name the icon drawn as a button at the callout's left or right end; 0 means
// no button. A tap on the left button reports click area 2, anywhere else on
// the callout area 4 (see MBMapView.h).
// The anchor is the point of the marker's icon, in fractions of the icon's
// size, at which the callout's pointer ends: (0.5, 0) is the middle of the
// icon's top edge, and the callout stands above it.
struct MBCalloutStyle {
    std::int32_t fillColor = static_cast<std::int32_t>(0xF2FFFFFFu);    // field 1
    std::int32_t borderColor = static_cast<std::int32_t>(0xFFB4B4B4u);  // field 2
    std::int32_t titleColor = static_cast<std::int32_t>(0xFF000000u);   // field 3
    std::int32_t subTitleColor = static_cast<std::int32_t>(0xFF666666u);  // field 4
    std::int32_t titleSize = 14;                                        // field 5
    std::int32_t subTitleSize = 12;                                     // field 6
    std::int32_t leftButtonIconId = 0;                                  // field 7
    std::int32_t rightButtonIconId = 0;                                 // field 8
    ui::Point anchor{0.5, 0.0};

    bool operator==(const MBCalloutStyle&) const = default;
};

class MBAnnotation {
public:
    MBAnnotation(int zLevel, MapPoint pos, int iconId, ui::Point pivot);

    int zLevel() const { return zLevel_; }
    int iconId() const { return iconId_; }
    ui::Point pivot() const { return pivot_; }
    MapPoint position() const { return position_; }
    void setPosition(MapPoint pos);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& subTitle() const { return subTitle_; }
    void setSubTitle(std::string subTitle);
    bool isCalloutShown() const { return calloutShown_; }
    // Showing a callout also raises it above the callouts shown before it
    // (see MBMapView::calloutLayout).
    void showCallout(bool shown);
    std::uint64_t calloutRaise() const { return calloutRaise_; }
    const MBCalloutStyle& calloutStyle() const { return calloutStyle_; }
    void setCalloutStyle(const MBCalloutStyle& style);

    std::int32_t tag() const { return tag_; }
    void setTag(std::int32_t tag) { tag_ = tag; }

    // The label at the icon: the point of the text's box at anchor (fractions
    // of the text's size) sits on the middle of the icon's right edge, so
    // (0, 0) starts the text there and runs it to the right and down. The
    // size is a step: the display draws it at iconTextPointSize() points.
    const std::string& iconText() const { return iconText_; }
    std::uint32_t iconTextColor() const { return iconTextColor_; }
    ui::Point iconTextAnchor() const { return iconTextAnchor_; }
    void setIconText(std::string text, std::uint32_t color, ui::Point anchor);
    int iconTextSize() const { return iconTextSize_; }
    void setIconTextSize(int size);
    double iconTextPointSize() const { return 7.0 + iconTextSize_; }

    // ---- Measured once per text, for the map's layout
    // The callout's title and subtitle on one line each within the callout's
    // text width (0 x 0 for none).
    ui::Size calloutTitleSize() const;
    ui::Size calloutSubTitleSize() const;
    // The label measured whole; nothing for none or for one far longer than
    // any screen is wide, which is left out unmeasured.
    std::optional<ui::Size> iconTextBoxSize() const;
    // How far from its map point, in points, anything of the marker may reach
    // (icon, callout, label), found from the texts' lengths without measuring.
    double reachBound() const;

    // Takes on everything other shows (z-level, position, icon, texts,
    // callout, tag, label, and what was measured of them), and leaves other
    // with what this one showed: one change, told once, for a marker moved
    // to stand as a newly made one would. The maps each is on keep it.
    void exchangeLooks(MBAnnotation& other);

    MBAnnotation(const MBAnnotation&) = delete;
    MBAnnotation& operator=(const MBAnnotation&) = delete;

private:
    friend class MBMapView;
    // Tells the maps that hold the marker what changed.
    void changed(bool moved);
    void forgetMeasures();

    // Where a map holding this marker keeps it: kept here, so that a change
    // to the marker, or its removal, finds its place without a look-up.
    struct Place {
        MBMapView* map = nullptr;
        std::size_t slot = 0;         // in the map's ordered list
        std::uint64_t order = 0;      // when it was added
        bool wide = false;            // reaches too far for the grid: always near
        std::int64_t cell = 0;
        std::size_t inCell = 0;       // its index in the cell's (or the wide) list
    };
    Place* placeOn(const MBMapView* map) {
        for (Place& p : maps_) {
            if (p.map == map) return &p;
        }
        return nullptr;
    }
    const Place* placeOn(const MBMapView* map) const { return const_cast<MBAnnotation*>(this)->placeOn(map); }
    // Whether it has a label that is measured and laid out (iconTextBoxSize
    // gives a size), told without measuring it.
    bool hasLabelBox() const;

    // The maps holding this marker (usually one); each takes itself off here.
    std::vector<Place> maps_;
    mutable std::optional<ui::Size> titleSize_, subTitleSize_;
    mutable std::optional<std::optional<ui::Size>> labelSize_;
    mutable std::optional<double> reach_;
    int zLevel_;
    MapPoint position_;
    int iconId_;
    ui::Point pivot_;
    std::string title_, subTitle_;
    bool calloutShown_ = false;
    std::uint64_t calloutRaise_ = 0;
    MBCalloutStyle calloutStyle_;
    std::int32_t tag_ = 0;
    std::string iconText_;
    std::uint32_t iconTextColor_ = 0xFF000000u;
    ui::Point iconTextAnchor_{0, 0};
    int iconTextSize_ = 5;
};

}  // namespace mapkit
