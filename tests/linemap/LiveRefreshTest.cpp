// The line map's live refresh as a rider sees it: stretch conditions of every
// form the operator sends recolour the stretches (the last entry for a
// station wins, entries for stations without a stretch are ignored), a big
// condition list as a small one, and each reply's buses replace the last
// ones exactly as new markers would.

#include <gtest/gtest.h>

#include <string>

#include "lines/EachBusMapPage.h"
#include "lines/LineRecords.h"
#include "lines/MapPositions.h"
#include "net/ReplyReader.h"
#include "support/app/AppHarness.h"
#include "support/app/MapGestures.h"
#include "ui/NavigationController.h"

using foundation::Value;
using mapkit::MapPoint;

namespace liverefresh {

// Four stations, three stretches tagged 101, 102 and 123.
const char* kStations = R"({"SegmentID":11,"StationList":[
 {"StationID":"101","StationName":"人民广场","StationPostion":{"Longitude":"120.50","Latitude":"31.20"}},
 {"StationID":"102","StationName":"市政府","StationPostion":{"Longitude":"120.51","Latitude":"31.21"}},
 {"StationID":"00123","StationName":"体育馆","StationPostion":{"Longitude":"120.52","Latitude":"31.22"}},
 {"StationID":"104","StationName":"火车站","StationPostion":{"Longitude":"120.53","Latitude":"31.23"}}]})";

constexpr std::uint32_t kGreen = EachBusMapPage::kFreeFlowing;
constexpr std::uint32_t kOrange = EachBusMapPage::kSlow;
constexpr std::uint32_t kRed = EachBusMapPage::kCongested;

// n buses along the line, the first at the first station, each the next
// hundredth of a degree east; names and next stations carry the round.
std::string buses(int n, const std::string& round, const std::string& conditions = "[]") {
    std::string list;
    for (int i = 0; i < n; ++i) {
        if (i) list += ",";
        list += R"({"BusPostion":{"Longitude":)" + std::to_string(120.5 + 0.01 * i) + R"(,"Latitude":31.2},)" +
                R"("BusName":"柯A-)" + round + std::to_string(i) + R"(","NextStaInfo":"站)" + round + R"("})";
    }
    return R"({"BusPosList":[)" + list + R"(],"StalineCon":)" + conditions + "}";
}

class LiveRefreshTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    std::shared_ptr<EachBusMapPage> page;

    void SetUp() override {
        harness.server().reply("/BusService/Require_RouteLine/", 200, "[]");
        setLive("{}");
        harness.launchToHome();
    }
    void setLive(std::string body) { harness.server().reply("/BusService/QueryDetail_ByRouteID/", 200, std::move(body)); }
    void open() {
        page = std::make_shared<EachBusMapPage>();
        page->setTitle("7路");
        page->setRouteID("7");
        page->setUpInfoDict(lines::parseReply(kStations));
        page->setDownUp("上行");
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        env.advance(2);  // the first live reply
    }
    // The next tick of the rider's refresh period.
    void tick() { env.advance(30); }
    std::vector<std::uint32_t> colours() const {
        std::vector<std::uint32_t> out;
        for (const auto& o : page->mapView()->overlays()) out.push_back(o->color());
        return out;
    }
};

TEST_F(LiveRefreshTest, ConditionEntriesOfEveryFormColourTheirStretches) {
    struct Case {
        const char* conditions;
        std::vector<std::uint32_t> colours;  // of 101, 102, 123
    };
    const Case cases[] = {
        {R"(["101,2","00123,3","999,3"])", {kOrange, kGreen, kRed}},
        // Leading blanks and a third part: the station and the condition still read.
        {R"([" 102,3","101,3,2"])", {kRed, kRed, kRed}},
        // No condition, one that is not a number, a bare number: free-flowing.
        {R"(["123","102,x",101])", {kGreen, kGreen, kGreen}},
        // The later entry for a station wins; a sign is read.
        {R"(["101,2","101,3","101,+2"])", {kOrange, kGreen, kGreen}},
        // No entries: every colour stays.
        {"[]", {kOrange, kGreen, kGreen}},
        // Entries for stations without a stretch change nothing.
        {R"(["104,3","0,3","-1,2"])", {kOrange, kGreen, kGreen}},
    };
    setLive(buses(1, "a"));
    open();
    ASSERT_EQ(colours(), (std::vector<std::uint32_t>{kGreen, kGreen, kGreen}));
    for (const auto& c : cases) {
        setLive(buses(1, "a", c.conditions));
        tick();
        EXPECT_EQ(colours(), c.colours) << c.conditions;
    }
}

