/*
 * Tests the arrival reminder sheet SXView. Switched on with 打开, it stores an Alert record and
 * polls Require_BusPosition every five seconds on a thread of its own, whatever page is on top. A
 * reply naming a bus fires once: it delivers a local notification and shows an alert. It also
 * plays sounds chosen by the stored isVoiceOP, isShockOP and VoiceFile settings, removes Alert and
 * ends the poll thread. Polls answer no bus by default, so a test switches the reply to kBus when
 * it wants the reminder to fire.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "foundation/Thread.h"
#include "display/SdlAudio.h"
#include "lines/EachBusListPage.h"
#include "lines/SXView.h"
#include "services/SoundLog.h"
#include "shell/PublicMethodStore.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Screen.h"

using namespace boardtest;
using foundation::Value;
using services::SoundEventKind;

namespace {

constexpr const char* kPoll = "/BusService/Require_BusPosition/";
// A reply whose BusID is null, which never fires.
constexpr const char* kNoBus = R"({"BusID":null,"BusName":null,"ExpInfo":null})";
// A reply naming bus K1. Its ExpInfo sits between the route name and a fixed suffix in the
// notification text.
constexpr const char* kBus = R"({"BusID":"K1","BusName":"柯A-01","ExpInfo":"距人民广场还有1站"})";

class ReminderTest : public BoardTest {
protected:
    // Every poll answers no bus until a test replies otherwise. The route-data reply lets a line
    // page open after a notification, and each test starts with an empty sound log.
    void SetUp() override {
        BoardTest::SetUp();
        harness.server().reply(kPoll, 200, kNoBus);
        harness.server().reply("/BusService/Require_RouteStatData/", 200, "[]");
        services::SoundLog::shared()->clear();
    }

    // Makes a full-height sheet for routeID at station 200 and shows it on the window without
    // switching it on.
    std::shared_ptr<SXView> showSheet(const std::string& routeID = "7") {
        auto sheet = std::make_shared<SXView>(ui::Rect{0, 0, 320, ui::Screen::main().bounds().height()});
        sheet->RouteID = routeID;
        sheet->RouteName = routeID + "路";
        sheet->StationID = "200";
        SXView::show(sheet, harness.window());
        return sheet;
    }
    // Shows the sheet and taps 打开, which stores Alert and starts polling.
    std::shared_ptr<SXView> switchOn(const std::string& routeID = "7") {
        auto sheet = showSheet(routeID);
        EXPECT_TRUE(testsupport::tap(testsupport::findButton(*sheet, "打开")));
        return sheet;
    }
    std::size_t polls() { return harness.server().requestCount(kPoll); }
    // Keeps only the logged sound events of one kind, in the order they were logged.
    std::vector<services::SoundEvent> sounds(SoundEventKind kind) {
        std::vector<services::SoundEvent> found;
        for (const auto& e : services::SoundLog::shared()->entries()) {
            if (e.kind == kind) found.push_back(e);
        }
        return found;
    }
};

TEST_F(ReminderTest, SwitchedOnItPollsEveryFiveSecondsWhateverPageIsOnTop) {
    auto sheet = showSheet();
    // Before any choice, the kind is 震动 and the distance is 本站提醒.
    EXPECT_EQ(sheet->viewWithTag<ui::Button>(SXView::kKindButton)->currentTitle(), "震动");
    EXPECT_EQ(sheet->viewWithTag<ui::Button>(SXView::kDistanceButton)->currentTitle(), "本站提醒");
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*sheet, "打开")));
    // Switched on, the sheet hides but stays on the window, so its polling outlives any page.
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_EQ(sheet->superview().get(), &harness.window());
    EXPECT_EQ(sheet->viewWithTag<ui::Button>(SXView::kSwitchButton)->currentTitle(), "关闭");
    const Value alert = PublicMethod::getObjectForKey("Alert");
    EXPECT_EQ(alert["RouteID"].stringValue(), "7");
    EXPECT_EQ(alert["StationID"].stringValue(), "200");
    EXPECT_TRUE(testsupport::shows(harness.window(), "到站提醒设置成功"));

    // The first poll comes after a full five seconds, not at once: none at 4.9, one at 5.
    env.advance(4.9);
    EXPECT_EQ(polls(), 0u);
    env.advance(0.1);
    ASSERT_EQ(polls(), 1u);
    // 本站提醒 sends PreStaNum=0, and an empty bus field sends an empty Busselfid.
    EXPECT_EQ(harness.server().targets().back(),
              "/BusService/Require_BusPosition/?RouteID=7&StationID=200&PreStaNum=0&Busselfid=");
    // Pages come and go; the reminder goes on.
    open("200");
    // Pages pushed and popped leave the schedule alone: 20 more seconds give four more polls, six
    // in all.
    env.advance(5);
    EXPECT_EQ(polls(), 2u);
    harness.stack()->popToRootViewController(false);
    env.advance(20);
    EXPECT_EQ(polls(), 6u);
    // No-bus replies never notify.
    EXPECT_TRUE(ui::Application::shared().deliveredLocalNotifications().empty());
}

TEST_F(ReminderTest, ChoicesGoIntoThePoll) {
    auto sheet = showSheet();
    ASSERT_TRUE(testsupport::tap(sheet->viewWithTag(SXView::kDistanceButton)));
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->buttonTitles().at(0), "本站提醒");
    // Choosing index 3 of the distance sheet gives 提前三站提醒, which the poll sends as PreStaNum=3.
    sheets[0]->dismiss(3);
    EXPECT_EQ(sheet->viewWithTag<ui::Button>(SXView::kDistanceButton)->currentTitle(), "提前三站提醒");
    ASSERT_TRUE(testsupport::tap(sheet->viewWithTag(SXView::kKindButton)));
    sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    // Cancelling the kind sheet keeps 震动.
    sheets[0]->dismiss(sheets[0]->cancelButtonIndex());
    EXPECT_EQ(sheet->viewWithTag<ui::Button>(SXView::kKindButton)->currentTitle(), "震动");
    // The typed bus is percent-encoded: a space becomes %20 and & becomes %26.
    sheet->viewWithTag<ui::TextField>(SXView::kBusField)->setText("A 1&x");
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*sheet, "打开")));
    env.advance(5);
    EXPECT_EQ(harness.server().targets().back(),
              "/BusService/Require_BusPosition/?RouteID=7&StationID=200&PreStaNum=3&Busselfid=A%201%26x");
    // preStaNum gives 5 for 提前五站提醒, and 5 as well for any text it does not know.
    EXPECT_EQ(SXView::preStaNum("提前五站提醒"), 5);
    EXPECT_EQ(SXView::preStaNum("别的"), 5);
}

TEST_F(ReminderTest, FiresOnceAndTheNotificationOpensTheLineDetail) {
    env.settle();
    const auto threads = foundation::Thread::liveCount();
    auto sheet = switchOn("7");
    env.advance(5);
    // Polling adds exactly one thread.
    EXPECT_EQ(foundation::Thread::liveCount(), threads + 1);
    harness.server().reply(kPoll, 200, kBus);
    env.advance(5);
    const auto& delivered = ui::Application::shared().deliveredLocalNotifications();
    ASSERT_EQ(delivered.size(), 1u);
    // The body is RouteName, then ExpInfo, then the fixed suffix.
    EXPECT_EQ(delivered[0].alertBody, "7路距人民广场还有1站，请提前做好准备！");
    EXPECT_EQ(delivered[0].alertAction, "打开");
    EXPECT_EQ(delivered[0].userInfo["RouteID"].stringValue(), "7");
    EXPECT_EQ(delivered[0].userInfo["RouteName"].stringValue(), "7路");
    EXPECT_EQ(delivered[0].userInfo["StationID"].stringValue(), "200");
    EXPECT_EQ(sheet->BusName, "柯A-01");
    // Firing clears Alert, so a switched-on reminder fires only once.
    EXPECT_TRUE(PublicMethod::getObjectForKey("Alert").isNil());
    // Unset settings: vibration only.
    EXPECT_EQ(sounds(SoundEventKind::Vibrate).size(), 1u);
    EXPECT_TRUE(sounds(SoundEventKind::SystemSound).empty());
    EXPECT_TRUE(sounds(SoundEventKind::PlayerPlay).empty());

    // The answer: the alert, and the line detail of the notified line at the notified station.
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "到站提醒");
    EXPECT_EQ(alerts[0]->message(), "7路距人民广场还有1站，请提前做好准备！");
    // A second later the line detail for route 7 at station 200 has been pushed.
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "7");
    EXPECT_EQ(line->showid(), "200");
    EXPECT_EQ(line->title(), "7路");

    // No further request; the poll thread has ended.
    const auto asked = polls();
    env.advance(60);
    EXPECT_EQ(polls(), asked);
    EXPECT_EQ(foundation::Thread::liveCount(), threads);
    EXPECT_TRUE(env.logged("多线程结束"));
    // Dismissing the alert takes the sheet away.
    alerts[0]->dismiss(0);
    EXPECT_FALSE(harness.window().viewWithTag(SXView::kTag));
}

TEST_F(ReminderTest, ALineDetailOnTopGetsNothingPushed) {
    // A line detail page is already on top, so the reminder notifies but pushes no second line
    // page, and the stack stays at two.
    auto line = std::make_shared<EachBusListPage>();
    line->setRouteID("9");
    harness.stack()->pushViewController(line, false);
    env.advance(1);
    switchOn("7");
    harness.server().reply(kPoll, 200, kBus);
    env.advance(5);
    EXPECT_EQ(ui::Application::shared().deliveredLocalNotifications().size(), 1u);
    env.advance(1);
    EXPECT_EQ(harness.top(), line);
    EXPECT_EQ(harness.stack()->viewControllers().size(), 2u);
}

TEST_F(ReminderTest, ToneAndVibrationByKindAndSettings) {
    // Each case holds the stored settings, the kind the sheet shows, and the sounds expected when
    // it fires.
    struct Case {
        const char* voice;   // "isVoiceOP"
        const char* shock;   // "isShockOP", nullptr unset
        Value voiceFile;
        const char* kind;
        std::size_t vibrations;
        std::vector<std::int64_t> systemSounds;
        bool ownTone;
    };
    // With voice on, VoiceFile picks the sound: sms-received5 gives 1013, an unknown name gives
    // 1007, and an empty name plays the own tone instead. Shock adds one vibration, and voice off
    // with shock unset still vibrates.
    const std::vector<Case> cases = {
        {"1", "1", Value("sms-received5"), "声音＋震动", 1, {1013}, false},
        {"1", "0", Value("whatever"), "声音", 0, {1007}, false},
        {"1", "0", Value(""), "声音", 0, {}, true},
        {"0", nullptr, Value(), "震动", 1, {}, false},
        {"0", "0", Value("sms-received1"), "消息提醒", 0, {}, false},
    };
    for (const auto& c : cases) {
        // Settings are stored before the sheet is made, and the sheet shows the kind they give as
        // soon as it appears.
        PublicMethod::setObject(c.voice, "isVoiceOP");
        PublicMethod::setObject(c.shock ? Value(c.shock) : Value(), "isShockOP");
        PublicMethod::setObject(c.voiceFile, "VoiceFile");
        harness.server().reply(kPoll, 200, kBus);
        // The log is cleared per case so the counts hold only this case's sounds.
        services::SoundLog::shared()->clear();
        auto sheet = showSheet();
        EXPECT_EQ(sheet->kind(), c.kind) << c.kind;
        ASSERT_TRUE(testsupport::tap(testsupport::findButton(*sheet, "打开")));
        env.advance(5);
        EXPECT_EQ(sounds(SoundEventKind::Vibrate).size(), c.vibrations) << c.kind;
        std::vector<std::int64_t> played;
        for (const auto& e : sounds(SoundEventKind::SystemSound)) played.push_back(e.number);
        EXPECT_EQ(played, c.systemSounds) << c.kind;
        const auto own = sounds(SoundEventKind::PlayerPlay);
        EXPECT_EQ(own.size(), c.ownTone ? 1u : 0u) << c.kind;
        if (c.ownTone && !own.empty()) {
            EXPECT_EQ(own[0].name, "shengyin");
            // The own tone plays at half volume with loops set to 3.
            EXPECT_EQ(own[0].volume, 0.5);
            EXPECT_EQ(own[0].loops, 3);
            ASSERT_TRUE(sheet->audioPlayer);
            EXPECT_TRUE(sheet->audioPlayer->isPlaying());
            // Dismissing the reminder alert stops the tone.
            for (const auto& a : ui::AlertView::visibleAlerts()) a->dismiss(0);
            EXPECT_FALSE(sheet->audioPlayer->isPlaying());
        }
        // Dismiss any alert left and go back to the root, so the next case starts with no alert or
        // pushed page.
        for (const auto& a : ui::AlertView::visibleAlerts()) a->dismiss(0);
        harness.stack()->popToRootViewController(false);
        env.advance(3);
    }
}

TEST_F(ReminderTest, ASecondSheetStopsTheFirst) {
    auto first = switchOn("7");
    env.advance(5);
    ASSERT_EQ(polls(), 1u);
    auto second = showSheet("9");
    // Showing a second sheet removes the first and stops its polling.
    EXPECT_FALSE(first->superview());
    EXPECT_FALSE(first->isPolling());
    int sheets = 0;
    // Count the sheets among the window's direct subviews by their tag.
    for (const auto& v : harness.window().subviews()) sheets += v->tag() == SXView::kTag;
    EXPECT_EQ(sheets, 1);
    env.advance(30);
    // Thirty seconds bring no further poll: the first sheet has stopped and the second was never
    // switched on.
    EXPECT_EQ(polls(), 1u);
    // 取消 hides the sheet; opening again leaves one sheet.
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*second, "取消")));
    EXPECT_TRUE(second->isHidden());
    showSheet("9");
    sheets = 0;
    for (const auto& v : harness.window().subviews()) sheets += v->tag() == SXView::kTag;
    EXPECT_EQ(sheets, 1);
}

TEST_F(ReminderTest, ASlowServerStillLetsItFire) {
    harness.server().reply(kPoll, 200, kBus);
    // The held reply keeps the first poll open until it is released.
    harness.server().hold(kPoll);
    switchOn("7");
    env.advance(5);
    ASSERT_EQ(polls(), 1u);
    // The first poll is still out: later ticks leave it running and ask nothing.
    env.advance(20);
    EXPECT_EQ(polls(), 1u);
    // Releasing delivers the held kBus reply, which fires even though it arrived late.
    harness.server().release(kPoll);
    env.advance(1);
    EXPECT_EQ(ui::Application::shared().deliveredLocalNotifications().size(), 1u);
    EXPECT_TRUE(PublicMethod::getObjectForKey("Alert").isNil());
}

TEST_F(ReminderTest, AlertRemovedElsewhereStopsIt) {
    auto sheet = switchOn("7");
    env.advance(5);
    ASSERT_EQ(polls(), 1u);
    // Alert is removed from outside. The next poll still goes out, but the sheet then stops
    // without notifying, even though the reply names a bus.
    PublicMethod::removeObjectForKey("Alert");
    harness.server().reply(kPoll, 200, kBus);
    env.advance(5);
    EXPECT_EQ(polls(), 2u);
    EXPECT_FALSE(sheet->isPolling());
    EXPECT_TRUE(ui::Application::shared().deliveredLocalNotifications().empty());
    env.advance(30);
    EXPECT_EQ(polls(), 2u);
}

TEST_F(ReminderTest, RepliesWithoutABusDoNotFire) {
    switchOn("7");
    // A null BusID, an empty object, text that is not JSON, an array and a lone null BusID all
    // count as no bus.
    for (const char* body : {kNoBus, "{}", "not json", "[1]", R"({"BusID":null})"}) {
        harness.server().reply(kPoll, 200, body);
        env.advance(5);
    }
    harness.server().hold(kPoll);
    env.advance(70);  // a time-out, ignored too
    EXPECT_TRUE(ui::Application::shared().deliveredLocalNotifications().empty());
    // Alert stays set, so the reminder is still on after all of these.
    EXPECT_FALSE(PublicMethod::getObjectForKey("Alert").isNil());
}

// A poll reply of megabytes is read whole but logged as its length and its
// first kilobyte: the log grows by a short line, not by the reply.
TEST_F(ReminderTest, ALargePollReplyIsLoggedAsAnExcerpt) {
    // About 4 MiB of JSON: the bus fields first, then a Note of 4<<20 = 4194304 x characters.
    const std::string body = std::string(R"({"BusID":"K1","BusName":"柯A-01","ExpInfo":"距人民广场还有1站","Note":")") +
                             std::string(4 << 20, 'x') + "\"}";
    harness.server().reply(kPoll, 200, body);
    switchOn("7");
    const std::size_t before = env.logLines().size();
    env.advance(5);
    ASSERT_EQ(polls(), 1u);
    EXPECT_EQ(ui::Application::shared().deliveredLocalNotifications().size(), 1u);
    const auto lines = env.logLines();
    std::size_t written = 0;
    bool excerpt = false;
    for (std::size_t i = before; i < lines.size(); ++i) {
        written += lines[i].size();
        // Each new line is at most 1100 bytes, a kilobyte excerpt plus its prefix.
        EXPECT_LE(lines[i].size(), 1100u);
        // The excerpt line begins with the reply's full length and then the head of the JSON.
        excerpt = excerpt || lines[i].rfind("reply of " + std::to_string(body.size()) + " bytes: {\"BusID\":\"K1\"", 0) == 0;
    }
    EXPECT_TRUE(excerpt);
    // All new lines together stay within 4096 bytes, against a reply of over four million.
    EXPECT_LE(written, 4096u);
}

}  // namespace

namespace {

// In the program's window every tone the reminder can play is heard: each
// has its chime among the resources, where the sound back end looks.
TEST(ReminderSounds, EveryToneHasItsChime) {
    using services::SoundEvent;
    // The own tone shengyin.mp3 and six system sound numbers must each map to a file the resources
    // can find.
    std::vector<SoundEvent> events;
    SoundEvent own;
    own.kind = SoundEventKind::PlayerPlay;
    own.name = "shengyin";
    own.type = "mp3";
    events.push_back(own);
    for (int id : {1007, 1008, 1009, 1010, 1013, 1014}) {
        SoundEvent tone;
        tone.kind = SoundEventKind::SystemSound;
        tone.number = id;
        events.push_back(tone);
    }
    for (const auto& e : events) {
        const std::string file = display::SdlAudio::fileFor(e);
        EXPECT_FALSE(ui::Resources::pathFor(file).empty()) << file;
    }
    SoundEvent vibrate;
    vibrate.kind = SoundEventKind::Vibrate;
    // Vibration has no sound file, so fileFor gives an empty name.
    EXPECT_EQ(display::SdlAudio::fileFor(vibrate), "");
}

}  // namespace
