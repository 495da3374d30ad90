// The panel's searches as a rider makes them: opened from a callout around a
// point, the three server categories, the kit's categories and keyword, the
// range sheet, the 20-character fields, and a new search overtaking one
// still under way.

#include "NearbyFixture.h"

#include "support/app/PlaceData.h"
#include "support/app/TableRows.h"

namespace nearbytest {
namespace {

// The centre is chosen so that its query text reads plainly: 12345678 and 2345678 are sent as
// Longitude=123.45678 and Latitude=23.45678.
const MapPoint kCentre{12345678, 2345678};

// Two stations with the same name. One has its position as strings; the other has it as numbers
// and a null memo.
constexpr const char* kTwoStations =
    R"([{"StationID":"20591","StationName":"岚湖公园","StationMemo":"望星路南侧","StationPostion":{"Longitude":"120.567689","Latitude":"31.306136"}},
        {"StationID":"20594","StationName":"岚湖公园","StationMemo":null,"StationPostion":{"Longitude":120.567549,"Latitude":31.306256}}])";

class PanelSearchTest : public NearbyTest {};

TEST_F(PanelSearchTest, TheCalloutOpensThePanelAroundItsMarkerWithTheRadiusOfTheSettings) {
    auto page = open();
    openPanelAt(*page, kCentre);
    // The point is kept app-wide as its raw coordinates written as strings.
    EXPECT_EQ(PublicMethod::getObjectForKey("zhoubian"), Value::array({"12345678", "2345678"}));
    // Without a stored setting, the radius is 1000. The range button shows it with "米" and two
    // trailing spaces.
    EXPECT_EQ(page->searchRange(), 1000);
    auto range = page->view()->viewWithTag<ui::Button>(NearByBuildingPage::kRangeButton);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->currentTitle(), "1000米  ");

    // A touch on the page outside its controls closes the panel.
    ASSERT_TRUE(harness.window().tap({160, 400}));
    env.settle();
    EXPECT_FALSE(panelOpen(*page));

    // Opened again, the radius is read afresh.
    PublicMethod::setSetData("set_faiwei", Value(2500));
    openPanelAt(*page, kCentre);
    EXPECT_EQ(page->searchRange(), 2500);
    EXPECT_EQ(page->view()->viewWithTag<ui::Button>(NearByBuildingPage::kRangeButton)->currentTitle(), "2500米  ");
}

TEST_F(PanelSearchTest, ServerCategoriesAskAroundThePointAndOpenTheServerList) {
    struct Case {
        const char* title;
        const char* path;
        std::int64_t kind;
    };
    const Case cases[] = {
        {"公交站点", kStationsPath, 0}, {"IC卡充值点", kOutletsPath, 1}, {"自行车租赁", kBikesPath, 2}};
    auto page = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        harness.server().reply(c.path, 200, kTwoStations);
        // The reply is held so the overlay can be seen while the search is under way. Once the
        // reply arrives the overlay goes and the list opens.
        harness.server().hold(c.path);
        openPanelAt(*page, kCentre);
        tapPanel(c.title);
        EXPECT_TRUE(overlayShown(*page));
        EXPECT_FALSE(listButtonShown(*page));
        harness.server().release(c.path);
        env.advance(0.1);
        slide();

        const auto sent = targets(c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(queryPart(sent[0]), "Longitude=123.45678&Latitude=23.45678&Range=1000");
        auto list = harness.topAs<OtherNearByListPage>();
        ASSERT_TRUE(list);
        // busOrICOrCycle is 0, 1 or 2, in the order stations, outlets, bikes.
        EXPECT_EQ(list->busOrICOrCycle(), c.kind);
        EXPECT_EQ(list->poiList().count(), 2u);
        EXPECT_EQ(list->poiList()[0]["StationID"], Value("20591"));
        back();
        EXPECT_FALSE(panelOpen(*page));
        EXPECT_FALSE(overlayShown(*page));
        EXPECT_TRUE(listButtonShown(*page));

        // The list button opens the same list again.
        ASSERT_TRUE(harness.tapTag(NearByBuildingPage::kListButton));
        slide();
        ASSERT_TRUE(harness.topAs<OtherNearByListPage>());
        EXPECT_EQ(harness.topAs<OtherNearByListPage>()->poiList().count(), 2u);
        back();
        // Requests are cleared so that each case finds exactly one request of its own.
        harness.server().clearRequests();
    }
}