TEST_F(LiveRefreshTest, ALongConditionListColoursAsItsLastEntryForEachStation) {
    // 60,000 entries cycling over the three stretches and a station without
    // one; the last entries give 101 red, 102 orange and 123 green.
    const char* stations[] = {"101", "102", "00123", "999"};
    std::string list = "[";
    constexpr int kEntries = 60000;
    for (int i = 0; i < kEntries; ++i) {
        if (i) list += ",";
        const int condition = i >= kEntries - 4 ? 3 - i % 4 : i % 4;
        list += std::string("\"") + stations[i % 4] + "," + std::to_string(condition) + "\"";
    }
    list += "]";
    setLive(buses(2, "a", list));
    open();
    EXPECT_EQ(colours(), (std::vector<std::uint32_t>{kRed, kOrange, kGreen}));
    EXPECT_EQ(page->busMarkers().size(), 2u);
}

TEST_F(LiveRefreshTest, EachReplysBusesStandAsNewMarkersWould) {
    setLive(buses(3, "a"));
    open();
    auto map = page->mapView();
    auto& window = harness.window();
    ASSERT_EQ(page->busMarkers().size(), 3u);
    // The rider zooms out and taps the first bus: its callout shows.
    window.wheel(testsupport::openMapPoint(window, *map), {0, -2});
    env.advance(1);
    auto first = page->busMarkers()[0];
    ASSERT_TRUE(testsupport::tapMarker(window, *map, *first));
    ASSERT_TRUE(first->isCalloutShown());

    struct Round {
        int buses;
        const char* name;
    };
    const Round rounds[] = {{3, "b"}, {2, "c"}, {5, "d"}, {0, "e"}, {4, "f"}};
    for (const auto& round : rounds) {
        setLive(buses(round.buses, round.name));
        tick();
        const auto& markers = page->busMarkers();
        ASSERT_EQ(markers.size(), std::size_t(round.buses)) << round.name;
        // The stations' markers first, then the buses in reply order.
        const auto all = map->annotations();
        ASSERT_EQ(all.size(), 6u + markers.size()) << round.name;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            const auto& bus = markers[i];
            EXPECT_EQ(all[6 + i], bus) << round.name << i;
            EXPECT_EQ(bus->tag(), *EachBusMapPage::busTag(i));
            EXPECT_EQ(bus->iconId(), mapkit::MBIcon::kBus);
            EXPECT_EQ(bus->zLevel(), 2);
            EXPECT_EQ(bus->title(), std::string("开往:站") + round.name);
            EXPECT_EQ(bus->subTitle(), "柯A-" + std::string(round.name) + std::to_string(i) + ":7路");
            const double longitude = std::stod(std::to_string(120.5 + 0.01 * double(i)));
            EXPECT_EQ(bus->position(), lines::mapPointOf(Value(longitude), Value(31.2)));
            EXPECT_FALSE(bus->isCalloutShown()) << "a new bus shows no callout";
            EXPECT_EQ(bus->calloutStyle().anchor, (ui::Point{0.5, 0}));
        }
    }
}

