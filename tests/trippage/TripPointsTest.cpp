/*
 * Checks how each way of choosing a trip end fills the page's start and end points. It also checks
 * how the query button turns those points into a plan request, a search or a refusal toast. Points
 * are dictionaries with HasPoint, StationID, StationName, StationMemo, Longitude and Latitude,
 * built and formatted by TripPoint. Coordinates arrive either as decimal degrees or as integers
 * scaled by 100000, and position texts convert the scaled ones with five decimals. TripQueryTest
 * answers plan requests with 404, so a query only opens BusroutesPage and writes the history.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../query/QrCodes.h"
#include "TripFixture.h"
#include "services/QRScannerViewController.h"
#include "trip/BusroutesPage.h"
#include "trip/ChoosePointByListPage.h"
#include "trip/ChoosePointPage.h"
#include "trip/SearchResult.h"
#include "trip/TripPoint.h"

using namespace triptest;

namespace {

// Adds a field-by-field view of a point and a way to set the located position.
class TripPointsTest : public TripTest {
protected:
    // The six texts of a point, in a fixed order; "-" for a missing key.
    static std::vector<std::string> six(const Value& p) {
        std::vector<std::string> out;
        for (const char* k : {"HasPoint", "StationID", "StationName", "StationMemo", "Longitude", "Latitude"})
            out.push_back(p.contains(k) ? p[k].description() : "-");
        return out;
    }
    // Sets the position the shared POI object reports as the user's location, in 1/100000-degree
    // units as the PositionTexts cases show.
    void locate(mapkit::MapPoint p) { DemoPoiObject::sharedDemoPoiObject().setPos(p); }
};

// Seven sources, each on a fresh page, must each give the end's six texts, its field text and its
// star. Stations with an ID show a grey star, or a red one for a stored favourite. The place, the
// marker and the history stop carry an empty StationID, and their star is hidden.
TEST_F(TripPointsTest, EverySourceFillsItsEndWithSixTexts) {
    PublicMethod::saveFavouriteStation("收藏的站", station("20701", "柯岚博物馆", Value("博物馆北门"), "120.6", "31.31"));
    PublicMethod::saveRoadWayHistory(
        TripPoint::make("1", "20681", "柯岚火车站", "站前广场", "120.555602", "31.312049"),
        TripPoint::make("1", "", "科技园", "科技园路", "12059773", "3131841"), "柯岚火车站 -> 科技园");
    // The history case taps a row that queries a plan, and the 404 keeps that case free of plan
    // data.
    harness.server().reply(kPlanPath, 404, "");
    harness.server().reply(kCodePath, 200,
                           R"({"StationID":20501,"StationName":"市民广场","Longitude":"120.579776","Latitude":"31.300223"})");

    struct Case {
        std::string source;
        std::function<void(RoadWayPage&)> fill;
        std::vector<std::string> end;
        std::string star;
    };
    const std::vector<Case> cases = {
        {"suggestion row",
         [&](RoadWayPage& page) {
             type(page, false, "市民");
             ASSERT_EQ(suggestions(page).size(), 3u);
             // Taps row 1 of the three suggestions.
             ASSERT_TRUE(testsupport::tap(page.autoList()->subviews()[1]));
             env.settle();
         },
         {"1", "20502", "市民广场", "侧1", "120.57971", "31.30021"},
         "grey"},
        {"QR reply",
         [&](RoadWayPage& page) {
             chooseSource(page, false, "二维码");
             auto scanner = services::QRScannerViewController::active();
             ASSERT_TRUE(scanner);
             // 20501;A;B sends StationCode 20501. The reply has no StationMemo, so that key reads
             // as (null).
             ASSERT_TRUE(scanner->takePicture(querytest::qrPng("20501;A;B")));
             env.advance(1);
         },
         {"1", "20501", "市民广场", "(null)", "120.579776", "31.300223"},
         "grey"},
        {"station from search",
         [&](RoadWayPage& page) {
             // A station from the search keeps all six texts, memo included.
             page.setPoiToField(station("20504", "市民广场", Value("中和路西侧"), "120.579636", "31.300343"), 2);
         },
         {"1", "20504", "市民广场", "中和路西侧", "120.579636", "31.300343"},
         "grey"},
        {"place from search",
         [&](RoadWayPage& page) { page.setPoinOnMap(MapPlace{"柯岚大剧院", "中和路8号", 0, {12058123, 3130456}}, 2); },
         {"1", "", "柯岚大剧院", "中和路8号", "12058123", "3130456"},
         "hidden"},
        {"map marker",
         [&](RoadWayPage& page) {
             chooseSource(page, false, "地图选点");
             auto picker = harness.topAs<ChoosePointPage>();
             ASSERT_TRUE(picker && picker->delegate());
             // The marker's 12057000, 3129000 become the end's Longitude and Latitude texts
             // unchanged, with an empty memo.
             mapkit::MBAnnotation marker(1, {12057000, 3129000}, 1100, {0.5, 0.5});
             marker.setTitle("中和路");
             picker->delegate()->setPoiToField(marker);
             back();
         },
         {"1", "", "中和路", "", "12057000", "3129000"},
         "hidden"},
        {"favourite entry",
         [&](RoadWayPage& page) {
             chooseSource(page, false, "收藏选点");
             auto picker = harness.topAs<ChoosePointByListPage>();
             ASSERT_TRUE(picker);
             EXPECT_EQ(rows(*picker->tableview()), std::vector<std::string>{"收藏的站"});
             picker->didSelectRow(*picker->tableview(), {0, 0});
             // Waits one transition so the picker's pop completes before the top is checked.
             env.advance(ui::ViewController::kTransitionSeconds);
             EXPECT_EQ(harness.top().get(), &page);
         },
         {"1", "20701", "柯岚博物馆", "博物馆北门", "120.6", "31.31"},
         "red"},
        {"history row",
         [&](RoadWayPage& page) {
             ASSERT_TRUE(harness.tapTitle("历史信息"));
             // The history row starts a query at once. Its stop point 12059773, 3131841 goes out
             // as 120.59773,31.31841 after division by 100000, while the start keeps
             // 120.555602,31.312049 as stored.
             page.didSelectRow(*page.tableViewHistory(), {0, 0});
             env.advance(ui::ViewController::kTransitionSeconds);
             auto plans = harness.topAs<BusroutesPage>();
             ASSERT_TRUE(plans);
             EXPECT_EQ(plans->beginPoint(), "120.555602,31.312049");
             EXPECT_EQ(plans->overPoint(), "120.59773,31.31841");
             EXPECT_EQ(plans->overPointName(), "科技园");
             back();
         },
         {"1", "", "科技园", "科技园路", "12059773", "3131841"},
         "hidden"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels failures with the source, and back() and clearToasts reset the stack
        // and the toasts between cases.
        SCOPED_TRACE(c.source);
        auto page = open();
        ASSERT_TRUE(page);
        c.fill(*page);
        EXPECT_EQ(harness.top(), page);
        EXPECT_EQ(six(page->stopPointDict()), c.end);
        EXPECT_EQ(page->endField()->text(), c.end[2]);
        EXPECT_EQ(star(*page, false), c.star);
        // Every source must leave the end field without keyboard focus.
        EXPECT_FALSE(page->endField()->isFirstResponder());
        back();
        clearToasts();
    }
}

TEST_F(TripPointsTest, TypingDropsThePointCodeDoesNot) {
    auto page = open();
    // The start defaults to 我的位置 with no point, so both stars start out hidden.
    EXPECT_EQ(page->startField()->text(), "我的位置");
    EXPECT_EQ(star(*page, true), "hidden");
    EXPECT_EQ(star(*page, false), "hidden");
    page->setPoiToField(station("20504", "市民广场", Value("中和路西侧"), "120.579636", "31.300343"), 1);
    EXPECT_EQ(star(*page, true), "grey");

    // Text set in code keeps the point.
    page->startField()->setText("别的名字");
    env.settle();
    EXPECT_TRUE(TripPoint::hasPoint(page->sartPointDict()));

    // "我的位置" from the sheet changes only the text.
    chooseSource(*page, true, "我的位置");
    EXPECT_EQ(page->startField()->text(), "我的位置");
    EXPECT_EQ(page->sartPointDict()["StationID"].stringValue(), "20504");
    EXPECT_EQ(star(*page, true), "grey");

    // One typed character empties that end alone.
    page->setPoiToField(station("20701", "柯岚博物馆", Value(), "120.6", "31.31"), 2);
    type(*page, true, "x");
    EXPECT_TRUE(page->sartPointDict().empty());
    EXPECT_EQ(star(*page, true), "hidden");
    EXPECT_EQ(page->stopPointDict()["StationID"].stringValue(), "20701");
    EXPECT_EQ(star(*page, false), "grey");
}

// The empty end swaps into the start, so the start loses its point and shows an empty text. The
// red favourite star moves with the museum to the end.
TEST_F(TripPointsTest, SwapMovesPointsAndTextsBetweenTheEnds) {
    PublicMethod::saveFavouriteStation("博物馆", station("20701", "柯岚博物馆", Value(), "120.6", "31.31"));
    auto page = open();
    page->setPoiToField(station("20701", "柯岚博物馆", Value(), "120.6", "31.31"), 1);
    EXPECT_EQ(star(*page, true), "red");
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(RoadWayPage::kSwap)));
    EXPECT_TRUE(page->sartPointDict().empty());
    EXPECT_EQ(page->startField()->text(), "");
    EXPECT_EQ(page->endField()->text(), "柯岚博物馆");
    EXPECT_EQ(page->stopPointDict()["StationID"].stringValue(), "20701");
    EXPECT_EQ(star(*page, true), "hidden");
    EXPECT_EQ(star(*page, false), "red");
}

// The first tap stores the end as a favourite station and turns its star red. Reopening the store
// confirms the entry keeps its name, HasPoint and memo. The second tap removes it, and the star
// returns to grey.
TEST_F(TripPointsTest, TheStarStoresAndDropsTheFavouriteStation) {
    auto page = open();
    page->setPoiToField(station("20504", "市民广场", Value("中和路西侧"), "120.579636", "31.300343"), 2);
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(RoadWayPage::kEndStar)));
    EXPECT_EQ(toasts(), std::vector<std::string>{"收藏成功"});
    EXPECT_EQ(star(*page, false), "red");
    env.reopenStore();
    const Value stored = PublicMethod::getFavouriteStation();
    ASSERT_EQ(stored.count(), 1u);
    EXPECT_EQ(stored[0]["name"].stringValue(), "市民广场");
    EXPECT_EQ(stored[0]["HasPoint"].stringValue(), "1");
    EXPECT_EQ(stored[0]["StationMemo"].stringValue(), "中和路西侧");
    clearToasts();

    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(RoadWayPage::kEndStar)));
    EXPECT_EQ(toasts(), std::vector<std::string>{"取消收藏成功"});
    EXPECT_EQ(star(*page, false), "grey");
    EXPECT_EQ(PublicMethod::getFavouriteStation().count(), 0u);
}

// With no favourites, choosing 收藏选点 only toasts and pushes nothing.
TEST_F(TripPointsTest, FavouritePickingNeedsFavouritesAndFillsTheNotedEnd) {
    auto page = open();
    chooseSource(*page, true, "收藏选点");
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂无收藏"});
    EXPECT_EQ(harness.top(), page);
    clearToasts();

    PublicMethod::saveFavouriteStation("甲站", station("1", "甲", Value(), "120.1", "31.1"));
    PublicMethod::saveFavouriteStation("乙站", station("2", "乙", Value(), "120.2", "31.2"));
    chooseSource(*page, true, "收藏选点");
    auto picker = harness.topAs<ChoosePointByListPage>();
    ASSERT_TRUE(picker);
    // Rows are listed newest first and cannot be edited in this picker. Picking 甲站 fills the
    // start, the end named when the sheet opened, and leaves the store's two entries in place.
    EXPECT_EQ(rows(*picker->tableview()), (std::vector<std::string>{"乙站", "甲站"}));
    EXPECT_FALSE(picker->canEditRow(*picker->tableview(), {0, 0}));
    ASSERT_TRUE(testsupport::tapText(harness.window(), "甲站"));
    env.advance(ui::ViewController::kTransitionSeconds);
    EXPECT_EQ(harness.top(), page);
    EXPECT_EQ(page->startField()->text(), "甲");
    EXPECT_EQ(page->sartPointDict()["StationID"].stringValue(), "1");
    EXPECT_TRUE(page->stopPointDict().empty());
    EXPECT_EQ(PublicMethod::getFavouriteStation().count(), 2u);
}

TEST_F(TripPointsTest, ThePickerReadsTheStoreWhenGivenNothing) {
    PublicMethod::saveFavouriteStation("甲站", station("1", "甲", Value(), "120.1", "31.1"));
    // Built with no list, the picker fills its rows from the stored favourites.
    auto picker = std::make_shared<ChoosePointByListPage>();
    harness.stack()->pushViewController(picker, false);
    env.settle();
    EXPECT_EQ(rows(*picker->tableview()), std::vector<std::string>{"甲站"});
    EXPECT_EQ(picker->infoArray()[0]["name"].stringValue(), "甲站");
    // Without a delegate a tap only deselects.
    picker->didSelectRow(*picker->tableview(), {0, 0});
    env.settle();
    EXPECT_EQ(harness.top(), picker);
}

// ---- The query

class TripQueryTest : public TripPointsTest {
protected:
    void SetUp() override {
        TripPointsTest::SetUp();
        // Plan requests get 404, so BusroutesPage opens without plan data.
        harness.server().reply(kPlanPath, 404, "");
    }
    // stationA and stationB are in decimal degrees and differ, so a query between them is allowed.
    Value stationA() { return station("20504", "市民广场", Value("中和路西侧"), "120.579636", "31.300343"); }
    Value stationB() { return station("20701", "柯岚博物馆", Value(), "120.6", "31.31"); }
};

// Each case changes one thing on a fresh page whose start is 我的位置 and whose location was never
// set. Whitespace-only texts count as empty, and two 我的位置 ends or texts that are equal after
// trimming are refused. Either end left as 我的位置 without a location asks the user to turn it on. No
// case sends a plan request or writes history.
TEST_F(TripQueryTest, RefusedFieldsGiveTheirToasts) {
    struct Case {
        std::string name;
        std::function<void(RoadWayPage&)> set;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"empty start", [](RoadWayPage& p) { p.startField()->setText(" \t"); }, "请输入起点"},
        {"empty end", [](RoadWayPage& p) { p.endField()->setText("  "); }, "请输入终点"},
        {"both my place", [](RoadWayPage& p) { p.endField()->setText("我的位置"); }, "请输入正确的起点终点"},
        {"start not located",
         [&](RoadWayPage& p) { p.setPoiToField(stationB(), 2); },
         "请您先进入地图开启定位"},
        {"end not located",
         [&](RoadWayPage& p) {
             p.setPoiToField(stationB(), 1);
             p.endField()->setText("我的位置");
         },
         "请您先进入地图开启定位"},
        {"trimmed equal texts",
         [&](RoadWayPage& p) {
             p.setPoiToField(stationA(), 1);
             p.setPoiToField(stationA(), 2);
             p.startField()->setText(" 市民广场");
         },
         "请输入正确的起点终点"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open();
        c.set(*page);
        tapQuery(*page);
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(harness.top(), page);
        EXPECT_EQ(PublicMethod::getRoadWayHistory().count(), 0u);
        back();
        clearToasts();
    }
    EXPECT_EQ(requests(kPlanPath), 0u);
}

TEST_F(TripQueryTest, ATypedNameOpensTheSearchForItsEnd) {
    auto page = open();
    // A typed start is looked up first, even with the end empty.
    page->startField()->setText("");
    // A name typed without a point opens SearchResult for that end, start first: numuber 1 with
    // the trimmed text 市民, then 2 for the end. Once both ends have points, the query opens
    // BusroutesPage.
    type(*page, true, "  市民 ");
    page->startField()->pressReturn();  // the suggestions lie over the query button
    tapQuery(*page);
    auto search = harness.topAs<SearchResult>();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->numuber(), 1u);
    EXPECT_EQ(search->StationName(), "市民");
    // The page itself is the search's delegate.
    EXPECT_EQ(search->delegate().get(), static_cast<SearchResultDelegate*>(page.get()));
    EXPECT_FALSE(page->startField()->isFirstResponder());
    // The search hands a station back for field 1 and closes.
    search->delegate()->setPoiToField(stationA(), search->numuber());
    back();

    type(*page, false, "博物馆");
    page->endField()->pressReturn();
    tapQuery(*page);
    search = harness.topAs<SearchResult>();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->numuber(), 2u);
    EXPECT_EQ(search->StationName(), "博物馆");
    // The place's 12060000, 3131000 go out as 120.6,31.31, while the history keeps the raw
    // Longitude text 12060000.
    search->delegate()->setPoinOnMap(MapPlace{"柯岚博物馆", "中和路1号", 0, {12060000, 3131000}}, 2);
    back();

    tapQuery(*page);
    auto plans = harness.topAs<BusroutesPage>();
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->beginPoint(), "120.579636,31.300343");
    EXPECT_EQ(plans->overPoint(), "120.6,31.31");
    EXPECT_EQ(plans->beginPointName(), "市民广场");
    EXPECT_EQ(plans->overPointName(), "柯岚博物馆");
    // A station to a map place goes into the history.
    const Value history = PublicMethod::getRoadWayHistory();
    ASSERT_EQ(history.count(), 1u);
    EXPECT_EQ(history[0]["name"].stringValue(), "市民广场 -> 柯岚博物馆");
    EXPECT_EQ(history[0]["startPoint"]["StationID"].stringValue(), "20504");
    EXPECT_EQ(history[0]["stopPoint"]["Longitude"].stringValue(), "12060000");
}

TEST_F(TripQueryTest, PositionTexts) {
    struct Case {
        mapkit::MapPoint located;
        std::string text;
    };
    // Located positions are integers in 1/100000 degree: 12345678 gives 123.45678, 123 gives
    // 0.00123, and negatives keep their sign, always with five decimals.
    for (const Case& c : std::vector<Case>{{{12345678, 3456789}, "123.45678,34.56789"},
                                           {{12000000, 3100000}, "120.00000,31.00000"},
                                           {{9912345, 123}, "99.12345,0.00123"},
                                           {{-7412345, -3345678}, "-74.12345,-33.45678"},
                                           {{5, 1}, "0.00005,0.00001"}}) {
        EXPECT_EQ(TripPoint::locatedPositionText(c.located), c.text);
    }
    // A point's position text divides a scaled coordinate the same way but keeps a decimal one as
    // stored. A missing or non-numeric coordinate gives a value that tests false.
    EXPECT_EQ(TripPoint::positionText(TripPoint::make("1", "", "x", "", "12345678", "3456789")), "123.45678,34.56789");
    EXPECT_EQ(TripPoint::positionText(stationA()), "120.579636,31.300343");
    EXPECT_FALSE(TripPoint::positionText(TripPoint::make("1", "9", "x", "", Value(), Value())));
    EXPECT_FALSE(TripPoint::positionText(TripPoint::make("1", "9", "x", "", "abc", "31.1")));
}

// A start of 我的位置 goes out as the located position text with the name 我的位置, and such a trip is not
// added to the history.
TEST_F(TripQueryTest, MyPlaceGoesOutAsTheLocatedPositionAndIsNeverStored) {
    locate({12345678, 3456789});
    auto page = open();
    page->setPoiToField(stationB(), 2);
    tapQuery(*page);
    auto plans = harness.topAs<BusroutesPage>();
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->beginPoint(), "123.45678,34.56789");
    EXPECT_EQ(plans->beginPointName(), "我的位置");
    EXPECT_EQ(plans->overPoint(), "120.6,31.31");
    EXPECT_EQ(PublicMethod::getRoadWayHistory().count(), 0u);
    back();

    // A point that still stands behind "我的位置" is not used.
    page->setPoiToField(stationA(), 1);
    chooseSource(*page, true, "我的位置");
    locate({12, 3});  // far outside the usual range: still a sane text
    tapQuery(*page);
    plans = harness.topAs<BusroutesPage>();
    ASSERT_TRUE(plans);
    // {12, 3} gives 0.00012,0.00003 instead of the station coordinates still held in the start
    // point.
    EXPECT_EQ(plans->beginPoint(), "0.00012,0.00003");
    EXPECT_EQ(PublicMethod::getRoadWayHistory().count(), 0u);
}

TEST_F(TripQueryTest, AFavouriteWithoutCoordinatesIsLookedUpByName) {
    // A favourite station kept by name alone, as other pages store them.
    PublicMethod::saveFavouriteStation("老站", Value::dictionary({{"StationID", "31"}, {"StationName", "老站"}}));
    auto page = open();
    chooseSource(*page, false, "收藏选点");
    ASSERT_TRUE(harness.topAs<ChoosePointByListPage>());
    harness.topAs<ChoosePointByListPage>()->didSelectRow(*harness.topAs<ChoosePointByListPage>()->tableview(), {0, 0});
    env.advance(ui::ViewController::kTransitionSeconds);
    ASSERT_EQ(harness.top(), page);
    // Without Longitude the point reads it as null, shown as (null). The query then searches the
    // end by its name instead of sending a plan request.
    EXPECT_EQ(page->stopPointDict()["Longitude"].stringValue(), "(null)");
    locate({12057984, 3127549});
    tapQuery(*page);
    auto search = harness.topAs<SearchResult>();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->numuber(), 2u);
    EXPECT_EQ(search->StationName(), "老站");
    EXPECT_EQ(requests(kPlanPath), 0u);
}

// After one query the history holds one row. Typing z into both fields clears their points, yet
// each history tap sends the stored trip and leaves the fields and the start's grey star restored.
// Two taps still leave a single history entry.
TEST_F(TripQueryTest, AHistoryRowRepeatsTheTripWithoutAddingOne) {
    auto page = open();
    page->setPoiToField(stationA(), 1);
    page->setPoiToField(stationB(), 2);
    tapQuery(*page);
    ASSERT_TRUE(harness.topAs<BusroutesPage>());
    back();
    ASSERT_EQ(PublicMethod::getRoadWayHistory().count(), 1u);
    ASSERT_TRUE(harness.tapTitle("历史信息"));
    EXPECT_EQ(rows(*page->tableViewHistory()), std::vector<std::string>{"市民广场 -> 柯岚博物馆"});
    type(*page, true, "z");
    type(*page, false, "z");
    for (int i = 0; i < 2; ++i) {
        page->didSelectRow(*page->tableViewHistory(), {0, 0});
        env.advance(ui::ViewController::kTransitionSeconds);
        auto plans = harness.topAs<BusroutesPage>();
        ASSERT_TRUE(plans);
        EXPECT_EQ(plans->beginPoint(), "120.579636,31.300343");
        EXPECT_EQ(plans->overPointName(), "柯岚博物馆");
        back();
    }
    EXPECT_EQ(page->startField()->text(), "市民广场");
    EXPECT_EQ(page->endField()->text(), "柯岚博物馆");
    EXPECT_EQ(star(*page, true), "grey");
    EXPECT_EQ(PublicMethod::getRoadWayHistory().count(), 1u);
}

}  // namespace
