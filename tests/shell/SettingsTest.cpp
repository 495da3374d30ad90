/*
 * Drives the settings page through the app harness the way a rider would, and checks what it shows
 * and what it writes to the PublicMethod key store. Each test opens the page from the home screen
 * with open() and acts on buttons by their tags. Cases that depend on stored values leave and
 * reopen the page so it is rebuilt from the store. Action sheets are found as the topmost visible
 * one, and the start-page picker is reached through the page's weak reference. Tone choices are
 * checked through the shared SoundLog, which records plays, stops and audio-session calls.
 */
#include <gtest/gtest.h>

#include <functional>

#include "services/SoundLog.h"
#include "shell/PublicMethodStore.h"
#include "shell/ToneTable.h"
#include "SettingsPage.h"
#include "shell/settings.h"
#include "support/app/AppHarness.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/PickerView.h"

using foundation::Value;
using services::SoundEventKind;

class SettingsTest : public SettingsPageTest {
public:


    // Returns the sheet shown last, or null when none is visible, so a test can assert that a
    // cancel dismissed it.
    std::shared_ptr<ui::ActionSheet> sheet() {
        auto sheets = ui::ActionSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }
    void choose(const std::string& entry) {
        auto s = sheet();
        ASSERT_TRUE(s);
        // The entry is found by its button title, and that title is streamed into the failure
        // message so a missing entry is named.
        ASSERT_TRUE(testsupport::tap(testsupport::findButton(*s, entry))) << entry;
    }
    // Whether the switch shows on, by its flag and its image.
    static bool isOn(const ui::Button& b) {
        // The switch's image must agree with its selected flag. A disagreement fails here even
        // though the value returned is the flag alone.
        EXPECT_EQ(b.currentImageName(), b.isSelected() ? "check_true.png" : "check_false.png");
        return b.isSelected();
    }
    // The page holds the picker weakly; lock() gives a shared pointer for as long as the picker
    // exists.
    std::shared_ptr<ui::PickerView> picker() { return page->mainPageSetting->myPickerView.lock(); }
    int pickedRow() { return picker()->selectedRow(); }
};

// Nothing has been stored yet, so every control shows its fallback: sound off, vibration and news
// on, the default tone, 30 seconds, 1000 metres and picker row 0.
TEST_F(SettingsTest, AFreshInstallShowsTheDefaults) {
    open();
    EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "系统设置");
    // The scroll view fills the screen below the 64-point bar, so it is 568 - 64 = 504 tall. Its
    // content is 799 tall, which leaves 295 points to scroll.
    EXPECT_EQ(page->scrollView->frame(), (ui::Rect{0, 0, 320, 568 - 64}));
    EXPECT_EQ(page->scrollView->contentSize(), (ui::Size{320, 799}));
    // The start-page block starts at y 500 and is 249 tall, so it ends at 749, inside the
    // 799-point content.
    EXPECT_EQ(page->mainPageSetting->view()->frame(), (ui::Rect{10, 500, 300, 249}));
    for (const char* text : {"到站提醒设置", "开启声音", "开启震动", "刷新频率", "周边搜索设置", "搜索距离", "显示资讯信息"}) {
        EXPECT_TRUE(testsupport::shows(*page->view(), text)) << text;
    }

    EXPECT_FALSE(isOn(*button(settings::kSoundSwitch)));
    EXPECT_TRUE(isOn(*button(settings::kVibrationSwitch)));
    EXPECT_TRUE(isOn(*button(settings::kNewsSwitch)));
    EXPECT_EQ(button(settings::kToneButton)->currentTitle(), "系统默认铃声");
    EXPECT_EQ(button(settings::kRefreshButton)->currentTitle(), "30秒");
    EXPECT_EQ(button(settings::kRadiusButton)->currentTitle(), "1000米");
    EXPECT_EQ(pickedRow(), 0);
    EXPECT_EQ(page->mainPageSetting->myPickerData.at(0), "线路查询");
    // Showing stores nothing.
    for (const char* key : {"isVoiceOP", "isShockOP", "VoiceFile", "RefreshInterval", "set_faiwei", "IsHideNewsBar",
                            "mainpage"}) {
        // Opening the page must only read these keys. A read that wrote its fallback back to the
        // store would leave a key non-nil and fail here.
        EXPECT_TRUE(PublicMethod::getObjectForKey(key).isNil()) << key;
    }
}