// A refresh in which some buses stand as before, some moved (one into
// another part of the map), one passed a station and some came or went:
// every bus stands as a new marker would, and the rider's tap at it opens
// its callout; the callouts the rider opened close with the refresh, on the
// buses that stood still too.
TEST_F(LiveRefreshTest, ARefreshOfSomeBusesChangedShowsEachWhereItStands) {
    struct Bus {
        double longitude;
        const char* name;
        const char* next;
    };
    const auto reply = [](const std::vector<Bus>& list) {
        std::string out;
        for (const auto& bus : list) {
            if (!out.empty()) out += ",";
            out += R"({"BusPostion":{"Longitude":)" + std::to_string(bus.longitude) + R"(,"Latitude":31.2},)" +
                   R"("BusName":")" + bus.name + R"(","NextStaInfo":")" + bus.next + R"("})";
        }
        return R"({"BusPosList":[)" + out + R"(],"StalineCon":[]})";
    };
    const std::vector<std::vector<Bus>> rounds = {
        {{120.50, "A", "市政府"}, {120.51, "B", "市政府"}, {120.52, "C", "体育馆"}},
        // A stands still; B moves back into another part of the map; C passes
        // a station; D comes.
        {{120.50, "A", "市政府"}, {120.495, "B", "人民广场"}, {120.52, "C", "火车站"}, {120.53, "D", "火车站"}},
        // A and B stand still; C and D go.
        {{120.50, "A", "市政府"}, {120.495, "B", "人民广场"}},
        // A moves to where C stood, B stands still, E comes where A stood.
        {{120.52, "A", "体育馆"}, {120.495, "B", "人民广场"}, {120.50, "E", "市政府"}},
    };
    setLive(reply(rounds[0]));
    open();
    auto map = page->mapView();
    auto& window = harness.window();
    // The rider zooms out to see every bus.
    window.wheel(testsupport::openMapPoint(window, *map), {0, -2});
    env.advance(1);
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        if (r > 0) {
            setLive(reply(rounds[r]));
            tick();
        }
        const auto& expected = rounds[r];
        const auto markers = page->busMarkers();
        ASSERT_EQ(markers.size(), expected.size()) << "round " << r;
        const auto all = map->annotations();
        ASSERT_EQ(all.size(), 6u + markers.size()) << "round " << r;
        for (std::size_t i = 0; i < markers.size(); ++i) {
            const auto& bus = markers[i];
            SCOPED_TRACE("round " + std::to_string(r) + ", bus " + expected[i].name);
            EXPECT_EQ(all[6 + i], bus);
            EXPECT_EQ(bus->tag(), *EachBusMapPage::busTag(i));
            EXPECT_EQ(bus->iconId(), mapkit::MBIcon::kBus);
            EXPECT_EQ(bus->title(), std::string("开往:") + expected[i].next);
            EXPECT_EQ(bus->subTitle(), std::string(expected[i].name) + ":7路");
            const double longitude = std::stod(std::to_string(expected[i].longitude));
            EXPECT_EQ(bus->position(), lines::mapPointOf(Value(longitude), Value(31.2)));
            EXPECT_FALSE(bus->isCalloutShown()) << "a new bus shows no callout";
        }
        // The rider taps each bus where it stands: its callout opens.
        for (std::size_t i = 0; i < markers.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(r) + ", tapping bus " + expected[i].name);
            ASSERT_TRUE(testsupport::tapMarker(window, *map, *markers[i]));
            EXPECT_TRUE(markers[i]->isCalloutShown());
        }
    }
}

