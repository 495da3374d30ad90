#include <gtest/gtest.h>

#include <functional>

#include "QueryFixture.h"
#include "foundation/Clock.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "shell/AppConfig.h"
#include "shell/URLEncoding.h"
#include "support/Screen.h"

using namespace querytest;

namespace {

// The station suggestions of the bus query page while the rider types on
// and the server answers late or out of order.
class StationSuggestionsTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        // One station named after the text asked, so a list tells which reply made it.
        harness.server().handle(kStations, [](const testsupport::ReceivedRequest& r) {
            testsupport::Reply reply;
            reply.body = R"([{"StationID":"1","StationName":")" + testsupport::queryOf(r.target)["StationName"] +
                         R"(站"}])";
            return reply;
        });
        PublicMethod::saveFavouriteStation(
            "柯岚火车站", foundation::Value::dictionary({{"StationID", "20681"}, {"StationName", "柯岚火车站"}}));
        page = open(1);
        ASSERT_TRUE(testsupport::tap(page->searchField()));
    }

    // The request for a text, as the page sends it.
    static std::string target(const std::string& text) {
        return std::string(kStations) + "?StationName=" + URLEncodedString(text);
    }
    // The rider types on the keyboard into the field that has it.
    void key(const std::string& text) {
        ASSERT_TRUE(harness.window().typeText(text));
        env.settle();
    }
    void release(const std::string& text) {
        harness.server().release(target(text));
        env.settle();
    }

    std::shared_ptr<BusPage> page;
};

TEST_F(StationSuggestionsTest, TypingNeverWaitsAndTheListFollowsTheLastText) {
    for (const char* text : {"市", "市民", "市民广"}) harness.server().hold(target(text));
    const auto before = foundation::AppClock::now();
    key("市");
    key("民");
    key("广");
    // Every reply is held: a wait for one would have run the clock on to its time-out.
    EXPECT_EQ(foundation::AppClock::now(), before);
    EXPECT_EQ(page->searchField()->text(), "市民广");
    EXPECT_EQ(harness.server().targets(kStations),
              (std::vector<std::string>{target("市"), target("市民"), target("市民广")}));
    EXPECT_FALSE(page->autoList());

    // The server answers the middle request, the last, then the first.
    release("市民");
    EXPECT_FALSE(page->autoList());
    release("市民广");
    EXPECT_EQ(suggestions(*page), std::vector<std::string>{"市民广站"});
    release("市");
    EXPECT_EQ(suggestions(*page), std::vector<std::string>{"市民广站"});
    EXPECT_TRUE(toasts().empty());
}

TEST_F(StationSuggestionsTest, NothingUsefulForTheCurrentTextKeepsTheList) {
    key("市");
    ASSERT_EQ(suggestions(*page), std::vector<std::string>{"市站"});
    struct Case {
        const char* what;
        int status;
        const char* body;
    };
    for (const Case& c : std::vector<Case>{
             {"empty", 200, "[]"}, {"not JSON", 200, "garbage"}, {"no records", 200, "[1]"}, {"failed", 500, "[]"}}) {
        harness.server().reply(kStations, c.status, c.body);
        key("x");
        EXPECT_EQ(suggestions(*page), std::vector<std::string>{"市站"}) << c.what;
    }
    AppConfig::load(env.root(), {"--main-base=" + testsupport::LoopbackServer::refusingBase()});
    key("y");
    EXPECT_EQ(suggestions(*page), std::vector<std::string>{"市站"});
    EXPECT_TRUE(toasts().empty());
}

// The list for "市" shows and the reply for "市民" is on its way when the
// rider does something; the late reply then shows nothing.
TEST_F(StationSuggestionsTest, ALateReplyNeverBringsTheListBack) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> shown;  // the list the action leaves
    };
    const std::vector<Case> cases = {
        {"field emptied",
         [this] {
             ASSERT_TRUE(harness.window().deleteBackward());
             env.settle();
             ASSERT_TRUE(harness.window().deleteBackward());
             env.settle();
         },
         {}},
        {"return key", [this] { ASSERT_TRUE(harness.window().pressReturn()); }, {}},
        {"tap beside the list",
         [this] { ASSERT_TRUE(harness.window().tap(page->view()->convertPointToWindow({315, 100}))); },
         {}},
        {"suggestion tapped",
         [this] {
             ASSERT_TRUE(testsupport::tapText(harness.window(), "市站"));
             env.advance(ui::ViewController::kTransitionSeconds);
             ASSERT_TRUE(harness.topAs<EveryBusInZhanDianPage>());
         },
         {}},
        {"page left",
         [this] {
             ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->leftView()));
             env.advance(ui::ViewController::kTransitionSeconds);
             ASSERT_NE(harness.top(), page);
         },
         // The closed page keeps what it showed.
         {"市站"}},
        {"dictation that heard nothing",
         [this] {
             ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(120)));
             env.settle();
             ASSERT_TRUE(harness.tapTitle("说完了"));
             env.settle();
             ASSERT_EQ(page->searchField()->text(), "");
         },
         {"市站"}},
        {"another page opened",
         [this] {
             ASSERT_TRUE(testsupport::tapText(harness.window(), "柯岚火车站"));  // a favourite
             env.advance(ui::ViewController::kTransitionSeconds);
             ASSERT_TRUE(harness.topAs<EveryBusInZhanDianPage>());
         },
         {"市站"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        key("市");
        ASSERT_EQ(suggestions(*page), std::vector<std::string>{"市站"});
        harness.server().hold(target("市民"));
        key("民");
        c.act();
        EXPECT_EQ(suggestions(*page), c.shown);
        release("市民");
        EXPECT_EQ(suggestions(*page), c.shown);

        // The next case starts on a fresh page with an empty field.
        harness.stack()->popToRootViewController(false);
        env.settle();
        page = open(1);
        ASSERT_TRUE(testsupport::tap(page->searchField()));
    }
}

// A reply of thousands of stations: the list holds buttons for the rows near
// the four in sight only, and a row dragged into sight opens its own station.
TEST_F(StationSuggestionsTest, AReplyOfThousandsHasButtonsNearSightOnlyAndEachRowOpensItsStation) {
    constexpr int kStationCount = 10000;
    std::string body = "[";
    for (int i = 0; i < kStationCount; ++i) {
        body += foundation::format("%@{\"StationID\":\"%d\",\"StationName\":\"市民%d站\",\"StationMemo\":\"(北)\"}",
                                   i ? "," : "", 30000 + i, i);
    }
    harness.server().reply(kStations, 200, body + "]");
    key("市");
    auto list = page->autoList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowCount(), std::size_t(kStationCount));
    EXPECT_EQ(list->contentSize().height, 40.0 * kStationCount);
    EXPECT_LE(list->subviews().size(), 12u);
    EXPECT_EQ(suggestions(*page).front(), "市民0站(北)");

    for (int i = 0; i < 20; ++i) {
        dragListUp(*list, 3);
        EXPECT_LE(list->subviews().size(), 12u);
    }
    auto row = rowInPlace(*list, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tag(), BusPage::kFirstSuggestionTag + 60);
    EXPECT_EQ(row->currentTitle(), "市民60站(北)");
    ASSERT_TRUE(testsupport::tap(row));
    env.advance(ui::ViewController::kTransitionSeconds);
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->stationID(), "30060");
    EXPECT_EQ(board->title(), "市民60站");
    const auto history = PublicMethod::getStationHistory();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[std::size_t(0)]["name"].stringValue(), "市民60站(北)");
}

}  // namespace
