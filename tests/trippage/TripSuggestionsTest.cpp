#include <gtest/gtest.h>

#include <functional>

#include "TripFixture.h"
#include "foundation/Clock.h"
#include "shell/URLEncoding.h"
#include "support/Screen.h"

using namespace triptest;

namespace {

// The trip page's station suggestions while the rider types on and the
// server answers late or out of order.
class TripSuggestionsTest : public TripTest {
protected:
    void SetUp() override {
        TripTest::SetUp();
        // Stations named after the text asked, so a list tells which reply made it.
        harness.server().handle(kSuggestPath, [](const testsupport::ReceivedRequest& r) {
            const std::string name = testsupport::queryOf(r.target)["StationName"];
            testsupport::Reply reply;
            reply.body = R"([{"StationID":"1","StationName":")" + name + R"(站"},)" +
                         R"({"StationID":"2","StationName":")" + name + R"(广场"}])";
            return reply;
        });
        page = open();
    }

    // The request for a text, as the page sends it.
    static std::string target(const std::string& text) {
        return std::string(kSuggestPath) + "?StationName=" + URLEncodedString(text);
    }
    // The rider taps a field, or types on the keyboard into the one that has it.
    void tapField(bool start) {
        ASSERT_TRUE(testsupport::tap(field(*page, start)));
        env.settle();
    }
    void key(const std::string& text) {
        ASSERT_TRUE(harness.window().typeText(text));
        env.settle();
    }
    void release(const std::string& text) {
        harness.server().release(target(text));
        env.settle();
    }
    // Dictation into a field: its voice button, the words typed into the
    // dialog, "说完了".
    void dictate(bool start, const std::string& words) {
        ASSERT_TRUE(testsupport::tap(page->view()->viewWithTag(start ? RoadWayPage::kStartVoice
                                                                     : RoadWayPage::kEndVoice)));
        env.settle();
        ASSERT_TRUE(harness.window().typeText(words));
        ASSERT_TRUE(harness.tapTitle("说完了"));
        env.settle();
    }

    std::shared_ptr<RoadWayPage> page;
};

TEST_F(TripSuggestionsTest, TypingNeverWaitsAndTheListFollowsTheLastText) {
    for (bool start : {true, false}) {
        SCOPED_TRACE(start ? "start" : "end");
        tapField(start);
        while (!field(*page, start)->text().empty()) {
            ASSERT_TRUE(harness.window().deleteBackward());
            env.settle();
        }
        for (const char* text : {"市", "市民", "市民广"}) harness.server().hold(target(text));
        harness.server().clearRequests();
        const auto before = foundation::AppClock::now();
        key("市");
        key("民");
        key("广");
        // Every reply is held: a wait for one would have run the clock on to its time-out.
        EXPECT_EQ(foundation::AppClock::now(), before);
        EXPECT_EQ(field(*page, start)->text(), "市民广");
        EXPECT_EQ(harness.server().targets(kSuggestPath),
                  (std::vector<std::string>{target("市"), target("市民"), target("市民广")}));
        EXPECT_FALSE(page->autoList());

        // The server answers the middle request, the last, then the first.
        release("市民");
        EXPECT_FALSE(page->autoList());
        release("市民广");
        EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"市民广站", "市民广广场"}));
        ASSERT_TRUE(page->autoList());
        EXPECT_EQ(page->autoList()->frame().y(), start ? 50 : 90);  // under the field typed into
        release("市");
        EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"市民广站", "市民广广场"}));
        EXPECT_TRUE(toasts().empty());
        ASSERT_TRUE(harness.window().pressReturn());
    }
}

TEST_F(TripSuggestionsTest, ADictationAsksWithoutWaitingAndTypingOnOvertakesIt) {
    harness.server().hold(target("市民"));
    const auto before = foundation::AppClock::now();
    dictate(true, "市民");
    EXPECT_EQ(foundation::AppClock::now(), before);
    EXPECT_EQ(page->startField()->text(), "市民");
    EXPECT_EQ(harness.server().requestCount(kSuggestPath), 1u);
    release("市民");
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"市民站", "市民广场"}));
    ASSERT_TRUE(page->autoList());
    EXPECT_EQ(page->autoList()->frame().y(), 50);

    // Dictated again, then typed on before the reply: the typed text wins.
    harness.server().hold(target("柯岚"));
    dictate(true, "柯岚");
    tapField(true);
    key("湖");
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"柯岚湖站", "柯岚湖广场"}));
    release("柯岚");
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"柯岚湖站", "柯岚湖广场"}));
}

