// The demo server's nearby operations, read through the app's own client and
// JSON reader: the items within Range of the point, nearest first, in the
// shapes the nearby page reads; malformed points and ranges turned down.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "net/HttpRequest.h"
#include "net/Json.h"
#include "support/DemoServerFixture.h"

namespace {

using foundation::Value;

// The rider's default position and 市民广场.
constexpr const char* kRider = "Longitude=120.5676&Latitude=31.3062";
// Both points keep longitude then latitude with eight characters each, because the test reads them
// back at fixed offsets: 10 skips "Longitude=" and 28 skips "Longitude=120.5676&Latitude=".
constexpr const char* kSquare = "Longitude=120.5798&Latitude=31.3003";

class NearbyRepliesTest : public testsupport::DemoServerFixture {
protected:
    struct Fetched {
        int status = 0;
        std::string body, type;
    };
    // Sends one blocking request and returns status, body and content type as received, so tests
    // can inspect replies other than 200.
    Fetched get(const std::string& target) {
        auto request = net::HttpRequest::make(server_->base() + target);
        request->setTimeout(10);
        // The server's own replies are looked at, error replies too.
        request->setTakesAnyStatus(true);
        request->startSynchronous();
        return Fetched{request->statusCode(), request->responseString(), request->responseContentType()};
    }
    // Expects a 200 reply whose body parses as a JSON array; otherwise it records a non-fatal
    // failure and returns an empty array, so the caller's item checks run zero times.
    Value list(const std::string& target) {
        const Fetched got = get(target);
        EXPECT_EQ(got.status, 200) << target << ": " << got.body;
        auto value = net::parseJson(got.body);
        if (!value || !value->isArray()) {
            ADD_FAILURE() << target << " is not a JSON array: " << got.body;
            return Value::array();
        }
        return *value;
    }
};

// Metres between two decimal-degree points, near enough for a city.
double metres(double lon1, double lat1, double lon2, double lat2) {
    const double k = 3.14159265358979 / 180;
    // Flat approximation: the longitude difference shrinks by the cosine of the mean latitude, and
    // the straight-line length in radians times the Earth's radius gives metres; 0.01 degree of
    // latitude comes to about 1112 m.
    const double x = (lon2 - lon1) * k * std::cos((lat1 + lat2) / 2 * k), y = (lat2 - lat1) * k;
    return std::hypot(x, y) * 6371000;
}

TEST_F(NearbyRepliesTest, EachKindAnswersItsShapeNearestFirstWithinTheRange) {
    // One kind of nearby item: the operation that answers it and the JSON keys the test reads from
    // its items.
    struct Case {
        const char* operation;
        const char* name;
        const char* memo;
        const char* address;  // nullptr: the kind has none
        const char* position;
    };
    const Case cases[] = {
        {"Query_NearbyStatInfo", "StationName", "StationMemo", nullptr, "StationPostion"},
        {"Query_NearbyICInfo", "ICPosName", "ICMemos", "Address", "ICPosition"},
        {"Query_NearbyHireCycleInfo", "HireCycleName", "HireCycleMemo", "Address", "HireCyclePosition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Set once any item of this kind, at either point and either range, has a null memo or
        // address; checked once after all four requests.
        bool sawNull = false;
        for (const char* at : {kRider, kSquare}) {
            const std::string base = std::string("BusService/") + c.operation + "/?" + at;
            // Reads the point's own coordinates out of the query for the distance check; std::stod
            // stops at the '&'.
            const double lon = std::stod(std::string(at).substr(10)), lat = std::stod(std::string(at).substr(28));
            for (int range : {1000, 300}) {
                const Value found = list(base + "&Range=" + std::to_string(range));
                // Only the wide range must find at least two items; 300 m may find none.
                if (range == 1000) {
                    ASSERT_GE(found.count(), 2u);
                }
                // Below any distance, so the first item always passes the ordering check.
                double last = -1;
                for (const auto& item : found.arrayItems()) {
                    ASSERT_TRUE(item[c.name].isText());
                    EXPECT_FALSE(item[c.name].stringValue().empty());
                    ASSERT_TRUE(item[c.memo].isText() || item[c.memo].isNull());
                    sawNull = sawNull || item[c.memo].isNull() || (c.address && item[c.address].isNull());
                    if (c.address) {
                        ASSERT_TRUE(item[c.address].isText() || item[c.address].isNull());
                    }
                    const Value& p = item[c.position];
                    ASSERT_TRUE(p["Longitude"].isText() && p["Latitude"].isText());
                    EXPECT_NE(p["Longitude"].stringValue().find('.'), std::string::npos);
                    const double d = metres(lon, lat, std::stod(p["Longitude"].stringValue()),
                                            std::stod(p["Latitude"].stringValue()));
                    // The 5 m allowance covers the gap between this approximate distance and
                    // however the server measures it; the same slack lets a later item be up to 5
                    // m nearer than the one before.
                    EXPECT_LE(d, range + 5);
                    EXPECT_GE(d + 5, last);
                    last = d;
                }
            }
        }
        EXPECT_TRUE(sawNull) << "some items have no memo or address";
    }
}

TEST_F(NearbyRepliesTest, PlacesHoldTheKeywordAndTheirDistanceInWholeMetres) {
    const Value parks = list(std::string("BusService/Query_NearInfo/?pname=%E5%85%AC%E5%9B%AD&") + kRider + "&Range=1000");
    ASSERT_GE(parks.count(), 2u);
    std::int64_t last = -1;
    for (const auto& place : parks.arrayItems()) {
        EXPECT_NE(place["PosName"].stringValue().find("公园"), std::string::npos);
        ASSERT_TRUE(place["Distance"].isInteger());
        EXPECT_LE(place["Distance"].intValue(), 1000);
        // Whole metres allow an exact nearest-first check, without the 5 m slack of the test
        // above.
        EXPECT_GE(place["Distance"].intValue(), last);
        last = place["Distance"].intValue();
        EXPECT_TRUE(place["Memos"].isText() || place["Memos"].isNull());
        EXPECT_TRUE(place["Position"]["Longitude"].isText());
    }
    // Being first, this is the nearest matching place.
    EXPECT_EQ(parks[0]["PosName"], Value("岚湖公园"));
    // Farther landmarks come with a wider range.
    const Value museum = list(std::string("BusService/Query_NearInfo/?pname=%E5%8D%9A%E7%89%A9%E9%A6%86&") + kRider +
                              "&Range=5000");
    ASSERT_EQ(museum.count(), 1u);
    EXPECT_EQ(museum[0]["PosName"], Value("柯岚博物馆"));
    // The zero point is far from the city; an empty keyword finds nothing.
    EXPECT_TRUE(list("BusService/Query_NearInfo/?pname=%E5%85%AC%E5%9B%AD&Longitude=0&Latitude=0&Range=1000").empty());
    EXPECT_TRUE(list(std::string("BusService/Query_NearInfo/?pname=&") + kRider + "&Range=1000").empty());
    // The station operation also answers with an empty array, not an error, when nothing lies in
    // range.
    EXPECT_TRUE(list("BusService/Query_NearbyStatInfo/?Longitude=0&Latitude=0&Range=1000").empty());
}

TEST_F(NearbyRepliesTest, MalformedPointsAndRangesAreTurnedDownWithAText) {
    // Each query breaks one rule: a non-numeric or empty coordinate, a non-numeric, negative or
    // very large range, a longitude of 200, no Range at all, or a longitude in exponent form.
    for (const char* query : {"Longitude=12x&Latitude=31.3&Range=1000", "Longitude=120.5&Latitude=&Range=1000",
                              "Longitude=120.5&Latitude=31.3&Range=abc", "Longitude=120.5&Latitude=31.3&Range=-1",
                              "Longitude=120.5&Latitude=31.3&Range=99999999", "Longitude=200&Latitude=31.3&Range=10",
                              "Longitude=120.5&Latitude=31.3", "Longitude=1e3&Latitude=31.3&Range=10"}) {
        SCOPED_TRACE(query);
        const auto got = get(std::string("BusService/Query_NearbyICInfo/?") + query);
        EXPECT_EQ(got.status, 400);
        // rfind at position 0 tests only the prefix, so a charset parameter after text/plain still
        // passes.
        EXPECT_EQ(got.type.rfind("text/plain", 0), 0u) << got.type;
        // The body may be any text but a JSON array; when it does not parse, the && stops before
        // the second parse.
        EXPECT_FALSE(net::parseJson(got.body) && net::parseJson(got.body)->isArray());
    }
}

}  // namespace