TEST_F(PanelSearchTest, RepliesThatHoldNoItemFindNothingAndOnlyObjectsCount) {
    auto page = open();
    // An empty array, an object, text that isn't JSON, an empty body, a JSON string, and an array
    // without any object. Each counts as no result, and the list button is still shown afterwards.
    for (const char* body : {"[]", "{}", "garbage", "", "\"text\"", "[1, \"x\", null]"}) {
        SCOPED_TRACE(body);
        clearToasts();
        harness.server().reply(kStationsPath, 200, body);
        openPanelAt(*page, kCentre);
        tapPanel("公交站点");
        env.advance(0.1);
        slide();
        EXPECT_EQ(toasts(), std::vector<std::string>{"未查询到符合条件的结果"});
        EXPECT_EQ(harness.top().get(), page.get());
        EXPECT_FALSE(panelOpen(*page));
        EXPECT_FALSE(overlayShown(*page));
        EXPECT_TRUE(listButtonShown(*page));
    }
    // Elements that are not objects are skipped; a position that cannot be
    // read stands at (0, 0).
    harness.server().reply(kStationsPath, 200,
                           R"([1, {"StationName":"甲","StationMemo":"东侧","StationPostion":"nowhere"}, "x"])");
    openPanelAt(*page, kCentre);
    tapPanel("公交站点");
    env.advance(0.1);
    slide();
    auto list = harness.topAs<OtherNearByListPage>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->poiList().count(), 1u);
    const Value item = list->poiList()[0];
    back();
    page->setOtherPoinOnMap(item);
    ASSERT_TRUE(page->resultMarker());
    EXPECT_EQ(page->resultMarker()->position(), (MapPoint{0, 0}));
    EXPECT_EQ(page->resultMarker()->title(), "甲");
}

// No answer in time, or a server that turns the query down with an error
// status (its text answer is no list): both are a failed request.
TEST_F(PanelSearchTest, AFailedRequestToastsAndKeepsThePanel) {
    // Each round opens a new page and closes it with back(). held waits past the page's request
    // timeout; refused answers at once with status 400.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "refused");
        auto page = open();
        if (held) {
            harness.server().hold(kBikesPath);
        } else {
            harness.server().reply(kBikesPath, 400, "bad Longitude");
        }
        openPanelAt(*page, kCentre);
        tapPanel("自行车租赁");
        env.advance(held ? NearByBuildingPage::kRequestTimeout + 0.1 : 0.1);
        env.settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
        EXPECT_FALSE(overlayShown(*page));
        EXPECT_TRUE(panelOpen(*page));
        EXPECT_FALSE(listButtonShown(*page));
        EXPECT_EQ(harness.top().get(), page.get());
        // A failed request leaves the page's item list empty.
        EXPECT_TRUE(page->infoArray().empty());
        if (held) harness.server().release(kBikesPath);
        clearToasts();
        back();
    }
}

TEST_F(PanelSearchTest, KitCategoriesAndTheKeywordSearchAroundThePoint) {
    struct Case {
        const char* title;
        const char* typed;
        const char* keyword;
        std::int64_t kind;
        bool overlay;
    };
    // Kinds 3 to 6 are the kit categories and 8 is the keyword search. Only the categories cover
    // the page with the overlay.
    const Case cases[] = {
        {"美食", "", "美食", 3, true},         {"住宿", "", "住宿", 4, true}, {"银行", "", "银行", 5, true},
        {"休闲娱乐", "", "休闲娱乐", 6, true}, {"搜索", "鱼庄", "鱼庄", 8, false},
    };
    auto page = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        openPanelAt(*page, kPark);
        if (*c.typed) type(*page->view()->viewWithTag<ui::TextField>(NearByBuildingPage::kPanelField), c.typed);
        tapPanel(c.title);
        EXPECT_EQ(overlayShown(*page), c.overlay);
        const auto sent = MBPoiQuery::pendingRequest();
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->keyword, c.keyword);
        EXPECT_EQ(sent->center, kPark);
        // Every kit search is centred on the panel's point and sent in mode 0.
        EXPECT_EQ(sent->mode, 0);
        EXPECT_EQ(page->busOrICOrCycle(), c.kind);

        // A result marker placed before the answer, so the check after back() shows the places'
        // arrival removed it.
        page->mapView()->addAnnotation(std::make_shared<mapkit::MBAnnotation>(2, kPark, 1001, ui::Point{0.5, 0.9}));
        ASSERT_TRUE(MBPoiQuery::answerPage({kitPlace("岚湖鱼庄", 300, kPark), kitPlace("中和路面馆", 1200, kPark)}, true));
        env.settle();
        slide();
        auto list = harness.topAs<SearchListPage>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->searchKeyword(), c.keyword);
        ASSERT_EQ(list->poiList().size(), 2u);
        EXPECT_EQ(list->poiList()[1].name, "中和路面馆");
        back();
        // The old result markers went when the places came.
        EXPECT_FALSE(page->resultMarker());
        EXPECT_FALSE(panelOpen(*page));
        EXPECT_FALSE(overlayShown(*page));
        EXPECT_TRUE(listButtonShown(*page));
        // A kit list leaves the zoom at its starting 10.
        EXPECT_EQ(page->mapView()->zoomLevel(), 10.0);
    }
}

