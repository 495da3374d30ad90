// The demo server's advert service as the advert lists ask it: the city
// adverts in pages, a station's adverts nearby (positions in degrees or in
// integers of 0.00001 degree), and click counts by the advert's identifier
// whether the data holds it as a text or a number.

#include <gtest/gtest.h>

#include <set>

#include "net/HttpRequest.h"
#include "net/Json.h"
#include "support/DemoServerFixture.h"

namespace {

using foundation::Value;

class DemoAdvertsTest : public testsupport::DemoServerFixture {
protected:
    Value json(const std::string& target, int status = 200) {
        auto request = net::HttpRequest::make(server_->base() + "o2o/adService/" + target);
        request->setTimeout(10);
        // The server's own replies are looked at, error replies too.
        request->setTakesAnyStatus(true);
        request->startSynchronous();
        EXPECT_EQ(request->statusCode(), status) << target;
        return net::parseJson(request->responseString()).value_or(Value());
    }
};

}  // namespace

TEST_F(DemoAdvertsTest, CityAdvertsComeInPagesOfFiveAndTwo) {
    std::vector<Value> all;
    for (int page = 1; page <= 3; ++page) {
        const Value reply = json("getCityData.xhtml?page=" + std::to_string(page) + "&rows=5");
        EXPECT_TRUE(reply.contains("success"));
        EXPECT_EQ(reply["data"].count(), page == 1 ? 5u : page == 2 ? 2u : 0u);
        for (const auto& a : reply["data"].arrayItems()) all.push_back(a);
    }
    // Among them one with integer coordinates, one with a numeric identifier
    // and one without a number.
    bool integers = false, numericId = false, noTel = false;
    for (const auto& a : all) {
        integers |= !a["longitude"].stringValue().empty() && a["longitude"].stringValue().find('.') == std::string::npos;
        numericId |= a["adid"].isNumber();
        noTel |= a["tel"].stringValue().empty();
    }
    EXPECT_TRUE(integers);
    EXPECT_TRUE(numericId);
    EXPECT_TRUE(noTel);
}

TEST_F(DemoAdvertsTest, AStationListsTheAdvertsWithin1500Metres) {
    // 星湖新城影城 stands about 100 m from 星湖新城, its position given in
    // integers of 0.00001 degree; the station 市民广场 lies 4 km away.
    auto titles = [&](const std::string& station) {
        std::set<std::string> out;
        const Value reply = json("getStationData.xhtml?page=1&rows=100&position=" + station);
        for (const auto& a : reply["data"].arrayItems()) out.insert(a["title"].stringValue());
        return out;
    };
    EXPECT_TRUE(titles("20981").count("星湖新城影城"));
    EXPECT_FALSE(titles("20501").count("星湖新城影城"));
    EXPECT_FALSE(titles("20501").empty());
}

TEST_F(DemoAdvertsTest, ClicksCountByTheIdentifiersText) {
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(json("updateClickNum.xhtml?id=708&location=1")["clickNum"].intValue(), n);
    }
    EXPECT_EQ(json("updateClickNum.xhtml?id=701&location=2")["clickNum"].intValue(), 1);
    json("updateClickNum.xhtml?id=999&location=1", 404);
    json("updateClickNum.xhtml?id=701&location=3", 400);
}
