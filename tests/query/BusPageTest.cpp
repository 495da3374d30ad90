/*
 * Checks BusPage in its three modes, where 0 looks up lines, 1 stations and 2 vehicles. The tests
 * cover each mode's title, field and buttons (9 searches, 120 opens the speech dialog),
 * suggestions drawn from stored routes or from the station service, and the favourites and history
 * that PublicMethod stores and the page lists and deletes. The fixture's open(mode) pushes a page.
 * type() enters text as typing does, and suggestions() reads the suggestion rows. Pages are left
 * with back() so that each mode starts fresh.
 */
#include <gtest/gtest.h>

#include "QueryFixture.h"
#include "lines/EachBusByZhanDianPage.h"
#include "lines/EachBusInfo.h"
#include "lines/EachBusListPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "shell/URLEncoding.h"
#include "ui/Keyboard.h"

using namespace querytest;
using foundation::Value;

namespace {

class BusPageTest : public QueryTest {
protected:
    // The stubbed station service answers three stations only when the name is "南" once
    // URL-encoded, and an empty array otherwise. The IDs mix strings and numbers, and the memos
    // are a string, a null and a missing key.
    void SetUp() override {
        QueryTest::SetUp();
        harness.server().handle(kStations, [](const testsupport::ReceivedRequest& r) {
            testsupport::Reply reply;
            const std::string name = queryValue(r.target, "StationName");
            if (name == URLEncodedString("南")) {
                reply.body = R"([{"StationID":"20061","StationName":"南门外","StationMemo":"澄波路南侧"},)"
                             R"({"StationID":20561,"StationName":"西山苑","StationMemo":null},)"
                             R"({"StationID":"20071","StationName":"南郊工业园"}])";
            } else {
                reply.body = "[]";
            }
            return reply;
        });
    }
};

TEST_F(BusPageTest, ModesSetUpTitleFieldAndButtons) {
    struct Case {
        int mode;
        std::string title, placeholder, text;
        double searchX;
        bool qr;
    };
    // Line mode shows no button 10 and places the search button at x 280. The station and vehicle
    // modes show button 10 and move the search button to x 250. Vehicle mode starts with its field
    // filled.
    for (const Case& c : std::vector<Case>{{0, "线路查询", "线路名称", "", 280, false},
                                           {1, "站点查询", "站点名称", "", 250, true},
                                           {2, "车辆查询", "车辆名称", "柯A", 250, true}}) {
        auto page = open(c.mode);
        EXPECT_EQ(harness.stack()->navigationBar()->titleText(), c.title);
        EXPECT_EQ(page->searchField()->placeholder(), c.placeholder);
        EXPECT_EQ(page->searchField()->text(), c.text);
        EXPECT_EQ(page->view()->viewWithTag(9)->frame().x(), c.searchX);
        EXPECT_EQ(!page->view()->viewWithTag(10)->isHidden(), c.qr);
        // The locator lies beneath every control.
        EXPECT_EQ(page->view()->subviews().front(), page->locator()->view());
        back();
    }
}

TEST_F(BusPageTest, LineModeFiltersStoredRoutesAsTheRiderTypes) {
    auto page = open(0);
    type(*page, "1");
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"1路", "10路", "11路", "12路", "110路"}));
    auto list = page->autoList();
    ASSERT_TRUE(list);
    // Rows are 40 high: five rows make 200 points of content, but the list frame stops at 160, so
    // the fifth row scrolls.
    EXPECT_EQ(list->frame(), (ui::Rect{10, 40, 300, 160}));  // four rows show, the fifth scrolls
    EXPECT_EQ(list->contentSize().height, 200);
    EXPECT_EQ(list->subviews()[4]->frame(), (ui::Rect{0, 160, 302, 40}));

    type(*page, "0");  // "10"
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"10路", "110路"}));
    EXPECT_EQ(page->autoList()->frame().height(), 80);

    // Text set in code is no typing.
    page->searchField()->setText("2");
    env.settle();
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"10路", "110路"}));

    // The typed "9" follows the "2" set in code. Nothing matches, so a single no-line row shows,
    // 40 high, while the result array stays empty, and tapping that row opens nothing.
    type(*page, "9");  // "29": nothing matches
    EXPECT_EQ(suggestions(*page), std::vector<std::string>{BusPage::kNoLine});
    EXPECT_EQ(page->autoList()->frame().height(), 40);
    EXPECT_TRUE(page->aryAutoList().empty());
    ASSERT_TRUE(testsupport::tap(page->autoList()->subviews()[0]));
    env.advance(1);
    EXPECT_EQ(harness.top(), page);

    // Deleting everything typed removes the list.
    page->searchField()->setText("x");
    page->searchField()->deleteBackward();
    env.settle();
    EXPECT_FALSE(page->autoList());
}