TEST_F(PanelSearchTest, KitAnswersWithoutPlacesToastAsThePageSays) {
    auto page = open();
    // An empty keyword sends nothing.
    openPanelAt(*page, kPark);
    // The panel field is empty: a toast appears, nothing is sent, and the panel stays open.
    tapPanel("搜索");
    EXPECT_EQ(toasts(), std::vector<std::string>{"请输入关键字"});
    EXPECT_FALSE(MBPoiQuery::pendingRequest());
    EXPECT_TRUE(panelOpen(*page));

    struct Case {
        const char* answer;
        const char* toast;
        bool panelStays;
    };
    const Case cases[] = {
        {"no result", "未查询到符合条件的结果", true},
        {"failure", "网络连接不畅", true},
        {"empty page", "请稍等或位置改变后重新定位!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        clearToasts();
        tapPanel("美食");
        ASSERT_TRUE(MBPoiQuery::pendingRequest());
        const std::string answer = c.answer;
        bool answered = false;
        if (answer == "no result") answered = MBPoiQuery::answerNoResult();
        if (answer == "failure") answered = MBPoiQuery::answerFailure();
        // An answer page without places gets the toast of a missing position, not the no-result
        // one.
        if (answer == "empty page") answered = MBPoiQuery::answerPage({}, false);
        ASSERT_TRUE(answered);
        env.settle();
        slide();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(harness.top().get(), page.get());
        EXPECT_FALSE(overlayShown(*page));
        EXPECT_EQ(panelOpen(*page), c.panelStays);
    }
}

TEST_F(PanelSearchTest, TheRangeSheetSetsTheRadiusOfTheNextServerSearch) {
    const std::int64_t metres[] = {100, 200, 500, 1000, 1500, 2000, 2500};
    auto page = open();
    openPanelAt(*page, kCentre);
    auto range = page->view()->viewWithTag<ui::Button>(NearByBuildingPage::kRangeButton);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(testsupport::tap(range));
        env.settle();
        auto sheets = ui::ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        // Seven radii plus Cancel. Index i of the sheet picks metres[i], and Cancel is index 7.
        ASSERT_EQ(sheets[0]->buttonTitles().size(), 8u);
        EXPECT_EQ(sheets[0]->buttonTitles()[std::size_t(i)], foundation::format("%ld米", metres[i]));
        EXPECT_EQ(sheets[0]->cancelButtonIndex(), 7);
        sheets[0]->dismiss(i);
        env.settle();
        EXPECT_EQ(page->searchRange(), metres[i]);
        EXPECT_EQ(range->currentTitle(), foundation::format("%ld米  ", metres[i]));
    }
    // Cancel changes nothing.
    ASSERT_TRUE(testsupport::tap(range));
    env.settle();
    ASSERT_TRUE(harness.tapTitle("取消"));
    env.settle();
    // Cancel leaves the last choice, 2500, which the next station search then sends as Range.
    EXPECT_EQ(page->searchRange(), 2500);
    EXPECT_EQ(range->currentTitle(), "2500米  ");

    tapPanel("公交站点");
    env.advance(0.1);
    env.settle();
    ASSERT_EQ(targets(kStationsPath).size(), 1u);
    EXPECT_EQ(testsupport::queryValue(targets(kStationsPath)[0], "Range"), "2500");
    // Not kept: the next panel starts from the settings again.
    openPanelAt(*page, kCentre);
    // Opening the panel again reads the settings radius, 1000, so the sheet's choice is lost.
    EXPECT_EQ(page->searchRange(), 1000);
}

