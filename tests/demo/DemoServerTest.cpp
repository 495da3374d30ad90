// The demo operator server, started in-process on a free loopback port with
// a clock of the test's own, asked as the app asks it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <optional>
#include <set>

#include "net/HttpRequest.h"
#include "net/Json.h"
#include "support/DemoServerFixture.h"

namespace {

using foundation::Value;
using std::chrono::system_clock;
using testsupport::cityTime;

// One reply as received. Status 0 with an empty body means no reply came.
struct Got {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    // Looks up a header by name. A missing header reads as empty text, which fails any comparison
    // with a real value.
    std::string header(const char* name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

// Tests run against the fixture's server_. get speaks raw HTTP through httplib, appJson goes
// through the app's own client, and json adds checks on the status and content type.
class DemoServerTest : public testsupport::DemoServerFixture {
protected:
    // Exactly this target, as sent (no normalisation of the path); the
    // leading "/" may be left out.
    Got get(std::string target, const httplib::Headers& headers = {}) {
        // "BusService/…" and "/BusService/…" reach the same target.
        if (!target.starts_with("/")) target.insert(0, "/");
        // A new client for each call, so requests share no connection.
        httplib::Client client("127.0.0.1", server_->port());
        const auto res = client.Get(target.c_str(), headers);
        if (!res) {
            ADD_FAILURE() << "no reply to " << target;
            // An empty Got with status 0, so the caller's status check fails as well.
            return {};
        }
        return Got{res->status, res->body, res->headers};
    }

    // Through the app's own client and JSON reader, as a page reads it.
    Value appJson(const std::string& target) {
        // startSynchronous blocks until the reply arrives or the 10-second timeout ends.
        auto request = net::HttpRequest::make(server_->base() + target);
        request->setTimeout(10);
        request->startSynchronous();
        EXPECT_EQ(request->statusCode(), 200) << target;
        // On a non-200 status or bad JSON the test is marked failed, but an empty Value still
        // comes back, so the test goes on.
        return parsed(request->responseString(), target);
    }

    Value json(const std::string& target) {
        const Got got = get(target);
        EXPECT_EQ(got.status, 200) << target << ": " << got.body;
        // Every JSON reply must carry exactly this content type, charset included.
        EXPECT_EQ(got.header("Content-Type"), "application/json; charset=utf-8") << target;
        return parsed(got.body, target);
    }

    // Shared by json and appJson. A parse failure is recorded with the target and the raw body,
    // and a nil Value is returned.
    static Value parsed(const std::string& body, const std::string& target) {
        Value value;
        if (auto v = net::parseJson(body)) {
            value = std::move(*v);
        } else {
            ADD_FAILURE() << target << " is not JSON: " << body;
        }
        return value;
    }
};

TEST_F(DemoServerTest, AllRoutesAreListedWithTheirDirectionsAndStations) {
    // Every route in the full list is then fetched on its own. It must come back as one record
    // with the same name and one or two directions.
    const Value routes = appJson("BusService/Require_AllRouteData/?TimeStamp=123")["RouteList"];
    ASSERT_GE(routes.count(), 12u);
    int twoWay = 0;
    for (const auto& route : routes.arrayItems()) {
        const std::string id = route["RouteID"].stringValue();
        const Value line = json("BusService/Require_RouteStatData/?RouteID=" + id);
        ASSERT_EQ(line.count(), 1u) << id;
        EXPECT_EQ(line[0]["RouteName"], route["RouteName"]);
        const Value& segments = line[0]["SegmentList"];
        ASSERT_TRUE(segments.count() == 1 || segments.count() == 2) << id;
        // A bool added to an int counts one for each two-way route.
        twoWay += segments.count() == 2;
        for (const auto& segment : segments.arrayItems()) {
            const Value& stations = segment["StationList"];
            EXPECT_GE(stations.count(), 10u) << id;
            EXPECT_LE(stations.count(), 25u) << id;
            EXPECT_FALSE(segment["SegmentID"].stringValue().empty());
            // A direction is named after its last station.
            EXPECT_EQ(segment["SegmentName"], stations[stations.count() - 1]["StationName"]);
            EXPECT_TRUE(segment["FirtLastShiftInfo"].stringValue().starts_with("早班："));
            EXPECT_TRUE(segment["RoutePrice"].stringValue().starts_with("票价："));
            for (const auto& s : stations.arrayItems()) {
                EXPECT_TRUE(s["StationID"].isText());
                EXPECT_TRUE(s["StationPostion"]["Longitude"].isNumber());
                EXPECT_NEAR(s["StationPostion"]["Latitude"].doubleValue(), 31.30, 0.1);
            }
        }
    }
    EXPECT_GE(twoWay, 12);
}

TEST_F(DemoServerTest, AStopSharedByLinesIsOneStationForAll) {
    const Value found =
        json("BusService/Query_StaByStationNameOri/?StationName=%E6%9F%AF%E5%B2%9A%E7%81%AB%E8%BD%A6%E7%AB%99");
    ASSERT_GE(found.count(), 2u);  // 柯岚火车站: one record per side of the road
    const std::string id = found[0]["StationID"].stringValue();
    // Asking by code with the first record's id must give back that record, identical field for
    // field.
    EXPECT_EQ(json("BusService/Query_StaByStationCode/?StationCode=" + id), found[0]);

    // With RouteID -1 the board covers every line calling at the station. Each entry must name
    // this station, and its line must list the station in one of its directions.
    const Value lines = json("BusService/Query_ByStationID/?RouteID=-1&StationID=" + id);
    ASSERT_GE(lines.count(), 2u);
    for (const auto& entry : lines.arrayItems()) {
        EXPECT_EQ(entry["StationID"].stringValue(), id);
        const Value line = json("BusService/Require_RouteStatData/?RouteID=" + entry["RouteID"].stringValue());
        bool listed = false;
        for (const auto& segment : line[0]["SegmentList"].arrayItems())
            for (const auto& s : segment["StationList"].arrayItems()) listed |= s["StationID"].stringValue() == id;
        EXPECT_TRUE(listed) << entry["RouteName"].stringValue();
    }
    // The board takes its sections by position: the order holds.
    EXPECT_EQ(json("BusService/Query_ByStationID/?RouteID=-1&StationID=" + id).count(), lines.count());
}

TEST_F(DemoServerTest, TheVersionReplyIsTheAppsOwnVersion) {
    const Value version = appJson("BusService/UpdateIOS/?Edition=1.0.0&CityCode=320500");
    EXPECT_EQ(version["EditionNum"].stringValue(), "1.0.0");
    const std::string url = version["UrlStr"].stringValue();
    // The download address must point back at this server, and the part after the base must be
    // fetchable.
    ASSERT_TRUE(url.starts_with(server_->base())) << url;
    EXPECT_EQ(get(url.substr(server_->base().size())).status, 200);
}

TEST_F(DemoServerTest, NewsComeInPagesOfTenUntilTheyRunOut) {
    // The expected total comes from loading the data folder directly, not from the server.
    const std::size_t total = demo::CityData::load(KELAN_DEMO_DATA_DIR).news.size();
    ASSERT_GT(total, 20u);
    std::set<std::string> ids;
    std::vector<std::size_t> sizes;
    for (int page = 1; page <= 5; ++page) {
        // Pages count from 1. Five are asked for, so the later ones may be partly filled or empty.
        const Value items = json("BusService/Query_ByNewInfoPartNP/?Index=" + std::to_string(page));
        sizes.push_back(items.count());
        for (const auto& item : items.arrayItems()) {
            for (const char* key : {"ID", "Title", "Content", "ContentHtml", "RealeaseTime"})
                EXPECT_TRUE(item[key].isText()) << key;
            EXPECT_EQ(item["RealeaseTime"].stringValue().size(), 19u);
            // A notice's route ids are kept on the server and left out of the reply.
            EXPECT_FALSE(item.contains("RouteIDs"));
            ids.insert(item["ID"].stringValue());
        }
    }
    for (std::size_t page = 0; page < sizes.size(); ++page) {
        // With 23 items the pages must hold 10, 10, 3, 0, 0. For the third page, before = min(23,
        // 20) = 20, which gives min(10, 3) = 3. For the fourth, before = 23, which gives 0.
        const std::size_t before = std::min(total, page * 10);
        EXPECT_EQ(sizes[page], std::min<std::size_t>(10, total - before)) << "page " << page + 1;
    }
    // As many distinct ids as items means no item repeats across pages and none is skipped.
    EXPECT_EQ(ids.size(), total);
}

// An article shows a picture and links a page, both the server's own, at
// the address the app reaches it by.
TEST_F(DemoServerTest, AnArticlesPictureAndLinkAreOnTheServer) {
    const Value items = json("BusService/Query_ByNewInfoPartNP/?Index=1");
    std::string html;
    for (const auto& item : items.arrayItems()) {
        // The last item on page one whose HTML has an img tag is used.
        if (item["ContentHtml"].stringValue().find("<img") != std::string::npos) html = item["ContentHtml"].stringValue();
    }
    ASSERT_FALSE(html.empty());
    // No kServerMark may be left in the reply. The addresses below must start with this server's
    // base instead.
    EXPECT_EQ(html.find(demo::CityData::kServerMark), std::string::npos) << html;
    for (const std::string attribute : {"src=\"", "href=\""}) {
        const auto at = html.find(attribute);
        ASSERT_NE(at, std::string::npos) << attribute;
        // Takes the text from just after the attribute's opening quote up to the next quote, for
        // the first src and the first href only.
        const std::string address = html.substr(at + attribute.size(), html.find('"', at + attribute.size()) - at - attribute.size());
        ASSERT_TRUE(address.starts_with(server_->base())) << address;
        EXPECT_EQ(get(address.substr(server_->base().size())).status, 200) << address;
    }
}

TEST_F(DemoServerTest, MapFilesResumeExactlyWithRange) {
    for (const std::string name : {"base.pvf", "jiangsu.pvf"}) {
        const std::string path = "/mapdata/" + name;
        const Got whole = get(path);
        ASSERT_EQ(whole.status, 200);
        // The map kit's files as the data folder keeps them.
        std::ifstream kept(std::string(KELAN_DEMO_DATA_DIR) + "/mapdata/" + name, std::ios::binary);
        // Reads the kept file in binary mode as raw bytes.
        const std::string bytes{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
        ASSERT_GT(bytes.size(), 1000u);
        // == inside EXPECT_TRUE, unlike EXPECT_EQ, does not print the binary bodies when it fails.
        EXPECT_TRUE(whole.body == bytes) << name;
        const std::size_t size = bytes.size();

        // For a 5000-byte file, half is 2623. The 206 reply must hold bytes 2623 to 4999, with the
        // header "bytes 2623-4999/5000".
        const std::size_t half = size / 2 + 123;
        const Got rest = get(path, {{"Range", "bytes=" + std::to_string(half) + "-"}});
        EXPECT_EQ(rest.status, 206);
        EXPECT_EQ(rest.header("Content-Range"),
                  "bytes " + std::to_string(half) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
        // The unranged prefix plus the ranged rest must rebuild the whole file.
        EXPECT_TRUE(whole.body.substr(0, half) + rest.body == whole.body);

        // The range is inclusive at both ends, so 100-199 is 100 bytes.
        const Got middle = get(path, {{"Range", "bytes=100-199"}});
        EXPECT_EQ(middle.status, 206);
        EXPECT_TRUE(middle.body == whole.body.substr(100, 100));

        // A start at the size, one past it, or far beyond any length all get 416, with "*" and the
        // full size in Content-Range.
        for (const std::string& beyond : {std::to_string(size), std::to_string(size + 1), std::string("99999999999")}) {
            const Got past = get(path, {{"Range", "bytes=" + beyond + "-"}});
            EXPECT_EQ(past.status, 416) << beyond;
            EXPECT_EQ(past.header("Content-Range"), "bytes */" + std::to_string(size));
        }
    }
}

TEST_F(DemoServerTest, PacedMapFilesKeepRangeAndAreCutOffWhenTheServerStops) {
    // A second server, separate from the fixture's, built from freshly loaded data. The fixture's
    // unpaced server supplies the reference bytes.
    demo::DemoServer paced(demo::CityData::load(KELAN_DEMO_DATA_DIR));
    const std::size_t size = get("/mapdata/base.pvf").body.size();
    // The rate is set before start().
    paced.setMapFileRate(256);  // base.pvf would take half a minute whole
    paced.start();
    // The bytes 100 to 163 inclusive, 64 in all. The paced reply must match the unpaced one
    // exactly, header included.
    const httplib::Headers range{{"Range", "bytes=100-163"}};
    const Got expected = get("/mapdata/base.pvf", range);
    httplib::Client client("127.0.0.1", paced.port());
    const auto part = client.Get("/mapdata/base.pvf", range);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-163/" + std::to_string(size));
    EXPECT_TRUE(part->body == expected.body);

    // stop() does not wait for a paced download to run its course.
    std::atomic<std::size_t> received{0};
    std::promise<void> firstBytes;
    std::thread download([&] {
        httplib::Client c("127.0.0.1", paced.port());
        c.Get("/mapdata/base.pvf", [&](const char*, std::size_t n) {
            // fetch_add returns the total before this chunk, so only the first chunk fulfils the
            // promise. A second set_value would throw.
            if (received.fetch_add(n) == 0) firstBytes.set_value();
            return true;
        });
    });
    // Waits up to 30 seconds for the first bytes, so stop() comes while the download is under way.
    EXPECT_EQ(firstBytes.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The client's Get must return once the server stops, or join would block.
    paced.stop();
    download.join();
    EXPECT_GT(received.load(), 0u);
    // Fewer bytes than the file shows the download was cut off, not finished.
    EXPECT_LT(received.load(), size);
}

TEST_F(DemoServerTest, LiveCountsFollowTheServersClock) {
    // 1路 up: first bus 06:00, every 8 minutes until 21:28, 90 s from station
    // to station of which 20 s at the station, 13 stations.
    const std::string live = "BusService/Query_ByRouteID/?RouteID=101&Segmentid=1011";
    struct Case {
        system_clock::time_point at;
        const char* reply;
    };
    // At 08:00, the buses that left at 08:00, 07:52 and 07:44 are 0, 480 and 960 seconds out.
    // 480/90 puts one 30 s past station 5, and 960/90 puts one 60 s past station 10, both after
    // the 20 s stand, so both are moving. The 07:36 bus has run past all 13 stations. At 08:01:30
    // each has moved on exactly one station.
    const Case cases[] = {
        {cityTime(5, 30), R"({"IsEnd":"0","RStaRealTInfoList":[]})"},
        {cityTime(8, 0),
         R"({"IsEnd":"0","RStaRealTInfoList":[{"RStanum":"0","ExpArriveBusStaNum":"0","StopBusStaNum":"1"},)"
         R"({"RStanum":"5","ExpArriveBusStaNum":"1","StopBusStaNum":"0"},)"
         R"({"RStanum":"10","ExpArriveBusStaNum":"1","StopBusStaNum":"0"}]})"},
        {cityTime(8, 1, 30),
         R"({"IsEnd":"0","RStaRealTInfoList":[{"RStanum":"1","ExpArriveBusStaNum":"0","StopBusStaNum":"1"},)"
         R"({"RStanum":"6","ExpArriveBusStaNum":"1","StopBusStaNum":"0"},)"
         R"({"RStanum":"11","ExpArriveBusStaNum":"1","StopBusStaNum":"0"}]})"},
        // The day's last bus: 2 while it stands at a station, 1 once it has left.
        {cityTime(21, 40),
         R"({"IsEnd":"0","RStaRealTInfoList":[{"RStanum":"8","ExpArriveBusStaNum":"0","StopBusStaNum":"1","BusType":2}]})"},
        {cityTime(21, 40, 30),
         R"({"IsEnd":"0","RStaRealTInfoList":[{"RStanum":"8","ExpArriveBusStaNum":"1","StopBusStaNum":"0","BusType":1}]})"},
        {cityTime(23, 0), R"({"IsEnd":"1","RStaRealTInfoList":[]})"},
    };
    for (const auto& c : cases) {
        // The fixture's clock, which the server reads, moves to the case's moment.
        setTime(c.at);
        const Got got = get(live);
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.body, c.reply);
        // Asking twice at the same moment must give the same bytes.
        EXPECT_EQ(get(live).body, got.body);  // a pure function of the time
    }
}

TEST_F(DemoServerTest, ForecastsNameTheNextBusesComingToAStation) {
    setTime(cityTime(8, 0));
    // 1路 up, station 7: the buses at stations 5 and 0 are coming (10 has passed).
    const Value line = json("BusService/Require_RouteStatData/?RouteID=101");
    const Value& stations = line[0]["SegmentList"][0]["StationList"];
    const std::string station = stations[7]["StationID"].stringValue();
    const Value entries = json("BusService/Query_ByStationID/?RouteID=101&StationID=" + station);
    ASSERT_EQ(entries.count(), 1u);
    const Value& e = entries[0];
    EXPECT_EQ(e["RouteID"].stringValue(), "101");
    EXPECT_EQ(e["EndStaInfo"], line[0]["SegmentList"][0]["SegmentName"]);
    const Value& coming = e["RealtimeInfoList"];
    // Nearest first: 7 − 5 = 2 stations, then 7 − 0 = 7.
    ASSERT_EQ(coming.count(), 2u);
    EXPECT_EQ(coming[0]["ArriveStaName"], stations[5]["StationName"]);
    EXPECT_EQ(coming[0]["ForeCastInfo1"].stringValue(), "还有2站");
    EXPECT_EQ(coming[1]["ArriveStaName"], stations[0]["StationName"]);
    EXPECT_EQ(coming[1]["ForeCastInfo1"].stringValue(), "还有7站");
    EXPECT_TRUE(coming[0]["BusName"].stringValue().starts_with("柯A"));

    // The same bus as the reminder poll and the vehicle page see it.
    const Value poll =
        json("BusService/Require_BusPosition/?RouteID=101&StationID=" + station + "&PreStaNum=2&Busselfid=");
    EXPECT_EQ(poll["BusName"], coming[0]["BusName"]);
    EXPECT_TRUE(
        json("BusService/Require_BusPosition/?RouteID=101&StationID=" + station + "&PreStaNum=1&Busselfid=")["BusID"]
            .isNull());
    const Value bus = json("BusService/Require_BusState/?Busname=" + coming[0]["BusID"].stringValue());
    EXPECT_EQ(bus["Routename"].stringValue(), "1路");
    // The bus stands past station 5 and is heading for station 6.
    EXPECT_EQ(bus["Rundirtion"], stations[6]["StationName"]);
    EXPECT_NEAR(bus["Longitude"].doubleValue(), 120.58, 0.1);
}

TEST_F(DemoServerTest, TheAdvertServicePagesAndServesItsPictures) {
    // Advert paths lie under /o2o.
    const Value home = json("/o2o/adService/getHomePage.xhtml");
    EXPECT_TRUE(home["success"].boolValue());
    const std::string picture = home["data"][0]["imgurl"].stringValue();
    ASSERT_TRUE(picture.starts_with(server_->base()));
    const Got photo = get(picture.substr(server_->base().size()));
    EXPECT_EQ(photo.status, 200);
    EXPECT_EQ(photo.header("Content-Type"), "image/jpeg");
    EXPECT_TRUE(photo.body.starts_with("\xFF\xD8\xFF"));

    // In pages of 5, the first is full and the second holds fewer than 5, so the city adverts
    // number from 6 to 9.
    const Value first = json("/o2o/adService/getCityData.xhtml?page=1&rows=5");
    const Value second = json("/o2o/adService/getCityData.xhtml?page=2&rows=5");
    EXPECT_EQ(first["data"].count(), 5u);
    EXPECT_LT(second["data"].count(), 5u);
    EXPECT_NE(first["data"][0]["adid"], second["data"][0]["adid"]);

    const Value near = json("/o2o/adService/getStationData.xhtml?page=1&rows=5&position=20501");
    ASSERT_GT(near["data"].count(), 0u);
    const std::string adid = near["data"][0]["adid"].stringValue();
    // Each call returns the running click count, 1 and then 2.
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(json("/o2o/adService/updateClickNum.xhtml?id=" + adid + "&location=2")["clickNum"].intValue(), n);
}

TEST_F(DemoServerTest, CharterTypesAndDocumentsLinkToThisServer) {
    // The type list and the slideshow name the same types, each with a picture of its own.
    const Value types = json("BusService/Query_GetContractBusType/?Timestamp=Timestamp");
    // The two lists are paired by position: entry i shares a type id but shows a different
    // picture.
    const Value slides = json("BusService/Query_GetDefaultPic/?Timestamp=Timestamp");
    ASSERT_GT(types.count(), 0u);
    ASSERT_EQ(slides.count(), types.count());
    for (std::size_t i = 0; i < types.count(); ++i) {
        EXPECT_EQ(slides[i]["Bustypeid"], types[i]["Bustypeid"]);
        EXPECT_NE(slides[i]["Bustypepic"], types[i]["Bustypepic"]);
        for (const Value* type : {&types[i], &slides[i]}) {
            EXPECT_FALSE(type->contains("Slidepic"));
            const std::string picture = (*type)["Bustypepic"].stringValue();
            ASSERT_TRUE(picture.starts_with(server_->base())) << picture;
            EXPECT_EQ(get(picture.substr(server_->base().size())).header("Content-Type"), "image/jpeg");
        }
    }
    // The document reply is a JSON text of its address, slashes escaped; the
    // charter documents come in GBK.
    EXPECT_NE(get("BusService/Query_GetBusContractDoc/?Docname=profile").body.find(":\\/\\/"), std::string::npos);
    // Once parsed, the reply is a single JSON string holding the document's address.
    const std::string url = json("BusService/Query_GetBusContractDoc/?Docname=profile").stringValue();
    ASSERT_TRUE(url.starts_with(server_->base())) << url;
    const Got doc = get(url.substr(server_->base().size()));
    EXPECT_EQ(doc.header("Content-Type"), "text/html; charset=GBK");
    EXPECT_NE(doc.body.find("\xD2\xB5\xCE\xF1\xBC\xF2\xBD\xE9"), std::string::npos);  // 业务简介
    EXPECT_EQ(get("BusService/user_legalnotices").status, 200);
    EXPECT_EQ(get("BusService/Submit_BusContracts/?Applydept=%E6%9F%AF&Useingtime=2025-06-10&Startline=a&Finishline=b"
                  "&People=30&Bustype=1&Contact=c&Contphone=d")
                  .body,
              "true");
}

TEST_F(DemoServerTest, ADevicesFeedbackIsListedBeforeTheAnsweredExamples) {
    // A 40-character device code, different from the one used for the other device below.
    const std::string device = std::string(40, 'a');
    const Got sent =
        get("/BusService/FeedBackInfoNP/"
            "?ContactInfo=&Caption=&Content=%E5%A4%AA%E6%8C%A4&pName=&pType=2&MailInfo=&UniqueCode=" +
            device + "&ParentID=");
    EXPECT_EQ(sent.body, "true");
    const Value mine = json("BusService/Query_FeedBackInfoNP/?Index=1&UniqueCode=" + device);
    // The first page holds ten entries, with this device's own feedback first.
    ASSERT_EQ(mine.count(), 10u);
    EXPECT_EQ(mine[0]["Content"].stringValue(), "太挤");
    EXPECT_EQ(mine[0]["QueTime"].stringValue(), "2025-06-03 08:00");
    // Another device's first entry is not this feedback.
    const Value other = json("BusService/Query_FeedBackInfoNP/?Index=1&UniqueCode=" + std::string(40, 'b'));
    EXPECT_NE(other[0]["Content"].stringValue(), "太挤");
    // An empty content is refused with "false".
    EXPECT_EQ(get("/BusService/FeedBackInfoNP/?Content=&pType=2&UniqueCode=" + device).body, "false");
}

TEST_F(DemoServerTest, UnknownThingsAreNotFound) {
    // Each area of the server gives its own 404 text for an unknown target.
    const std::pair<const char*, const char*> cases[] = {
        {"/BusService/Query_Everything/?RouteID=101", "unknown operation"},
        {"/mapdata/shanghai.pvf", "unknown map file"},
        {"/pictures/nothing.png", "unknown picture"},
        {"/docs/nothing.html", "unknown document"},
        {"/index.html", "unknown path"},
        {"/BusService", "unknown path"},
    };
    for (const auto& [target, message] : cases) {
        const Got got = get(target);
        EXPECT_EQ(got.status, 404) << target;
        EXPECT_EQ(got.body, message) << target;
    }
    EXPECT_EQ(get("/o2o/adService/getEverything.xhtml").status, 404);
}

TEST_F(DemoServerTest, HostileRequestsGetACleanAnswer) {
    // 9223372036854775807, the largest signed 64-bit value, parses and gives an empty page. A
    // number too large to parse, a negative one, or an exponent form gives 400.
    const std::pair<const char*, int> cases[] = {
        {"/BusService/Query_ByNewInfoPartNP/?Index=9223372036854775807", 200},  // far beyond the end: empty
        {"/BusService/Query_ByNewInfoPartNP/?Index=99999999999999999999999", 400},
        {"/BusService/Query_ByNewInfoPartNP/?Index=-1", 400},
        {"/BusService/Query_LostGoods/?Index=1e9", 400},
        {"/BusService/Require_RouteStatData/?RouteID=../../etc/passwd", 200},  // no such line: empty
        {"/BusService/Require_RouteStatData/?RouteID=%00", 200},
        {"/BusService/Query_StaByStationNameOri/?StationName=%FF%FE%C3", 400},
        {"/BusService/Query_StaByStationNameOri/?StationName=%ZZ%", 200},
        {"/BusService/Require_BusPosition/?RouteID=101&StationID=20681&PreStaNum=4294967297&Busselfid=", 400},
        {"/BusService/Query_ByStationID/?StationID=20681", 400},
        {"/mapdata/../../etc/passwd", 404},
        {"/mapdata/..%2F..%2Fetc%2Fpasswd", 404},
        {"/docs/..%2Fdata%2Fservice.json%00.html", 404},
        {"/o2o/adService/getCityData.xhtml?page=1&rows=100000", 400},
    };
    // Each 200 here must be an empty list.
    for (const auto& [target, status] : cases) {
        const Got got = get(target);
        EXPECT_EQ(got.status, status) << target;
        if (status == 200) {
            EXPECT_EQ(got.body, "[]") << target;
        }
        EXPECT_EQ(got.body.find("root:"), std::string::npos) << target;
    }
    // A Range header on an operation is ignored, and the reply comes whole with 200.
    EXPECT_EQ(get("/BusService/UpdateIOS/", {{"Range", "bytes=2-5"}}).status, 200);  // replies stand whole
    // The server still answers after all the requests above.
    EXPECT_EQ(get("/BusService/UpdateIOS/?Edition=1.0.0").status, 200);              // still serving
}

TEST(DemoServerHost, OnlyLoopbackAddressesAreServed) {
    // Any 127.x.y.z address, ::1 and localhost count as loopback. "127.0.0.1.5" is not an address.
    for (const char* host : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
        EXPECT_TRUE(demo::DemoServer::isLoopback(host)) << host;
    for (const char* host : {"0.0.0.0", "192.168.1.2", "", "127.0.0.1.5", "example.com"})
        EXPECT_FALSE(demo::DemoServer::isLoopback(host)) << host;
    demo::DemoServer server(demo::CityData::load(KELAN_DEMO_DATA_DIR));
    // Asking to bind all interfaces throws instead of serving.
    EXPECT_THROW(server.start("0.0.0.0", 0), std::runtime_error);
}

TEST(DemoServerHost, APortInUseIsNotShared) {
    demo::DemoServer first(demo::CityData::load(KELAN_DEMO_DATA_DIR));
    // start() with no arguments returns the port it bound.
    const int port = first.start();
    demo::DemoServer second(demo::CityData::load(KELAN_DEMO_DATA_DIR));
    // A second server asked for the same port throws instead of sharing it.
    EXPECT_THROW(second.start("127.0.0.1", port), std::runtime_error);
}

}  // namespace