TEST_F(BusPageTest, TheDrawnKeysTypeALineNameDeleteItAndCloseWithDone) {
    // Replaces the stored routes with three, so that the filter results below can be worked out by
    // hand.
    PublicMethod::setObject(Value(R"({"RouteList":[{"RouteID":"K2","RouteName":"K2路"},)"
                                  R"({"RouteID":"2","RouteName":"2路"},{"RouteID":"K10","RouteName":"K10路"}]})"),
                            "allBusInfo");
    auto page = open(0);
    ui::Window& window = harness.window();
    ASSERT_TRUE(testsupport::tap(page->searchField()));
    // Line names hold letters: the field's keyboard starts on digits and
    // punctuation and reaches the letters; its return key is 完成.
    EXPECT_EQ(page->searchField()->keyboardType(), ui::KeyboardType::NumbersAndPunctuation);
    EXPECT_EQ(ui::Keyboard::layout(window), ui::Keyboard::Layout::Digits);
    auto press = [&](const std::string& label) {
        for (const auto& k : ui::Keyboard::keys(window)) {
            if (k.label == label) {
                EXPECT_TRUE(window.tap(k.frame.center())) << label;
                env.settle();
                return;
            }
        }
        ADD_FAILURE() << "no key " << label;
    };
    // "ABC" switches to letters, "⇧" makes the next letter a capital K, and "123" returns to
    // digits for "2". The field then reads "K2", which matches only K2路.
    for (const char* key : {"ABC", "⇧", "K", "123", "2"}) press(key);
    EXPECT_EQ(page->searchField()->text(), "K2");
    EXPECT_EQ(suggestions(*page), std::vector<std::string>{"K2路"});
    press("删除");
    // With "K" left, both routes that contain K match, in stored order.
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"K2路", "K10路"}));
    press("删除");
    EXPECT_EQ(page->searchField()->text(), "");
    EXPECT_FALSE(page->autoList());  // an emptied field shows no suggestions

    press("2");
    ASSERT_TRUE(page->autoList());
    press("完成");
    EXPECT_FALSE(page->autoList());
    EXPECT_FALSE(page->searchField()->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::keys(window).empty());
    EXPECT_EQ(harness.top(), page);  // the return key searches nothing
}

TEST_F(BusPageTest, LineModeShowsNothingWithoutStoredRoutes) {
    // An empty store, text that is not JSON, and an empty RouteList all show no suggestion list.
    for (const char* stored : {"", "not json", R"({"RouteList":[]})"}) {
        PublicMethod::setObject(Value(stored), "allBusInfo");
        auto page = open(0);
        type(*page, "1");
        EXPECT_FALSE(page->autoList()) << stored;
        back();
    }
}

TEST_F(BusPageTest, LineSuggestionTapStoresHistoryAndOpensTheLine) {
    auto page = open(0);
    type(*page, "11");
    ASSERT_EQ(suggestions(*page), (std::vector<std::string>{"11路", "110路"}));
    // Tapping the second row opens line "110" and stores a history entry with empty segment and
    // station. It also closes the list and clears the field.
    ASSERT_TRUE(testsupport::tap(page->autoList()->subviews()[1]));
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "110");
    EXPECT_EQ(line->title(), "110路");
    const Value history = PublicMethod::getRouteStationHistory();
    ASSERT_EQ(history.count(), 1u);
    EXPECT_EQ(history[0]["RouteID"].stringValue(), "110");
    EXPECT_EQ(history[0]["RouteName"].stringValue(), "110路");
    EXPECT_EQ(history[0]["SegmentID"].stringValue(), "");
    EXPECT_EQ(history[0]["StationID"].stringValue(), "");
    EXPECT_FALSE(page->autoList());
    EXPECT_EQ(page->searchField()->text(), "");

    // Back on the history tab, the new entry shows.
    back();
    ASSERT_TRUE(harness.tapTitle("历史信息"));
    // A history row joins the name and two more fields with single spaces, so the two empty fields
    // leave two trailing spaces.
    EXPECT_EQ(rows(*page->tableViewHistory()), std::vector<std::string>{"110路  "});
}