// Each case stores one raw value, opens the page, checks how the control reads it, leaves, and
// clears the key, so no case affects the next.
TEST_F(SettingsTest, StoredValuesShowAsTheirKeysAreRead) {
    struct Case {
        const char* key;
        Value stored;
        std::function<void(SettingsTest&)> check;
    };
    auto title = [](int tag, std::string expected) {
        return [tag, expected](SettingsTest& t) { EXPECT_EQ(t.button(tag)->currentTitle(), expected); };
    };
    auto switchOn = [](int tag, bool expected) {
        return [tag, expected](SettingsTest& t) { EXPECT_EQ(isOn(*t.button(tag)), expected); };
    };
    auto row = [](int expected) { return [expected](SettingsTest& t) { EXPECT_EQ(t.pickedRow(), expected); }; };
    // Values of the wrong kind or out of range fall back to the defaults. A dictionary or 0
    // refresh interval shows 30 seconds; a text or 42 mainpage shows row 0; an array or empty tone
    // shows the default. The text "1" turns sound on, while "yes" reads as off.
    const std::vector<Case> cases = {
        {"isVoiceOP", "1", switchOn(settings::kSoundSwitch, true)},
        {"isVoiceOP", "yes", switchOn(settings::kSoundSwitch, false)},
        {"isShockOP", "0", switchOn(settings::kVibrationSwitch, false)},
        {"isShockOP", "1", switchOn(settings::kVibrationSwitch, true)},
        {"IsHideNewsBar", true, switchOn(settings::kNewsSwitch, false)},
        {"VoiceFile", "sms-received4", title(settings::kToneButton, "圆号铃声")},
        {"VoiceFile", "", title(settings::kToneButton, "系统默认铃声")},
        {"VoiceFile", "chime", title(settings::kToneButton, "三全音铃声")},  // the sound 1007 it plays
        {"VoiceFile", Value::array({1}), title(settings::kToneButton, "系统默认铃声")},
        {"RefreshInterval", 0, title(settings::kRefreshButton, "30秒")},
        {"RefreshInterval", 10, title(settings::kRefreshButton, "10秒")},
        {"RefreshInterval", Value::dictionary(), title(settings::kRefreshButton, "30秒")},
        {"set_faiwei", 2500, title(settings::kRadiusButton, "2500米")},
        {"mainpage", 3, row(3)},
        {"mainpage", "abc", row(0)},
        {"mainpage", 42, row(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.description());
        PublicMethod::setObject(c.stored, c.key);
        open();
        c.check(*this);
        leave();
        EXPECT_EQ(PublicMethod::getObjectForKey(c.key), c.stored);  // nothing stored is lost
        // Storing an empty Value clears the key before the next case.
        PublicMethod::setObject(Value(), c.key);
    }
}

// The sound and vibration switches store the text flags "1" and "0". The news switch stores a
// boolean, read back through getHideNewsBar. Each switch is tapped twice, so it ends where it
// started.
TEST_F(SettingsTest, EachSwitchStoresItsNewState) {
    struct Case {
        int tag;
        std::function<Value()> stored;
        Value afterFirstTap, afterSecondTap;
    };
    const std::vector<Case> cases = {
        {settings::kSoundSwitch, [] { return PublicMethod::getObjectForKey("isVoiceOP"); }, "1", "0"},
        {settings::kVibrationSwitch, [] { return PublicMethod::getObjectForKey("isShockOP"); }, "0", "1"},
        {settings::kNewsSwitch, [] { return Value(PublicMethod::getHideNewsBar()); }, true, false},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // The starting state is read from the view rather than assumed, so the order of cases does
        // not matter as long as each case restores it.
        const bool wasOn = isOn(*button(c.tag));
        tapButton(c.tag);
        EXPECT_EQ(c.stored(), c.afterFirstTap);
        EXPECT_EQ(isOn(*button(c.tag)), !wasOn);
        tapButton(c.tag);
        EXPECT_EQ(c.stored(), c.afterSecondTap);
        EXPECT_EQ(isOn(*button(c.tag)), wasOn);
    }
    // The news bar's choice waits for the next start.
    tapButton(settings::kNewsSwitch);
    EXPECT_TRUE(PublicMethod::getHideNewsBar());
    EXPECT_FALSE(harness.app()->isHideNewsBar);
}

// Each of the three choice buttons opens a sheet with its own tag and title. The sheet lists the
// entries plus a trailing cancel button, and the store is written only when an entry is chosen.
TEST_F(SettingsTest, EachSheetStoresTheChoiceAndCancelStoresNothing) {
    struct Case {
        int tag;
        int sheetTag;
        std::string title;
        std::vector<std::string> entries;
        std::string choice;
        const char* key;
        Value stored;
        std::string buttonTitle;
    };
    // What is stored is not always the entry's title. Refresh stores the number 15, radius stores
    // the number 500, and the glass tone stores a file name. Right after choosing, the radius
    // title carries two trailing blanks.
    const std::vector<Case> cases = {
        {settings::kRefreshButton, 1270, "", {"5秒", "10秒", "15秒", "30秒"}, "15秒", "RefreshInterval", 15, "15秒"},
        {settings::kRadiusButton, 1280, "", {"100米", "200米", "500米", "1000米", "1500米", "2000米", "2500米"},
         "500米", "set_faiwei", 500, "500米  "},
        {settings::kToneButton, 1120, "选择提醒铃声", {"系统默认", "三全音", "管钟琴", "玻璃", "圆号", "铃声", "电子乐"},
         "玻璃", "VoiceFile", "sms-received3", "玻璃铃声"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string before = button(c.tag)->currentTitle();
        tapButton(c.tag);
        auto s = sheet();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->tag(), c.sheetTag);
        EXPECT_EQ(s->title(), c.title);
        auto expected = c.entries;
        expected.push_back("取消");
        EXPECT_EQ(s->buttonTitles(), expected);
        // The cancel button comes last, so its index equals the number of real entries, e.g. 4 for
        // the refresh sheet.
        EXPECT_EQ(s->cancelButtonIndex(), int(c.entries.size()));
        choose("取消");
        EXPECT_FALSE(sheet());
        // On the first pass a cancel must leave the key nil and the title unchanged.
        EXPECT_TRUE(PublicMethod::getObjectForKey(c.key).isNil());
        EXPECT_EQ(button(c.tag)->currentTitle(), before);

        tapButton(c.tag);
        choose(c.choice);
        EXPECT_EQ(PublicMethod::getObjectForKey(c.key), c.stored);
        EXPECT_EQ(button(c.tag)->currentTitle(), c.buttonTitle);

        // A cancel after a choice keeps the earlier choice, both in the store and on the button.
        tapButton(c.tag);
        choose("取消");
        EXPECT_EQ(PublicMethod::getObjectForKey(c.key), c.stored);
        EXPECT_EQ(button(c.tag)->currentTitle(), c.buttonTitle);
    }
    // Built on opening, the radius title has no trailing blanks.
    leave();
    open();
    EXPECT_EQ(button(settings::kRadiusButton)->currentTitle(), "500米");
    EXPECT_EQ(button(settings::kRefreshButton)->currentTitle(), "15秒");
    EXPECT_EQ(button(settings::kToneButton)->currentTitle(), "玻璃铃声");
}

// Each tone choice stores its file name and plays exactly one sound. A named tone plays its
// numbered system sound; the default stores an empty string and plays the bundled mp3 at half
// volume.
TEST_F(SettingsTest, TheTonePreviewPlaysByTheTable) {
    struct Case {
        const char* entry;
        const char* stored;
        int systemSound;  // 0: the own sound
    };
    const Case cases[] = {
        {"系统默认", "", 0},
        {"三全音", "sms-received1", 1007},
        {"管钟琴", "sms-received2", 1008},
        {"玻璃", "sms-received3", 1009},
        {"圆号", "sms-received4", 1010},
        {"铃声", "sms-received5", 1013},
        {"电子乐", "sms-received6", 1014},
        {"电子乐", "sms-received6", 1014},  // the same choice plays again
        {"系统默认", "", 0},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The log is cleared before each choice so only that choice's plays are counted; events of
        // other kinds are filtered out below.
        services::SoundLog::shared()->clear();
        tapButton(settings::kToneButton);
        choose(c.entry);
        const Value stored = PublicMethod::getObjectForKey("VoiceFile");
        EXPECT_TRUE(stored.isText());
        EXPECT_EQ(stored.stringValue(), c.stored);
        std::vector<services::SoundEvent> plays;
        for (const auto& e : services::SoundLog::shared()->entries()) {
            if (e.kind == SoundEventKind::PlayerPlay || e.kind == SoundEventKind::SystemSound) plays.push_back(e);
        }
        // Exactly one play per choice, so a preview that played both a system sound and the
        // player, or played nothing, fails here.
        ASSERT_EQ(plays.size(), 1u);
        if (c.systemSound) {
            EXPECT_EQ(plays[0].kind, SoundEventKind::SystemSound);
            EXPECT_EQ(plays[0].number, c.systemSound);
        } else {
            EXPECT_EQ(plays[0].kind, SoundEventKind::PlayerPlay);
            EXPECT_EQ(plays[0].name, "shengyin");
            EXPECT_EQ(plays[0].type, "mp3");
            EXPECT_EQ(plays[0].volume, 0.5);
            EXPECT_EQ(plays[0].loops, 1);  // heard twice
        }
    }
    // The preview ends with the page.
    ASSERT_TRUE(page->player() && page->player()->isPlaying());
    services::SoundLog::shared()->clear();
    leave();
    const auto events = services::SoundLog::shared()->entries();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, SoundEventKind::PlayerStop);
}