// A reply of more buses than the map takes in one pass of its loop (10,000,
// standing at three places along the line) shows every one once the loop
// has run on. Where buses stand together the map shows the top one's icon,
// and a tap there opens that bus's callout; a refresh of fewer keeps the rest.
TEST_F(LiveRefreshTest, ABigReplysBusesAllShowAndThoseStandingTogetherAsOne) {
    constexpr int kBuses = 10000;
    std::string list;
    for (int i = 0; i < kBuses; ++i) {
        if (i) list += ",";
        list += R"({"BusPostion":{"Longitude":)" + std::to_string(120.5 + 0.01 * (i % 3)) +
                R"(,"Latitude":31.2},"BusName":"柯A-)" + std::to_string(i) + R"(","NextStaInfo":"市政府"})";
    }
    setLive(R"({"BusPosList":[)" + list + R"(],"StalineCon":[]})");
    open();
    env.settle();
    auto map = page->mapView();
    ASSERT_EQ(page->busMarkers().size(), std::size_t(kBuses));
    EXPECT_EQ(map->annotationCount(), 6u + kBuses);
    EXPECT_EQ(page->busMarkers().back()->subTitle(), "柯A-9999:7路");
    // The rider zooms out to see the whole line.
    harness.window().wheel(testsupport::openMapPoint(harness.window(), *map), {0, -2});
    env.advance(1);
    std::vector<mapkit::MBAnnotation*> busIcons;
    for (const auto& m : map->markersInSight()) {
        if (m.marker->iconId() == mapkit::MBIcon::kBus) busIcons.push_back(m.marker.get());
    }
    ASSERT_FALSE(busIcons.empty());
    EXPECT_LE(busIcons.size(), 3u);
    // The last bus at the first station stands on top there.
    const auto& top = page->busMarkers()[kBuses - 1];
    ASSERT_TRUE(testsupport::tapMarker(harness.window(), *map, *top));
    EXPECT_TRUE(top->isCalloutShown());

    setLive(buses(2, "b"));
    tick();
    env.settle();
    ASSERT_EQ(page->busMarkers().size(), 2u);
    EXPECT_EQ(map->annotationCount(), 8u);
    EXPECT_EQ(page->busMarkers()[1]->subTitle(), "柯A-b1:7路");
}

// The rider switches direction while the first live reply, a big one, is
// still being read: the map shows only the new direction's buses, and the
// old reply is never even parsed.
TEST_F(LiveRefreshTest, ADirectionSwitchedDuringABigReadShowsOnlyTheNewDirection) {
    const char* down = R"({"SegmentID":12,"StationList":[
 {"StationID":"104","StationName":"火车站","StationPostion":{"Longitude":"120.53","Latitude":"31.23"}},
 {"StationID":"101","StationName":"人民广场","StationPostion":{"Longitude":"120.50","Latitude":"31.20"}}]})";
    const std::string up = buses(2000, "上");
    ASSERT_GT(up.size(), net::HttpRequest::kReadAtOnce);
    harness.server().handle("/BusService/QueryDetail_ByRouteID/", [&](const testsupport::ReceivedRequest& r) {
        testsupport::Reply reply;
        reply.body = r.target.find("Segmentid=12") != std::string::npos ? buses(1, "下") : up;
        return reply;
    });
    auto& reader = net::ReplyReader::shared();
    struct Unhold {
        ~Unhold() { net::ReplyReader::shared().holdForTesting(false); }
    } unhold;
    reader.holdForTesting(true);
    page = std::make_shared<EachBusMapPage>();
    page->setTitle("7路");
    page->setRouteID("7");
    page->setUpInfoDict(lines::parseReply(kStations));
    page->setDowmInfoDict(lines::parseReply(down));
    page->setDownUp("上行");
    harness.stack()->pushViewController(page, true);
    env.advance(ui::ViewController::kTransitionSeconds);
    env.advance(2);  // the first live reply has come and waits to be read
    ASSERT_EQ(harness.server().requestCount("/BusService/QueryDetail_ByRouteID/"), 1u);
    EXPECT_TRUE(page->busMarkers().empty());
    const auto before = reader.record();

    ASSERT_TRUE(harness.tapTag(EachBusMapPage::kDirectionButtonTag));
    env.settle();
    ASSERT_EQ(page->downUp(), "下行");
    ASSERT_EQ(page->busMarkers().size(), 1u);
    reader.holdForTesting(false);
    env.advance(10);

    ASSERT_EQ(page->busMarkers().size(), 1u);
    EXPECT_EQ(page->busMarkers()[0]->subTitle(), "柯A-下0:7路");
    ASSERT_EQ(page->realTimeArray().size(), 1u);
    const auto after = reader.record();
    EXPECT_EQ(after.parsed, before.parsed + 1);  // the new direction's reply alone
    EXPECT_EQ(after.dropped, before.dropped + 1);
}

}  // namespace liverefresh