TEST_F(BusPageTest, StationModeAsksTheServerAndEscapesTheName) {
    auto page = open(1);
    type(*page, "南");
    ASSERT_EQ(harness.server().requestCount(kStations), 1u);
    // The name is sent percent-encoded once, as UTF-8 bytes.
    EXPECT_EQ(queryValue(harness.server().targets().back(), "StationName"), "%E5%8D%97");
    // A null memo is not printed; a missing one neither.
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"南门外澄波路南侧", "西山苑", "南郊工业园"}));
    // Three rows at 40 each make 120.
    EXPECT_EQ(page->autoList()->frame().height(), 120);

    // A second letter whose reply is empty leaves the suggestions.
    type(*page, "x");
    EXPECT_EQ(harness.server().requestCount(kStations), 2u);
    EXPECT_EQ(suggestions(*page).size(), 3u);

    // Characters of the query's own syntax stay inside the value.
    page->searchField()->setText("");
    // "&", "=", "?" and "/" are escaped inside the value, so no RouteID parameter appears in the
    // target.
    type(*page, "a&RouteID=7?b/c");
    const std::string target = harness.server().targets().back();
    EXPECT_EQ(queryValue(target, "StationName"), URLEncodedString("a&RouteID=7?b/c"));
    EXPECT_EQ(queryValue(target, "RouteID"), "");
}

TEST_F(BusPageTest, StationSuggestionTapStoresHistoryWithTheMemoAndOpensTheBoard) {
    auto page = open(1);
    type(*page, "南");
    ASSERT_TRUE(testsupport::tap(page->autoList()->subviews()[0]));
    env.advance(1);
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->stationID(), "20061");
    EXPECT_EQ(board->title(), "南门外");
    back();
    type(*page, "南");
    ASSERT_TRUE(testsupport::tap(page->autoList()->subviews()[1]));  // null memo, numeric id
    env.advance(1);
    ASSERT_TRUE(harness.topAs<EveryBusInZhanDianPage>());
    EXPECT_EQ(harness.topAs<EveryBusInZhanDianPage>()->stationID(), "20561");
    const Value history = PublicMethod::getStationHistory();
    // History lists the newest first. A station with a memo is named by its name and memo joined,
    // while its StationName keeps the bare name. The numeric ID 20561 is read as the string
    // "20561".
    ASSERT_EQ(history.count(), 2u);
    EXPECT_EQ(history[0]["name"].stringValue(), "西山苑");
    EXPECT_EQ(history[1]["name"].stringValue(), "南门外澄波路南侧");
    EXPECT_EQ(history[1]["StationName"].stringValue(), "南门外");
}

TEST_F(BusPageTest, ReturnKeyAndEmptyTapsDismissTheSuggestions) {
    auto page = open(0);
    type(*page, "1");
    ASSERT_TRUE(page->autoList());
    // The return key closes the list and the keyboard and opens no page.
    page->searchField()->pressReturn();
    EXPECT_FALSE(page->autoList());
    EXPECT_FALSE(page->searchField()->isFirstResponder());
    EXPECT_EQ(harness.top(), page);

    type(*page, "2");
    ASSERT_TRUE(page->autoList());
    // Switching tabs (the list lies over the tab bar) leaves the list; a tap
    // on an empty part of the page removes it.
    page->view()->viewWithTag<ui::Button>(3)->handleTap();
    EXPECT_TRUE(page->autoList());
    // The point (315, 100) in page coordinates hits no control, so the tap only removes the list.
    EXPECT_TRUE(harness.window().tap(page->view()->convertPointToWindow({315, 100})));
    EXPECT_FALSE(page->autoList());
}

TEST_F(BusPageTest, EmptySearchShowsTheToastOfTheMode) {
    const std::vector<std::string> expected = {"请输入公交线路", "请输入站点名称", "请输入车辆名称"};
    for (int mode = 0; mode < 3; ++mode) {
        auto page = open(mode);
        // Spaces, a tab and an ideographic space count as empty, so the mode's toast shows and no
        // page opens. The clock moves 3 seconds before the next mode.
        page->searchField()->setText(" \t\u3000");
        ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(9)));
        EXPECT_EQ(toasts(), std::vector<std::string>{expected[std::size_t(mode)]});
        EXPECT_EQ(harness.top(), page);
        env.advance(3);
        back();
    }
}