// ToneTable turns a stored VoiceFile into a system sound number, or into 0 for the bundled player.
// Nil and empty text give 0, and the unknown names other and sms-received7 both give 1007.
TEST_F(SettingsTest, TheReminderPlaysByTheSameTable) {
    struct Case {
        Value voiceFile;
        int systemSound;
    };
    const Case cases[] = {{Value(), 0},   {"", 0}, {"sms-received2", 1008}, {"sms-received6", 1014},
                          {"other", 1007}, {"sms-received7", 1007}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voiceFile.description());
        services::SoundLog::shared()->clear();
        // The second argument is the loop count. It shows only in the 0 cases, where the player's
        // event records 3 loops.
        auto player = ToneTable::play(c.voiceFile, 3);
        const auto events = services::SoundLog::shared()->entries();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(ToneTable::systemSoundFor(c.voiceFile), c.systemSound);
        if (c.systemSound) {
            // For a system sound play() returns null, and the single logged event carries the
            // sound number.
            EXPECT_FALSE(player);
            EXPECT_EQ(events[0].number, c.systemSound);
        } else {
            ASSERT_TRUE(player);
            EXPECT_TRUE(player->isPlaying());
            EXPECT_EQ(events[0].loops, 3);
            EXPECT_EQ(events[0].volume, 0.5);
        }
    }
}