TEST_F(PanelSearchTest, FieldsTakeTwentyCharactersAndADeletionAlways) {
    auto page = open();
    openPanelAt(*page, kCentre);
    auto fields = {placeField(*page), page->view()->viewWithTag<ui::TextField>(NearByBuildingPage::kPanelField)};
    for (const auto& field : fields) {
        ASSERT_TRUE(field);
        field->setText("");
        // 6 characters, plus 14 single ones below, reach the 20-character limit.
        type(*field, "岚湖公园东门");  // 6
        for (int i = 0; i < 14; ++i) type(*field, "柯");
        EXPECT_EQ(field->text(), "岚湖公园东门柯柯柯柯柯柯柯柯柯柯柯柯柯柯");
        type(*field, "a");
        type(*field, "市民广场");
        // At 20 characters, neither a letter nor a phrase goes in.
        EXPECT_EQ(field->text(), "岚湖公园东门柯柯柯柯柯柯柯柯柯柯柯柯柯柯");
        // Deleting is always allowed, taking the text back to 19.
        field->deleteBackward();
        EXPECT_EQ(field->text(), "岚湖公园东门柯柯柯柯柯柯柯柯柯柯柯柯柯");
        // Below 20 a whole phrase goes in, even past 20.
        type(*field, "市民广场");
        // At 19 characters the four-character phrase is taken whole, making 23; the limit is
        // checked before the insertion, not against its result.
        EXPECT_EQ(field->text(), "岚湖公园东门柯柯柯柯柯柯柯柯柯柯柯柯柯市民广场");
        field->deleteBackward();
        EXPECT_EQ(field->text(), "岚湖公园东门柯柯柯柯柯柯柯柯柯柯柯柯柯市民广");
        // The return key ends editing.
        field->becomeFirstResponder();
        field->pressReturn();
        EXPECT_FALSE(field->isFirstResponder());
    }
}

TEST_F(PanelSearchTest, ANewSearchLeavesTheAnswersOfTheOneBeforeUnheard) {
    auto page = open();
    harness.server().reply(kStationsPath, 200, kTwoStations);
    harness.server().reply(kOutletsPath, 200, kTwoStations);
    harness.server().reply(kPlacesPath, 200,
                           R"([{"PosName":"岚湖公园","Memos":null,"Distance":80,"Position":{"Longitude":"120.5678","Latitude":"31.3055"}}])");

    // Two presses before the first reply: only the second reply opens a list.
    harness.server().hold(kStationsPath);
    openPanelAt(*page, kCentre);
    tapPanel("公交站点");
    // The second press goes straight to the page's handler, because the overlay of the first press
    // would catch a tap. Both requests are sent, but the stack only grows to home, nearby and one
    // list.
    pressPanel(*page, "公交站点");
    harness.server().release(kStationsPath);
    env.advance(0.1);
    slide();
    EXPECT_EQ(targets(kStationsPath).size(), 2u);
    EXPECT_EQ(depth(), 3u);
    ASSERT_TRUE(harness.topAs<OtherNearByListPage>());
    back();

    // A keyword search (it leaves the panel open) overtaken by a server
    // search: the kit's late places are not listed under the outlets' kind.
    openPanelAt(*page, kCentre);
    type(*page->view()->viewWithTag<ui::TextField>(NearByBuildingPage::kPanelField), "鱼庄");
    tapPanel("搜索");
    tapPanel("IC卡充值点");
    ASSERT_TRUE(MBPoiQuery::answerPage({kitPlace("岚湖鱼庄", 300, kPark)}, false));
    env.advance(0.1);
    slide();
    // The kit's late answer opened no list of its own: only the outlets list is above the page,
    // with kind 1.
    EXPECT_EQ(depth(), 3u);
    auto outlets = harness.topAs<OtherNearByListPage>();
    ASSERT_TRUE(outlets);
    EXPECT_EQ(outlets->busOrICOrCycle(), 1);
    back();

    // A place search whose kit page came empty still waits for the server;
    // the rider meanwhile searches the stations around a marker. The late
    // places are not taken for stations, and only the stations' list opens.
    harness.server().hold(kPlacesPath);
    harness.server().hold(kStationsPath);
    auto field = placeField(*page);
    type(*field, "公园");
    ASSERT_TRUE(testsupport::tap(searchButton(*page)));
    env.settle();
    ASSERT_TRUE(MBPoiQuery::answerPage({}, false));
    env.settle();
    // An empty kit page takes the overlay away even though the server reply is still held.
    EXPECT_FALSE(overlayShown(*page));
    openPanelAt(*page, kCentre);
    tapPanel("公交站点");
    harness.server().release(kPlacesPath);
    env.advance(0.1);
    env.settle();
    // The late place reply pushes nothing and leaves the kind at 0, the stations' kind.
    EXPECT_EQ(depth(), 2u);
    EXPECT_EQ(page->busOrICOrCycle(), 0);
    harness.server().release(kStationsPath);
    env.advance(0.1);
    slide();
    EXPECT_EQ(depth(), 3u);
    auto stations = harness.topAs<OtherNearByListPage>();
    ASSERT_TRUE(stations);
    EXPECT_EQ(stations->poiList()[0]["StationName"], Value("岚湖公园"));
    back();

    // A server search overtaken by a kit search: only the kit's list opens.
    harness.server().hold(kStationsPath);
    openPanelAt(*page, kCentre);
    tapPanel("公交站点");
    pressPanel(*page, "银行");
    harness.server().release(kStationsPath);
    env.advance(0.1);
    slide();
    EXPECT_EQ(depth(), 2u);
    // The station reply is dropped, and the overlay stays because the bank search has not been
    // answered yet.
    EXPECT_TRUE(overlayShown(*page));
    ASSERT_TRUE(MBPoiQuery::answerPage({kitPlace("工商银行柯岚分行", 500, kPark)}, true));
    env.settle();
    slide();
    EXPECT_EQ(depth(), 3u);
    auto banks = harness.topAs<SearchListPage>();
    ASSERT_TRUE(banks);
    EXPECT_EQ(banks->searchKeyword(), "银行");
    back();

    // A next page the place list asked for, arriving after the rider came
    // back, opens nothing on the nearby page.
    ASSERT_TRUE(MBPoiQuery::sharedInstance().nextPage());
    ASSERT_TRUE(MBPoiQuery::answerPage({kitPlace("中国银行东城支行", 900, kPark)}, false));
    env.settle();
    slide();
    EXPECT_EQ(depth(), 2u);
    EXPECT_EQ(page->zhoubianPoiFavorites().size(), 1u);
}