TEST_F(BusPageTest, SearchButtonOpensThePageOfTheMode) {
    auto page = open(0);
    // Line mode opens the trimmed text as the route ID and, unlike a suggestion tap, stores no
    // history.
    page->searchField()->setText("  7路 ");
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(9)));
    env.advance(1);
    ASSERT_TRUE(harness.topAs<EachBusListPage>());
    EXPECT_EQ(harness.topAs<EachBusListPage>()->routeID(), "7路");
    EXPECT_TRUE(PublicMethod::getRouteStationHistory().empty());
    back();
    back();

    page = open(1);
    page->searchField()->setText("南门");
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(9)));
    env.advance(1);
    ASSERT_TRUE(harness.topAs<EachBusByZhanDianPage>());
    EXPECT_EQ(harness.top()->title(), "相关站点");
    back();
    back();

    // Vehicle mode: the field starts as "柯A"; search opens the vehicle page and keeps the history.
    page = open(2);
    // Vehicle mode offers no suggestions. Its search opens the vehicle page and records the text
    // in the bus history.
    type(*page, "1");
    EXPECT_FALSE(page->autoList());
    page->searchField()->setText("柯A");
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(9)));
    env.advance(1);
    ASSERT_TRUE(harness.topAs<EachBusInfo>());
    EXPECT_EQ(harness.top()->title(), "车辆查询");
    EXPECT_EQ(PublicMethod::getBusHistory()[0]["idString"].stringValue(), "柯A");
}

TEST_F(BusPageTest, FavouritesAndHistoryOpenAndDeleteTheirRows) {
    PublicMethod::saveFavouriteRoute("7", "7路", "11", "火车站");
    PublicMethod::saveFavouriteRouteStation("9", "9路", "31", "环城", "903", "西门");
    PublicMethod::saveRouteHistory("12", "12路", "", "");
    auto page = open(0);
    // Favourites list the newest first. A row reads as the name, the direction and the station,
    // separated by spaces.
    EXPECT_EQ(rows(*page->tableViewFavourite()), (std::vector<std::string>{"9路 开往环城 西门", "7路 开往火车站 "}));
    ASSERT_TRUE(harness.tapTitle("历史信息"));
    EXPECT_EQ(rows(*page->tableViewHistory()), std::vector<std::string>{"12路  "});
    ASSERT_TRUE(harness.tapTitle("收藏信息"));
    // The favourite opens its line with the saved station ID as showid and the station name as
    // showTitle.
    page->tableViewFavourite()->tapCell(*page->tableViewFavourite()->cellForRow({0, 0}));
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "9");
    EXPECT_EQ(line->showid(), "903");
    EXPECT_EQ(line->showTitle(), "西门");
    back();
    // Deleting row 1 removes 7路 from the store as well as from the table.
    swipeDelete(*page->tableViewFavourite(), 1);
    EXPECT_EQ(rows(*page->tableViewFavourite()), std::vector<std::string>{"9路 开往环城 西门"});
    EXPECT_FALSE(PublicMethod::isFavouriteRoute("7"));
    ASSERT_TRUE(harness.tapTitle("历史信息"));
    swipeDelete(*page->tableViewHistory(), 0);
    EXPECT_TRUE(rows(*page->tableViewHistory()).empty());
    EXPECT_TRUE(PublicMethod::getRouteStationHistory().empty());
    back();

    PublicMethod::saveFavouriteStation("南门外澄波路南侧", Value::dictionary({{"StationID", "20061"}, {"StationName", "南门外"}}));
    PublicMethod::saveStationHistory("20062", "南门外", "南门外澄波路北侧");
    page = open(1);
    EXPECT_EQ(rows(*page->tableViewFavourite()), std::vector<std::string>{"南门外澄波路南侧"});
    page->tableViewFavourite()->tapCell(*page->tableViewFavourite()->cellForRow({0, 0}));
    env.advance(1);
    ASSERT_TRUE(harness.topAs<EveryBusInZhanDianPage>());
    EXPECT_EQ(harness.topAs<EveryBusInZhanDianPage>()->stationID(), "20061");
    back();
    swipeDelete(*page->tableViewFavourite(), 0);
    EXPECT_FALSE(PublicMethod::isFavouriteStation("20061"));
    ASSERT_TRUE(harness.tapTitle("历史信息"));
    EXPECT_EQ(rows(*page->tableViewHistory()), std::vector<std::string>{"南门外澄波路北侧"});
    swipeDelete(*page->tableViewHistory(), 0);
    EXPECT_TRUE(PublicMethod::getStationHistory().empty());
    back();

    PublicMethod::saveBusHistory("柯A-01");
    PublicMethod::saveBusHistory("柯A-02");
    page = open(2);
    EXPECT_EQ(page->tableViewFavourite()->numberOfRows(0), 0);
    ASSERT_TRUE(harness.tapTitle("历史信息"));
    EXPECT_EQ(rows(*page->tableViewHistory()), (std::vector<std::string>{"柯A-02", "柯A-01"}));
    // Row 1 of section 0 is the older "柯A-01", since bus history lists the newest first.
    page->tableViewHistory()->tapCell(*page->tableViewHistory()->cellForRow({0, 1}));
    env.advance(1);
    ASSERT_TRUE(harness.topAs<EachBusInfo>());
    back();
    swipeDelete(*page->tableViewHistory(), 0);
    EXPECT_EQ(rows(*page->tableViewHistory()), std::vector<std::string>{"柯A-01"});
    ASSERT_EQ(PublicMethod::getBusHistory().count(), 1u);
    EXPECT_EQ(PublicMethod::getBusHistory()[0]["idString"].stringValue(), "柯A-01");
}