// The list for "市民" shows under the end field and the reply for
// "市民广场" is on its way when the rider does something; the late reply
// then shows nothing.
TEST_F(TripSuggestionsTest, ALateReplyNeverBringsTheListBack) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> shown;  // the list the action leaves
    };
    const std::vector<Case> cases = {
        {"field emptied",
         [this] {
             for (int i = 0; i < 4; ++i) {
                 ASSERT_TRUE(harness.window().deleteBackward());
                 env.settle();
             }
         },
         {}},
        {"return key", [this] { ASSERT_TRUE(harness.window().pressReturn()); }, {}},
        {"tap beside the list",
         [this] { ASSERT_TRUE(harness.window().tap(page->view()->convertPointToWindow({290, 140}))); },
         {}},
        {"the other field tapped", [this] { tapField(true); }, {}},
        // The chosen station's name is the text still asked for.
        {"suggestion tapped",
         [this] {
             ASSERT_TRUE(page->autoList());
             ASSERT_TRUE(testsupport::tap(page->autoList()->subviews()[1]));
             env.settle();
             ASSERT_EQ(page->endField()->text(), "市民广场");
             ASSERT_EQ(page->stopPointDict()["StationID"].stringValue(), "2");
         },
         {}},
        {"dictation that heard nothing",
         [this] {
             dictate(false, "");
             ASSERT_EQ(page->endField()->text(), "");
         },
         {"市民站", "市民广场"}},
        {"another page opened",
         [this] {
             chooseSource(*page, false, "地图选点");
             ASSERT_NE(harness.top(), page);
         },
         {"市民站", "市民广场"}},
        {"page left",
         [this] {
             ASSERT_TRUE(testsupport::tap(harness.stack()->navigationBar()->leftView()));
             env.advance(ui::ViewController::kTransitionSeconds);
             ASSERT_NE(harness.top(), page);
         },
         {"市民站", "市民广场"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tapField(false);
        key("市民");
        ASSERT_EQ(suggestions(*page), (std::vector<std::string>{"市民站", "市民广场"}));
        harness.server().hold(target("市民广场"));
        key("广场");
        c.act();
        EXPECT_EQ(suggestions(*page), c.shown);
        release("市民广场");
        EXPECT_EQ(suggestions(*page), c.shown);

        // The next case starts on a fresh page.
        harness.stack()->popToRootViewController(false);
        env.settle();
        page = open();
    }
}

// A reply of thousands of stations: the list holds buttons for the rows near
// the four in sight only, and a row dragged into sight fills the end with
// its own station.
TEST_F(TripSuggestionsTest, AReplyOfThousandsHasButtonsNearSightOnlyAndEachRowFillsItsStation) {
    constexpr int kStationCount = 10000;
    std::string body = "[";
    for (int i = 0; i < kStationCount; ++i) {
        body += foundation::format(
            "%@{\"StationID\":\"%d\",\"StationName\":\"科技园%d\",\"StationMemo\":\"南\",\"Longitude\":\"120.6\",\"Latitude\":\"31.3\"}",
            i ? "," : "", 40000 + i, i);
    }
    harness.server().reply(kSuggestPath, 200, body + "]");
    tapField(false);
    key("科");
    auto list = page->autoList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowCount(), std::size_t(kStationCount));
    EXPECT_EQ(list->frame().height(), 160);
    EXPECT_EQ(list->contentSize().height, 40.0 * kStationCount);
    EXPECT_LE(list->subviews().size(), 12u);
    EXPECT_EQ(suggestions(*page).front(), "科技园0");

    for (int i = 0; i < 20; ++i) {
        dragListUp(*list, 3);
        EXPECT_LE(list->subviews().size(), 12u);
    }
    auto row = rowInPlace(*list, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tag(), RoadWayPage::kFirstSuggestionTag + 61);
    EXPECT_EQ(row->currentTitle(), "科技园61");
    ASSERT_TRUE(testsupport::tap(row));
    env.settle();
    EXPECT_FALSE(page->autoList());
    EXPECT_EQ(page->endField()->text(), "科技园61");
    EXPECT_EQ(page->stopPointDict()["StationID"].stringValue(), "40061");
    EXPECT_EQ(page->stopPointDict()["StationMemo"].stringValue(), "南");
}

}  // namespace
