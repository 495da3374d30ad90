// The city map beneath a map view: drawn from the kit's own copy, or from
// the offline files once both are whole; street names where the zoom leaves
// room for them, never over a marker.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "display/Renderer.h"
#include "mapkit/MBCityMap.h"
#include "mapkit/MBEngine.h"
#include "mapkit/MBMapFile.h"
#include "mapkit/MBMapView.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"
#include "support/PngSurface.h"

using namespace mapkit;

namespace {

bool near(testsupport::PngPixels::Rgb c, int r, int g, int b, int within = 12) {
    return std::abs(c.r - r) <= within && std::abs(c.g - g) <= within && std::abs(c.b - b) <= within;
}

// The map as drawn, and its dark (text) pixels within a rect.
class Drawn : public testsupport::PngPixels {
public:
    using PngPixels::PngPixels;
    int dark(const ui::Rect& r) const {
        int n = 0;
        for (double x = r.x(); x < r.maxX(); ++x) {
            for (double y = r.y(); y < r.maxY(); ++y) {
                const auto c = at(x, y);
                n += c.r < 130 && c.g < 130 && c.b < 130;
            }
        }
        return n;
    }
};

const MBMapFeature* feature(const std::string& name) {
    static std::shared_ptr<const MBCityMap> keep;
    keep = MBCityMap::current();
    for (const auto& f : keep->features()) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

MapPoint middle(const MapPoint& a, const MapPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

class CityMapDrawingTest : public testsupport::AppTest {
protected:
    std::shared_ptr<MBMapView> map = std::make_shared<MBMapView>(ui::Rect{0, 0, 320, 400});
    void SetUp() override { MBCityMap::reset(); }
    std::string png() { return display::Renderer::renderPNG(*map, 1); }
};

}  // namespace

TEST_F(CityMapDrawingTest, TheLakeTheParkAndTheAvenueFromTheKitsOwnCopy) {
    ASSERT_EQ(MBCityMap::current()->source(), MBCityMap::Source::BuiltIn);
    const MBMapFeature* lake = feature("岚湖");
    const MBMapFeature* avenue = feature("柯岚大道");
    ASSERT_TRUE(lake && avenue);
    ASSERT_EQ(avenue->kind, MBMapFeatureKind::MajorRoad);
    // The lake's middle, its shore beside the park, a stretch of the avenue.
    std::int64_t sx = 0, sy = 0;
    for (const auto& p : lake->points) sx += p.x, sy += p.y;
    const auto n = std::int64_t(lake->points.size());
    const MapPoint lakeMiddle{std::int32_t(sx / n), std::int32_t(sy / n)};
    map->setWorldCenter(lakeMiddle);
    const Drawn atLake(png());
    EXPECT_TRUE(near(atLake.at(160, 225), 166, 205, 238)) << "water, below its name";

    const MapPoint road = middle(avenue->points[4], avenue->points[5]);  // 文昌路 to 中和路
    map->setWorldCenter(road);
    const Drawn atRoad(png());
    // A quarter of the way along, clear of the avenue's name in the middle.
    const ui::Point quarter = map->viewPointFromWorld(middle(avenue->points[4], road));
    EXPECT_TRUE(near(atRoad.at(quarter.x, quarter.y), 255, 228, 150)) << "the avenue's yellow";
    EXPECT_TRUE(near(atRoad.at(160, 120), 242, 239, 233)) << "the land between the streets";

    // Far from the province the ground is plain.
    map->setWorldCenter({-5000000, 2000000});
    const Drawn nowhere(png());
    EXPECT_TRUE(near(nowhere.at(160, 200), 242, 239, 233, 2));
}

TEST_F(CityMapDrawingTest, StreetNamesWhereTheZoomLeavesRoomAndNeverOverAMarker) {
    const MBMapFeature* street = feature("青枫路");
    ASSERT_TRUE(street);
    // The middle of a block of the street, where its name goes first.
    map->setWorldCenter(middle(street->points[3], street->points[4]));
    const ui::Rect nameBox{160 - 30, 200 - 9, 60, 18};
    EXPECT_GT(Drawn(png()).dark(nameBox), 20) << "named at zoom 10";
    map->setZoomLevel(8);
    EXPECT_EQ(Drawn(png()).dark(nameBox), 0) << "no room for street names at zoom 8";
    map->setZoomLevel(10);

    // A marker there: the name keeps off it and goes beside it.
    auto marker = std::make_shared<MBAnnotation>(1, map->worldCenter(), MBIcon::kRiderPosition, ui::Point{0.5, 0.5});
    map->addAnnotation(marker);
    const Drawn withMarker(png());
    EXPECT_EQ(withMarker.dark(map->iconFrame(*marker)), 0);
    EXPECT_GT(withMarker.dark({0, 190, 320, 20}), 20) << "the name moved along the street";
}

TEST_F(CityMapDrawingTest, WholeOfflineFilesAreDrawnACutOneIsNot) {
    // Offline data of a lake where the kit's own copy has none.
    const MapPoint far{-5000000, 2000000};
    const std::vector<MBMapFeature> province = {
        {MBMapFeatureKind::Water, 0, 20, "下载的湖",
         {{far.x - 500, far.y - 500}, {far.x + 500, far.y - 500}, {far.x + 500, far.y + 500}, {far.x - 500, far.y + 500}}}};
    const std::string folder = MBEngine::offlineDataFolder();
    std::filesystem::create_directories(folder);
    const std::string provinceBytes = MBMapFile::encode(MBMapLayer::kProvince, province);
    testsupport::writeFile(folder + "/base.pvf", MBMapFile::encode(MBMapLayer::kBase, {}));
    testsupport::writeFile(folder + "/jiangsu.pvf", provinceBytes.substr(0, provinceBytes.size() - 1));
    map->setWorldCenter(far);
    EXPECT_TRUE(near(Drawn(png()).at(160, 240), 242, 239, 233, 2)) << "a cut file is not drawn";
    testsupport::writeFile(folder + "/jiangsu.pvf", provinceBytes);
    ASSERT_EQ(MBCityMap::current()->source(), MBCityMap::Source::Offline);
    EXPECT_TRUE(near(Drawn(png()).at(160, 240), 166, 205, 238)) << "both whole: drawn from them";
}
