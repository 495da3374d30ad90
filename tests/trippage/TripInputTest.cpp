/*
 * Checks how the trip page turns typing, dictation and QR codes into station lookups. Each test
 * opens a fresh page through the TripTest fixture, drives a field or the scanner, and lets the
 * environment settle or advance. It then inspects the requests the loopback server recorded, the
 * suggestion list and the two end points. Canned server replies are set before the action they
 * answer, so the order of reply and action matters.
 */
#include <gtest/gtest.h>

#include "../query/QrCodes.h"
#include "TripFixture.h"
#include "services/QRScannerViewController.h"
#include "shell/AppConfig.h"
#include "shell/URLEncoding.h"

using namespace triptest;

namespace {

// Adds two helpers: one for spoken input and one for a server that refuses every connection.
class TripInputTest : public TripTest {
protected:
    // Queues the recognizer results before the tap because the dialog reads them when the voice
    // button starts it. A true start taps the start field's voice button; otherwise it taps the
    // end's. settle lets the new text and any lookup finish before the caller checks.
    void dictate(RoadWayPage& page, bool start, const Value& results) {
        services::SpeechDialog::queueResults(results);
        ASSERT_TRUE(testsupport::tap(page.view()->viewWithTag(start ? RoadWayPage::kStartVoice
                                                                    : RoadWayPage::kEndVoice)));
        env.settle();
    }
    // Reloads the config so the main base points at a loopback address that refuses connections.
    // Every later request then fails at the network level rather than with an HTTP status.
    void refuseEverything() {
        AppConfig::load(env.root(), {"--main-base=" + testsupport::LoopbackServer::refusingBase()});
    }
};

// Typing two characters sends two lookups, one per edit, and the last one carries the whole text.
TEST_F(TripInputTest, EveryEditAsksAndTheListFitsItsRecords) {
    auto page = open();
    type(*page, false, "市");
    type(*page, false, "民");
    ASSERT_EQ(requests(kSuggestPath), 2u);
    EXPECT_EQ(queryValue(harness.server().targets().back(), "StationName"), URLEncodedString("市民"));
    auto list = page->autoList();
    ASSERT_TRUE(list);
    // Three 40-point rows fill a 120-point list: row 2 starts at y 80 and carries tag 4002.
    EXPECT_EQ(list->frame(), (ui::Rect{40, 90, 220, 120}));
    EXPECT_EQ(list->subviews()[2]->frame(), (ui::Rect{0, 80, 302, 40}));
    EXPECT_EQ(list->subviews()[2]->tag(), 4002);
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"市民广场", "市民广场", "市民广场"}));

    // With five records the list is 160 points high while its content is 5 × 40 = 200, so the list
    // scrolls instead of growing to fit.
    harness.server().reply(kSuggestPath, 200, stationsJson(5));
    type(*page, false, "广");
    list = page->autoList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->frame().height(), 160);
    EXPECT_EQ(list->contentSize().height, 200);
    EXPECT_EQ(list->contentSize().width, 210);

    // The start field's list hangs under the start field.
    page->startField()->setText("");
    type(*page, true, "x");
    ASSERT_TRUE(page->autoList());
    // The end field's list sits at y 90 and the start's at y 50.
    EXPECT_EQ(page->autoList()->frame().y(), 50);
    // Emptying the field removes it.
    page->startField()->deleteBackward();
    env.settle();
    EXPECT_FALSE(page->autoList());
}

// Characters that carry meaning in a URL query must arrive as one StationName value, so the only
// parameter decodes back to the typed text.
TEST_F(TripInputTest, ANameWithQuerySyntaxIsOneValue) {
    auto page = open();
    type(*page, false, "a&b=1#c?/");
    const std::string target = harness.server().targets().back();
    const auto query = testsupport::queryOf(target);
    EXPECT_EQ(query.size(), 1u) << target;
    EXPECT_EQ(query.at("StationName"), "a&b=1#c?/");
}

