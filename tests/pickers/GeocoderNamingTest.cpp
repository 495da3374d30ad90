// The reverse geocoder as the picker needs it: hand-made answers at a point
// the test chooses, and automatic names from the city's places as well as
// its stops.

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"
#include "mapkit/MBPoiQuery.h"
#include "mapkit/MBReverseGeocoder.h"
#include "support/AppEnvironment.h"

namespace {

using mapkit::MapPoint;
using mapkit::MBReverseGeocoder;

struct Answers : mapkit::MBReverseGeocoderDelegate {
    std::vector<std::pair<MapPoint, std::string>> got;
    void onReverseGeocodeSucceeded(MBReverseGeocoder&, MapPoint p, const std::string& name) override {
        got.emplace_back(p, name);
    }
    void onReverseGeocodeFailed(MBReverseGeocoder&, MapPoint p) override { got.emplace_back(p, "-"); }
};

class GeocoderNamingTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        MBReverseGeocoder::reset();
        mapkit::MBPoiQuery::reset();
    }
    void TearDown() override {
        MBReverseGeocoder::reset();
        mapkit::MBPoiQuery::reset();
    }
};

TEST_F(GeocoderNamingTest, ATestAnswersEachRequestInTurnAtAPointItChooses) {
    MBReverseGeocoder::setAnswering(MBReverseGeocoder::Answering::ByHand);
    auto answers = std::make_shared<Answers>();
    auto geocoder = std::make_shared<MBReverseGeocoder>();
    geocoder->setDelegate(answers);
    geocoder->reverseGeocode({1, 1});
    geocoder->reverseGeocode({2, 2});
    const auto pending = MBReverseGeocoder::pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(MBReverseGeocoder::answerAt(pending[1].id, {20, 20}, "后"));
    EXPECT_TRUE(MBReverseGeocoder::answer(pending[0].id, "前"));
    EXPECT_FALSE(MBReverseGeocoder::answerAt(pending[0].id, {3, 3}, "again"));
    env.settle();
    EXPECT_EQ(answers->got, (std::vector<std::pair<MapPoint, std::string>>{{{20, 20}, "后"}, {{1, 1}, "前"}}));
}

TEST_F(GeocoderNamingTest, APlaceNearerThanEveryStopNamesThePoint) {
    // At a place of the place data: its own name.
    EXPECT_EQ(MBReverseGeocoder::placeName({12056780, 3130550}), "岚湖公园");
    EXPECT_EQ(MBReverseGeocoder::placeName({12058601, 3129321}), "柯岚第一医院");
    // Far from everything: no name.
    EXPECT_EQ(MBReverseGeocoder::placeName({0, 0}), std::nullopt);
    // Without the place data the stops still name points near them.
    mapkit::MBPoiQuery::setDataFile(env.root() + "/missing.json");
    const auto name = MBReverseGeocoder::placeName({12056780, 3130550});
    ASSERT_TRUE(name);
    EXPECT_NE(*name, "岚湖公园");
    EXPECT_NE(name->find("附近"), std::string::npos);
}

}  // namespace