TEST_F(BusPageTest, AFavouriteRemovedElsewhereIsGoneOnReturn) {
    PublicMethod::saveFavouriteRoute("7", "7路", "11", "火车站");
    auto page = open(0);
    ASSERT_EQ(page->tableViewFavourite()->numberOfRows(0), 1);
    // Another page is pushed, the favourite is deleted while that page is on top, and on the way
    // back the page lists it no more.
    auto other = std::make_shared<BasePage>();
    harness.stack()->pushViewController(other, false);
    PublicMethod::deleteFavouriteRoute("7");
    back();
    EXPECT_EQ(page->tableViewFavourite()->numberOfRows(0), 0);
}

TEST_F(BusPageTest, VoiceResultsFillTheFieldAndFilter) {
    auto page = open(0);
    // Only the first queued result fills the field, and it filters as typing does. The dialog
    // opens at (9, 128) with result mode 1.
    services::SpeechDialog::queueResults(Value::array({Value("11"), Value("12")}));
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(120)));
    env.settle();
    EXPECT_EQ(page->searchField()->text(), "11");
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"11路", "110路"}));
    const auto first = page->recognizerViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->settings().origin, (ui::Point{9, 128}));
    EXPECT_EQ(first->settings().resultShowMode, 1);

    // The input-method form: segments of candidates, the first key of each first candidate.
    services::SpeechDialog::setServiceRecognitionProperty(services::SpeechDialog::kInputMethodProperty);
    // In the input-method form, each segment gives the key of its first candidate, here "1" then
    // "0", so the field becomes "10". The lower-scored "7" is ignored.
    services::SpeechDialog::queueResults(Value::array(
        {Value::array({Value::dictionary({{"1", Value(90)}}), Value::dictionary({{"7", Value(10)}})}),
         Value::array({Value::dictionary({{"0", Value(80)}})})}));
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(120)));
    env.settle();
    EXPECT_NE(page->recognizerViewController(), first);  // a new dialog each time
    EXPECT_EQ(page->searchField()->text(), "10");
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"10路", "110路"}));

    // No result: an empty field, nothing else changes.
    services::SpeechDialog::setServiceRecognitionProperty(0);
    // An empty result clears the field but leaves the two earlier suggestions.
    services::SpeechDialog::queueResults(Value::array());
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(120)));
    env.settle();
    EXPECT_EQ(page->searchField()->text(), "");
    EXPECT_EQ(suggestions(*page).size(), 2u);
    back();

    page = open(2);
    services::SpeechDialog::queueResults(Value::array({Value("柯A-1")}));
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(120)));
    env.settle();
    EXPECT_EQ(page->searchField()->text(), "柯A-1");
    EXPECT_FALSE(page->autoList());
    // Four dialogs were started across both pages, one per tap.
    EXPECT_EQ(services::SpeechDialog::startCount(), 4);
}

TEST_F(BusPageTest, TheSpeechDialogAsksTheRiderToTypeWhatTheyWouldSay) {
    auto page = open(1);
    ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(120)));
    env.settle();
    auto dialog = page->recognizerViewController();
    ASSERT_TRUE(dialog && dialog->superview());
    EXPECT_EQ(dialog->frame().origin, (ui::Point{9, 128}));
    // The rider types into the dialog's field what they would say. "说完了" closes the dialog and
    // puts the text into the search field, which then filters.
    dialog->field()->typeText("南");
    ASSERT_TRUE(harness.tapTitle("说完了"));
    env.settle();
    EXPECT_FALSE(dialog->superview());
    EXPECT_EQ(page->searchField()->text(), "南");
    EXPECT_EQ(suggestions(*page).size(), 3u);
    // The keys never reach the log.
    for (const auto& line : env.logLines()) {
        EXPECT_EQ(line.find("speech-api-key"), std::string::npos) << line;
        EXPECT_EQ(line.find("speech-secret-key"), std::string::npos) << line;
    }
}

}  // namespace