// Each body here comes with status 200 but holds no station record, and each must leave the three
// rows from the first lookup in place.
TEST_F(TripInputTest, UselessRepliesKeepTheShownList) {
    auto page = open();
    type(*page, false, "市");
    ASSERT_EQ(suggestions(*page).size(), 3u);
    for (const char* body : {"[]", "{}", "garbage", "[1, \"x\", null]", R"({"StationID":"1"})"}) {
        harness.server().reply(kSuggestPath, 200, body);
        type(*page, false, "a");
        EXPECT_EQ(suggestions(*page).size(), 3u) << body;
    }
    // Elements that are not records are skipped.
    harness.server().reply(kSuggestPath, 200, R"([1, {"StationID":"7","StationName":"七站"}, "x"])");
    type(*page, false, "b");
    EXPECT_EQ(suggestions(*page), std::vector<std::string>{"七站"});
    ASSERT_EQ(page->autoArray().size(), 1u);

    // A refused connection also keeps the last list and raises no toast, unlike the QR lookup's
    // failure further down.
    refuseEverything();
    type(*page, false, "c");
    EXPECT_EQ(suggestions(*page), std::vector<std::string>{"七站"});
    EXPECT_TRUE(toasts().empty());
}

// The end was edited last and then resigned, so this checks that a row tap follows the field that
// got the dictation, not the last typed one. Row 2 of the fixture's list carries StationID 20503.
TEST_F(TripInputTest, ARowAfterDictationIntoTheStartFillsTheStart) {
    auto page = open();
    type(*page, false, "z");  // the end was edited last
    page->endField()->resignFirstResponder();
    dictate(*page, true, Value::array({"市民", "是明"}));
    EXPECT_EQ(page->startField()->text(), "市民");
    // textFieldTag 11 marks the start as the active field after dictation into it.
    EXPECT_EQ(page->textFieldTag(), 11u);
    ASSERT_EQ(suggestions(*page).size(), 3u);
    EXPECT_EQ(page->autoList()->frame().y(), 50);
    ASSERT_TRUE(testsupport::tap(page->autoList()->subviews()[2]));
    env.settle();
    EXPECT_FALSE(page->autoList());
    EXPECT_EQ(page->sartPointDict()["StationID"].stringValue(), "20503");
    EXPECT_EQ(page->startField()->text(), "市民广场");
    EXPECT_TRUE(page->stopPointDict().empty());
}

// A field holding a station loses that point when dictation replaces its text, and its grey star
// is hidden.
TEST_F(TripInputTest, DictationReplacesTheTextAndItsPoint) {
    auto page = open();
    page->setPoiToField(station("20701", "柯岚博物馆", Value(), "120.6", "31.31"), 2);
    ASSERT_EQ(star(*page, false), "grey");
    dictate(*page, false, Value::array({"市民"}));
    EXPECT_EQ(services::SpeechDialog::startCount(), 1);
    ASSERT_TRUE(page->recognizerViewController());
    // The recognizer opened by the end field's voice button is placed at origin (9, 128).
    EXPECT_EQ(page->recognizerViewController()->settings().origin, (ui::Point{9, 128}));
    EXPECT_EQ(page->endField()->text(), "市民");
    EXPECT_EQ(requests(kSuggestPath), 1u);
    // The field no longer names the museum: its point and star go.
    EXPECT_TRUE(page->stopPointDict().empty());
    EXPECT_EQ(star(*page, false), "hidden");

    // An empty result list empties the field without a new lookup, so the request count stays at
    // 1.
    dictate(*page, false, Value::array());
    EXPECT_EQ(page->endField()->text(), "");
    EXPECT_EQ(requests(kSuggestPath), 1u);
}

// Adds a way to open the scanner through the page's source sheet.
class TripQrTest : public TripInputTest {
protected:
    // Picks 二维码 from the sheet for the given end and expects the active scanner to be the
    // presented view controller. The returned pointer can be null, so callers assert on it before
    // use.
    std::shared_ptr<services::QRScannerViewController> openScanner(RoadWayPage& page, bool start) {
        chooseSource(page, start, "二维码");
        auto scanner = services::QRScannerViewController::active();
        EXPECT_TRUE(scanner);
        EXPECT_EQ(page.presentedViewController(), scanner);
        return scanner;
    }
};