// The picker lists eight start pages and stores, under mainpage, the index of the row it settles
// on rather than the row's title.
TEST_F(SettingsTest, TheStartPagePickerStoresTheRowIndex) {
    open();
    EXPECT_EQ(page->mainPageSetting->myPickerData,
              (std::vector<std::string>{"线路查询", "站点查询", "导乘", "周边", "资讯信息", "我的收藏", "失物招领", "意见反馈"}));
    // The rider drags the page up to the picker, starting beside it.
    harness.window().drag({40, 450}, {40, 150});
    // Advancing simulated time by a second lets the drag's scrolling come to rest before the
    // offset is compared.
    env.advance(1);
    // The drag covers 300 points, more than the 295 the page can scroll, so the page stops at its
    // maximum offset.
    EXPECT_EQ(page->scrollView->contentOffset(), page->scrollView->maximumOffset());
    auto label = std::dynamic_pointer_cast<ui::Label>(picker()->viewForRow(3));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "周边");
    EXPECT_EQ(label->textColor(), ui::Color::gray());
    EXPECT_EQ(label->font(), ui::Font::boldSystem(15));
    EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);

    // The wheel turned up by a little more than three rows settles on the fourth.
    const ui::Rect wheel = picker()->convertRectToWindow(picker()->bounds());
    const double rowH = ui::PickerView::kRowHeight;
    // Dragging the wheel up 3.3 row heights, starting 60 points below its centre, settles three
    // rows on, so from row 0 it lands on row 3.
    harness.window().drag({wheel.midX(), wheel.midY() + 60}, {wheel.midX(), wheel.midY() + 60 - 3.3 * rowH});
    EXPECT_TRUE(PublicMethod::getObjectForKey("mainpage").isNil());  // not before it rests
    env.advance(1);
    // The index is stored as the number 3, not as the row's title.
    EXPECT_EQ(PublicMethod::getObjectForKey("mainpage"), Value(3));
    EXPECT_EQ(pickedRow(), 3);
    EXPECT_EQ(page->scrollView->contentOffset(), page->scrollView->maximumOffset());  // the page stayed

    // A tap on a row where it stands picks it too.
    const ui::Rect second = picker()->convertRectToWindow(picker()->rectForRow(1));
    // The tap lands at the row's centre in window coordinates. The stored value is checked
    // straight away, with no time advanced.
    ASSERT_TRUE(harness.window().tap({second.midX(), second.midY()}));
    EXPECT_EQ(PublicMethod::getObjectForKey("mainpage"), Value(1));
    leave();
    open();
    // Reopening reads mainpage back and restores row 1.
    EXPECT_EQ(pickedRow(), 1);
}
