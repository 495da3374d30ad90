// The served city's map centre and the map kit's region id in the app's
// configuration, and where a new map view starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mapkit/MBMapView.h"
#include "shell/AppConfig.h"
#include "support/AppEnvironment.h"

namespace {

using mapkit::MapPoint;

class MapCentreConfigTest : public testsupport::AppTest {
protected:
    // Both are global, so they go back to their defaults for the tests that follow.
    void TearDown() override {
        AppConfig::reset();
        mapkit::MBMapView::setStartingCenter({});
    }
    // Writes config.json into the root that AppConfig::load is given.
    void writeConfig(const std::string& json) { std::ofstream(env.root() + "/config.json") << json; }
};

TEST_F(MapCentreConfigTest, TheDefaultsAreTheCitysCentreAndRegion) {
    const AppConfig config;
    EXPECT_EQ(config.mapCenterPoint(), MapPoint::fromDegrees(120.5798, 31.3002));
    EXPECT_EQ(config.mapRegionId(), 1);
}

TEST_F(MapCentreConfigTest, OptionsAndFileKeysSetThemAndBadValuesAreRefused) {
    struct Case {
        std::string json;
        std::vector<std::string> args;
        MapPoint centre;
        int region;
        std::string logged;  // "" for nothing refused
    };
    const MapPoint fallback = MapPoint::fromDegrees(120.5798, 31.3002);
    // Options win over file keys, as the 78 over the file's 77 shows; a centre must be a string of
    // exactly two numbers with a longitude in range, no NaN and no empty part, and a region may be
    // neither negative nor as large as 1234567890; each refused value keeps the default and logs a
    // line naming its source.
    const Case cases[] = {
        {"", {"--map-center=120.61,31.32", "--map-region=3205"}, MapPoint::fromDegrees(120.61, 31.32), 3205, ""},
        {R"({"map-center":"-70.5,-33.4","map-region":42})", {}, MapPoint::fromDegrees(-70.5, -33.4), 42, ""},
        {R"({"map-region":"77"})", {"--map-region=78"}, fallback, 78, ""},
        {"", {"--map-center=120.5"}, fallback, 1, "--map-center rejected"},
        {"", {"--map-center=200,31"}, fallback, 1, "--map-center rejected"},
        {"", {"--map-center=120.5,31.3,4"}, fallback, 1, "--map-center rejected"},
        {"", {"--map-center=nan,31"}, fallback, 1, "--map-center rejected"},
        {"", {"--map-center=120.5,"}, fallback, 1, "--map-center rejected"},
        {"", {"--map-region=-3"}, fallback, 1, "--map-region rejected"},
        {"", {"--map-region=1234567890"}, fallback, 1, "--map-region rejected"},
        {R"({"map-center":[120,31]})", {}, fallback, 1, "config.json: map-center rejected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json + (c.args.empty() ? "" : c.args[0]));
        // Removing the file keeps the previous case's config from carrying over.
        std::filesystem::remove(env.root() + "/config.json");
        if (!c.json.empty()) writeConfig(c.json);
        AppConfig::load(env.root(), c.args);
        const AppConfig config = AppConfig::current();
        EXPECT_EQ(config.mapCenterPoint(), c.centre);
        EXPECT_EQ(config.mapRegionId(), c.region);
        // An empty expectation skips the log check rather than asserting that nothing was logged.
        if (!c.logged.empty()) {
            EXPECT_TRUE(env.logged(c.logged));
        }
    }
}

TEST_F(MapCentreConfigTest, ANewMapViewStartsAtTheStartingCentre) {
    // A new map starts at an empty MapPoint until a starting centre is set; after that the set
    // centre is the world point at the middle of the 320 by 400 view, (160, 200).
    EXPECT_EQ(mapkit::MBMapView({0, 0, 320, 400}).worldCenter(), MapPoint{});
    const MapPoint centre = MapPoint::fromDegrees(120.5798, 31.3002);
    mapkit::MBMapView::setStartingCenter(centre);
    mapkit::MBMapView map({0, 0, 320, 400});
    EXPECT_EQ(map.worldCenter(), centre);
    // The centre of the view shows it.
    EXPECT_EQ(map.worldPointFromView({160, 200}), centre);
}

}  // namespace