// The scanned text 20501;A;B yields StationCode 20501, the part before the first semicolon. The
// reply fills only the start.
TEST_F(TripQrTest, AStationCodeFillsTheChosenEnd) {
    harness.server().reply(
        kCodePath, 200,
        R"({"StationID":"20501","StationName":"市民广场","StationMemo":"柯岚大道南侧","Longitude":"120.579776","Latitude":"31.300223"})");
    auto page = open();
    auto scanner = openScanner(*page, true);
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(scanner->takePicture(querytest::qrPng("20501;A;B")));
    // One second covers the scanner's dismissal and the code lookup.
    env.advance(1);
    EXPECT_FALSE(page->presentedViewController());
    ASSERT_EQ(requests(kCodePath), 1u);
    EXPECT_EQ(testsupport::queryOf(harness.server().targets().back()),
              (std::map<std::string, std::string>{{"StationCode", "20501"}}));
    EXPECT_EQ(page->sartPointDict()["StationID"].stringValue(), "20501");
    EXPECT_EQ(page->startField()->text(), "市民广场");
    EXPECT_EQ(star(*page, true), "grey");
    EXPECT_TRUE(page->stopPointDict().empty());
}

// The code 1&StationCode=9#/../x;y is cut at the semicolon, and the rest travels as a single
// encoded StationCode value, not as extra parameters or a path.
TEST_F(TripQrTest, AHostileCodeStaysOneValue) {
    harness.server().reply(kCodePath, 200, "{}");
    auto page = open();
    auto scanner = openScanner(*page, false);
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(scanner->takePicture(querytest::qrPng("1&StationCode=9#/../x;y")));
    env.advance(1);
    EXPECT_EQ(testsupport::queryOf(harness.server().targets().back()),
              (std::map<std::string, std::string>{{"StationCode", "1&StationCode=9#/../x"}}));
}

// A 200 reply without a complete station record toasts 暂无信息. A 404, a 500 with a valid-looking
// body, or a refused connection toasts 网络连接不畅. In every case the end keeps the museum point set
// before.
TEST_F(TripQrTest, RepliesWithoutAStationShowNoInformation) {
    struct Case {
        int status;
        std::string body;
    };
    auto page = open();
    page->setPoiToField(station("20701", "柯岚博物馆", Value(), "120.6", "31.31"), 2);
    const Value before = page->stopPointDict();
    for (const Case& c : std::vector<Case>{{200, "{}"},
                                           {200, "[]"},
                                           {200, "[{\"StationID\":\"1\"}]"},
                                           {200, "\"20501\""},
                                           {200, "garbage"},
                                           // An error status is a failed request.
                                           {404, "<html>Not Found</html>"},
                                           {500, "{\"StationID\":\"20501\"}"}}) {
        harness.server().reply(kCodePath, c.status, c.body);
        auto scanner = openScanner(*page, false);
        ASSERT_TRUE(scanner);
        // Calls the scanner's delegate method directly, so no image has to be decoded.
        page->qrScannerDidRead(*scanner, "20501");
        env.settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.status == 200 ? "暂无信息" : "网络连接不畅"}) << c.body;
        EXPECT_EQ(page->stopPointDict(), before) << c.body;
        // Cleared on each pass so each expectation sees only its own toast.
        clearToasts();
    }

    refuseEverything();
    auto scanner = openScanner(*page, false);
    ASSERT_TRUE(scanner);
    page->qrScannerDidRead(*scanner, "20501");
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(page->stopPointDict(), before);
}

// Cancel dismisses the scanner without a lookup, and the start keeps its default text 我的位置 with no
// point.
TEST_F(TripQrTest, CancelChangesNothing) {
    auto page = open();
    auto scanner = openScanner(*page, true);
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(harness.tapTitle("取消"));
    env.advance(1);
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_EQ(requests(kCodePath), 0u);
    EXPECT_EQ(page->startField()->text(), "我的位置");
    EXPECT_TRUE(page->sartPointDict().empty());
}

}  // namespace
