/*
 * Checks the map's value types on their own: converting degrees to MapPoint, converting ABGR
 * colour words to and from platform colours, and the fields an MBAnnotation and an
 * MBPolylineOverlay keep. Each test sets values and reads them back, and some cases sit at the
 * edges: NaN, overflow, out-of-range components, null point lists and negative widths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "mapkit/MBAnnotation.h"
#include "mapkit/MBColor.h"
#include "mapkit/MBPolylineOverlay.h"
#include "mapkit/MapPoint.h"
#include "support/AppEnvironment.h"
#include "ui/View.h"

using namespace mapkit;

namespace {

class MarkerTest : public testsupport::AppTest {};

}  // namespace

TEST_F(MarkerTest, MapPointFromDegreesTruncatesInFloatArithmetic) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double lon, lat;
        MapPoint expected;
    } cases[] = {
        {0, 0, {0, 0}},
        {120.29, 31.57, {12029000, 3157000}},
        {-1.5, 2.25, {-150000, 225000}},
        {32.00004, -32.00004, {3200003, -3200003}},  // float rounding, then truncation toward zero
        {nan, 1e9, {0, std::numeric_limits<std::int32_t>::max()}},
        {-1e9, 0, {std::numeric_limits<std::int32_t>::min(), 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MapPoint::fromDegrees(c.lon, c.lat), c.expected) << c.lon << ", " << c.lat;
    }
    // Only the all-zero point counts as having no position. One non-zero coordinate is enough.
    EXPECT_FALSE(MapPoint{}.hasPosition());
    EXPECT_TRUE((MapPoint{0, 1}).hasPosition());
    EXPECT_NE((MapPoint{1, 2}), (MapPoint{2, 1}));
}

TEST_F(MarkerTest, ColourWordsBecomePlatformColours) {
    const struct {
        std::uint32_t abgr;
        // The word holds red in the lowest byte, then green, blue and alpha in the highest. Each
        // byte is divided by 255. For example, 0x800000FF is opaque-byte red with alpha 128,
        // giving alpha 128/255.
        ui::Color color;
    } cases[] = {
        {0xFF0000FFu, {1, 0, 0, 1}},                      // opaque red
        {0x800000FFu, {1, 0, 0, 128 / 255.0}},            // half-transparent red
        {0xFF00FF00u, {0, 1, 0, 1}},                      // green
        {0xFFFF0000u, {0, 0, 1, 1}},                      // blue
        {0x00000000u, {0, 0, 0, 0}},                      // clear
        {0xff39bf50u, {80 / 255.0, 191 / 255.0, 57 / 255.0, 1}},  // the line map's free-flowing green
    };
    for (const auto& c : cases) {
        const ui::Color got = colorFromABGR(c.abgr);
        EXPECT_NEAR(got.red, c.color.red, 1e-9) << std::hex << c.abgr;
        EXPECT_NEAR(got.green, c.color.green, 1e-9) << std::hex << c.abgr;
        EXPECT_NEAR(got.blue, c.color.blue, 1e-9) << std::hex << c.abgr;
        EXPECT_NEAR(got.alpha, c.color.alpha, 1e-9) << std::hex << c.abgr;
        // Converting back must give the exact same word, so the byte-to-fraction step must not
        // lose precision.
        EXPECT_EQ(abgrFromColor(got), c.abgr) << std::hex << c.abgr;
    }
    // Components are clamped before packing. Red 2 becomes 255, green -1 and NaN blue become 0,
    // and alpha 1 becomes 255.
    EXPECT_EQ(abgrFromColor({2, -1, std::nan(""), 1}), 0xFF0000FFu) << "out-of-range components are held";
}

TEST_F(MarkerTest, AnnotationKeepsWhatThePageSets) {
    // The constructor takes the z-level, position, icon and pivot, in that order. The callout
    // starts hidden.
    auto marker = std::make_shared<MBAnnotation>(2, MapPoint{12029000, 3157000}, MBIcon::kStation, ui::Point{0.5, 0.8});
    EXPECT_EQ(marker->zLevel(), 2);
    EXPECT_EQ(marker->iconId(), 1003);
    EXPECT_EQ(marker->pivot(), (ui::Point{0.5, 0.8}));
    EXPECT_EQ(marker->position(), (MapPoint{12029000, 3157000}));
    EXPECT_FALSE(marker->isCalloutShown());

    // Tags hold any int32, the extremes included.
    for (std::int32_t tag : {0, 123, -7, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
        marker->setTag(tag);
        EXPECT_EQ(marker->tag(), tag);
    }
    marker->setTitle("火车站");
    marker->setSubTitle("开往:汽车站");
    marker->showCallout(true);
    marker->setIconText("火车站", 0xfff74710u, {0, 0});
    marker->setIconTextSize(5);
    marker->setPosition({1, 2});
    EXPECT_EQ(marker->title(), "火车站");
    EXPECT_EQ(marker->subTitle(), "开往:汽车站");
    EXPECT_TRUE(marker->isCalloutShown());
    EXPECT_EQ(marker->iconText(), "火车站");
    EXPECT_EQ(marker->iconTextColor(), 0xfff74710u);
    EXPECT_EQ(marker->iconTextAnchor(), (ui::Point{0, 0}));
    EXPECT_EQ(marker->iconTextSize(), 5);
    EXPECT_EQ(marker->position(), (MapPoint{1, 2}));

    EXPECT_EQ(mbIconSize(MBIcon::kBus), (ui::Size{28, 32}));
    // Icon ids without a size of their own fall back to 24 by 24.
    EXPECT_EQ(mbIconSize(4242), (ui::Size{24, 24})) << "unknown icons get the plain size";
}

TEST_F(MarkerTest, CalloutStyleRoundTripsUnchanged) {
    MBAnnotation marker(1, {}, MBIcon::kRiderPosition, {0.5, 0.5});
    // Every field gets a distinct value, so a field dropped or swapped on the way through would
    // show.
    const MBCalloutStyle everyField{-1, 2, 3, 4, 5, 6, 101, 102, {0.25, 0.75}};
    marker.setCalloutStyle(everyField);
    EXPECT_EQ(marker.calloutStyle(), everyField);

    // The pages' own edit: read, set the anchor and the eighth field, write back.
    MBAnnotation station(2, {}, MBIcon::kStation, {0.5, 0.8});
    // The station's style as constructed is kept, and only two fields change. The comparison then
    // checks that setting a style alters nothing else.
    const MBCalloutStyle made = station.calloutStyle();
    MBCalloutStyle edited = made;
    edited.anchor = {0.5, 0};
    edited.rightButtonIconId = 102;
    station.setCalloutStyle(edited);
    MBCalloutStyle expected = made;
    expected.anchor = {0.5, 0};
    expected.rightButtonIconId = 102;
    EXPECT_EQ(station.calloutStyle(), expected);
}

TEST_F(MarkerTest, PolylineKeepsItsPointsAndShowsAColourAtOnce) {
    const MapPoint points[] = {{1, 2}, {3, 4}, {5, 6}};
    MBPolylineOverlay line(points, 3, false);
    EXPECT_EQ(line.points(), (std::vector<MapPoint>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_FALSE(line.isClosed());
    // A null pointer yields an empty list, even with a count of 3.
    EXPECT_TRUE(MBPolylineOverlay(nullptr, 3, true).points().empty()) << "a null list is no points";
    EXPECT_TRUE(MBPolylineOverlay(std::vector<MapPoint>{}, true).isClosed());

    line.setStrokeStyle(6);
    line.setWidth(5.0f);
    line.setTag(-12);
    line.setColor(0xff39bf50u);
    EXPECT_EQ(line.strokeStyle(), 6);
    EXPECT_EQ(line.width(), 5.0f);
    EXPECT_EQ(line.tag(), -12);
    EXPECT_EQ(line.color(), 0xff39bf50u);

    // Changing the colour must bump the view change count, so the new colour shows without further
    // calls.
    const auto before = ui::View::changeCount();
    line.setColor(0xff3030f2u);
    EXPECT_EQ(line.color(), 0xff3030f2u);
    EXPECT_GT(ui::View::changeCount(), before) << "the display redraws";

    // A negative width is clamped to zero.
    line.setWidth(-3);
    EXPECT_EQ(line.width(), 0.0f);
}