TEST_F(PanelSearchTest, OnePullUpOfAKeywordsPlacesShowsTheNextTenAndTheNextPullTheLastOne) {
    // "<k>|岚<k>" for k from `from` to `to`, numbered from 1 again.
    auto rows = [](int from, int to) {
        std::vector<std::string> out;
        for (int k = from; k <= to; ++k) out.push_back(std::to_string(k - from + 1) + "|岚" + std::to_string(k));
        return out;
    };
    auto shown = [](ui::TableView& table) {
        const auto numbers = testsupport::rowLabels(table, 1), names = testsupport::rowLabels(table, 2);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < numbers.size(); ++i) out.push_back(numbers[i] + "|" + names[i]);
        return out;
    };
    // How far the finger goes on once a load has started.
    for (const double past : {1.0, 35.0, 100.0, 345.0}) {
        SCOPED_TRACE(past);
        // The kit answers on the next pass of the main loop, while the finger still moves.
        MBPoiQuery::reset();
        // 21 places named with 岚, served from data: two full pages of ten and one page with a
        // single place.
        testsupport::answerPlacesFromData(env.root(), "岚", 21, kPark);
        auto page = open();
        openPanelAt(*page, kPark);
        type(*page->view()->viewWithTag<ui::TextField>(NearByBuildingPage::kPanelField), "岚");
        tapPanel("搜索");
        slide();
        auto list = harness.topAs<SearchListPage>();
        ASSERT_TRUE(list);
        auto table = list->tableView();
        ASSERT_EQ(shown(*table), rows(1, 10));

        // The first pull goes to the load point and then by `past`. Rows 11 to 20 replace the
        // first ten rather than being added to them.
        testsupport::pullUpSlowly(env, *table, testsupport::travelToLoadMore(*list) + past);
        EXPECT_EQ(shown(*table), rows(11, 20));
        // The second pull only goes by `past`, starting from where the list now rests, and brings
        // the last place alone.
        testsupport::pullUpSlowly(env, *table, past);
        EXPECT_EQ(shown(*table), rows(21, 21));
        // Back to home so the next round opens a new page against a reset kit.
        harness.stack()->popToRootViewController(false);
        env.settle();
    }
}

}  // namespace
}  // namespace nearbytest
