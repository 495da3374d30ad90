/*
 * Exercises SharingMenu from registration to the outcome report. The tests cover key and platform
 * checks, the action sheet that share() raises and how each tapped button becomes a ShareOutcome.
 * They also cover the record of publications, which incoming URLs the menu claims, the
 * user-information notification, the platform display names and the shared instance's reset. Every
 * test owns a fresh menu, except the last, which uses SharingMenu::shared() and must call reset().
 * TearDown scans every log line after each test, so any test that leaks kKey fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "services/SharingMenu.h"
#include "support/AppEnvironment.h"
#include "ui/AlertView.h"
#include "ui/Screen.h"
#include "ui/ViewSearch.h"
#include "ui/Window.h"

using namespace services;
using foundation::Value;

namespace {

const std::string kKey = "3a7f09c2b4e1";
// The order is the one platforms() reports, so the deduplicated registration below can compare
// against it.
const std::vector<SharePlatform> kAll = {SharePlatform::QQ, SharePlatform::Renren, SharePlatform::WeChat,
                                         SharePlatform::Yixin};

Publication textPublication() {
    Publication p;
    p.content = "我正在使用某公交查询平台。";
    p.defaultContent = "分享内容";
    p.title = "我的分享";
    p.url = "http://bus.example.cn/";
    return p;
}

Publication imagePublication() {
    Publication p;
    p.defaultContent = "分享内容";
    // The explicit length of 16 keeps the NUL bytes in the literal, which would otherwise end the
    // string early.
    p.image = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    p.title = "我的分享";
    p.url = "http://bus.example.cn/";
    p.mediaType = ShareMediaType::Image;
    return p;
}

class SharingMenuTest : public testsupport::AppTest {
protected:
    void TearDown() override {
        // A line that contains the key fails the test, and the line itself is printed.
        for (const auto& line : env.logLines()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }

    SharingMenu menu;
};

}  // namespace

TEST_F(SharingMenuTest, RegistrationKeepsTheKeyOutOfTheLog) {
    // The dash and the space reject this key, and so do the empty platform list and the empty key
    // below; none of these registers the menu.
    EXPECT_FALSE(menu.registerApp("3a7f-09c2 b4e1", kAll));  // not usable in a URL scheme
    EXPECT_FALSE(menu.registerApp(kKey, {}));
    EXPECT_FALSE(menu.registerApp("", kAll));
    EXPECT_FALSE(menu.isRegistered());

    // WeChat appears twice, yet four platforms are kept, in first-seen order.
    EXPECT_TRUE(menu.registerApp(kKey, {SharePlatform::QQ, SharePlatform::Renren, SharePlatform::WeChat,
                                        SharePlatform::Yixin, SharePlatform::WeChat}));
    EXPECT_TRUE(menu.isRegistered());
    EXPECT_EQ(menu.platforms(), kAll);
    EXPECT_TRUE(env.logged("sharing menu registered for 4 platforms"));
    // This message comes from the rejected key at the start of the test, and the key itself does
    // not appear in it.
    EXPECT_TRUE(env.logged("the app key is not usable"));
    // The key never reaches the log: see TearDown, which checks every test.
}

TEST_F(SharingMenuTest, TheSheetShowsThePlatformsAndNoChoiceReportsSuccess) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    ASSERT_TRUE(menu.registerApp(kKey, kAll));
    struct Case {
        std::string choice;
        ShareOutcome outcome;
    };
    // Tapping a platform ends in Fail with the unreachable error and a description naming that
    // platform. The cancel button ends in Cancel with code 0 and an empty description.
    const std::vector<Case> cases = {
        {"微信", {ShareState::Fail, SharingMenu::kPlatformUnreachableError, "无法连接到微信"}},
        {"QQ", {ShareState::Fail, SharingMenu::kPlatformUnreachableError, "无法连接到QQ"}},
        {"取消", {ShareState::Cancel, 0, ""}},
    };
    std::vector<Publication> shared;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].choice);
        // The publications alternate text, image, text for i = 0, 1, 2.
        const auto publication = i % 2 ? imagePublication() : textPublication();
        std::vector<ShareOutcome> reported;
        bool onMain = false;
        menu.share(publication, [&](const ShareOutcome& o) {
            reported.push_back(o);
            onMain = foundation::RunLoop::isMainThread();
        });
        shared.push_back(publication);
        env.settle();
        // share() only raises the sheet; nothing is reported until a button is tapped.
        EXPECT_TRUE(reported.empty());  // the sheet waits for the rider
        auto sheet = menu.sheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), SharingMenu::kSheetTitle);
        // The titles follow the registration order, with the cancel button last.
        EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"QQ", "人人网", "微信", "易信", "取消"}));
        EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);

        auto button = ui::findShownButton(*window, cases[i].choice);
        ASSERT_TRUE(button);
        ASSERT_TRUE(window->tapView(*button));
        env.settle();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], cases[i].outcome);
        // The callback ran on the main thread, and the sheet is gone once a choice was made.
        EXPECT_TRUE(onMain);
        EXPECT_FALSE(menu.sheet());
        EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    }
    // Every publication passed to share() is recorded in order, including those the rider
    // cancelled.
    EXPECT_EQ(menu.publications(), shared);

    // A second share while a sheet shows cancels the first; one sheet stays.
    std::vector<ShareOutcome> first, second;
    // The second share replaces the first one's sheet: the first callback gets Cancel, and the
    // second waits for a tap.
    menu.share(textPublication(), [&](const ShareOutcome& o) { first.push_back(o); });
    menu.share(textPublication(), [&](const ShareOutcome& o) { second.push_back(o); });
    env.settle();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].state, ShareState::Cancel);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
    ASSERT_TRUE(window->tapView(*ui::findShownButton(*window, "易信")));
    env.settle();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].errorDescription, "无法连接到易信");
    menu.share(textPublication(), nullptr);  // no one to tell: still kept, the sheet still shows
    // There are three more publications than shared: the two shares just above and the one made
    // with a null callback.
    EXPECT_EQ(menu.publications().size(), shared.size() + 3);
    EXPECT_TRUE(menu.sheet());
    // A tap still closes the sheet when the share has no callback.
    ASSERT_TRUE(window->tapView(*ui::findShownButton(*window, "人人网")));
    env.settle();
    EXPECT_FALSE(menu.sheet());
}

// share() is called from a worker thread, and the sheet appears only after settle() runs the main
// loop.
TEST_F(SharingMenuTest, AShareFromAnotherThreadShowsItsSheetOnTheMainThread) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    ASSERT_TRUE(menu.registerApp(kKey, {SharePlatform::WeChat}));
    std::vector<ShareOutcome> reported;
    std::thread other([&] { menu.share(textPublication(), [&](const ShareOutcome& o) { reported.push_back(o); }); });
    other.join();
    env.settle();
    auto sheet = menu.sheet();
    ASSERT_TRUE(sheet);
    // Only the single registered platform is offered, plus the cancel button.
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"微信", "取消"}));
    ASSERT_TRUE(window->tapView(*ui::findShownButton(*window, "取消")));
    env.settle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].state, ShareState::Cancel);
}

// No window was made key, so the share fails with kNoWindowError, yet the publication is still
// recorded.
TEST_F(SharingMenuTest, WithoutAWindowTheShareFails) {
    ASSERT_TRUE(menu.registerApp(kKey, kAll));
    std::vector<ShareOutcome> reported;
    menu.share(textPublication(), [&](const ShareOutcome& o) { reported.push_back(o); });
    env.settle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].state, ShareState::Fail);
    EXPECT_EQ(reported[0].errorCode, SharingMenu::kNoWindowError);
    EXPECT_EQ(menu.publications().size(), 1u);
}

// Unlike a missing window, a share before registration is not recorded.
TEST_F(SharingMenuTest, ASharePublishedBeforeRegistrationFails) {
    std::vector<ShareOutcome> reported;
    menu.share(textPublication(), [&](const ShareOutcome& o) { reported.push_back(o); });
    env.settle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].state, ShareState::Fail);
    EXPECT_EQ(reported[0].errorCode, SharingMenu::kNotRegisteredError);
    EXPECT_TRUE(menu.publications().empty());
}

// Each case gives a URL and whether a menu registered with every platform, or with WeChat only,
// claims it. A URL is claimed when its scheme is a registered platform's prefix followed by kKey
// and then a colon, with the letters in any case. Rejected are the key in a query, another key, a
// missing key, an unknown prefix, no colon, a leading space, a space, NUL or newline in the URL, a
// leading digit, an underscore and bytes that are not valid UTF-8.
TEST_F(SharingMenuTest, OnlyItsOwnLinksAreTaken) {
    struct Case {
        std::string url;
        bool all;         // registered with every platform
        bool weChatOnly;  // registered with WeChat only
    };
    const std::vector<Case> cases = {
        {"wx" + kKey + "://oauth?code=0a1b&state=x", true, true},
        {"tencent" + kKey + "://qzapp/mqzone/0?generalpastboard=1", true, false},
        {"rm" + kKey + "://success", true, false},
        {"yx" + kKey + "://platformId=yixin", true, false},
        {"WX3A7F09C2B4E1://oauth", true, true},
        {"wx" + kKey + ":", true, true},
        {"http://bus.example.cn/?wx" + kKey, false, false},
        {"wx000000000000://oauth", false, false},
        {"wx://oauth", false, false},
        {"fb" + kKey + "://authorize", false, false},
        {"wx" + kKey, false, false},
        {"", false, false},
        {":", false, false},
        {"://", false, false},
        {" wx" + kKey + "://oauth", false, false},
        {"wx" + kKey + "://o auth", false, false},
        {"wx" + kKey + std::string("\0://", 4), false, false},
        {"wx" + kKey + "\n://", false, false},
        {"7wx" + kKey + "://oauth", false, false},
        {"w_x" + kKey + "://oauth", false, false},
        {"\xff\xfe://\xc3", false, false},
    };
    SharingMenu weChatOnly;
    ASSERT_TRUE(weChatOnly.registerApp(kKey, {SharePlatform::WeChat}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Before registration the menu claims no URL, not even those it takes later.
        EXPECT_FALSE(menu.handleOpenURL(c.url));  // before registration
    }
    ASSERT_TRUE(menu.registerApp(kKey, kAll));
    const Value annotation = Value::dictionary({{"a", 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(menu.handleOpenURL(c.url), c.all);
        // The source app and the annotation do not change the answer.
        EXPECT_EQ(menu.handleOpenURL(c.url, "com.tencent.xin", annotation), c.all);
        EXPECT_EQ(weChatOnly.handleOpenURL(c.url), c.weChatOnly);
    }
}

TEST_F(SharingMenuTest, AUserInformationUpdateIsPostedWithTypeAndNickname) {
    // The observer is tied to owner's lifetime.
    auto owner = std::make_shared<int>(0);
    std::vector<foundation::Notification> received;
    foundation::NotificationCenter::defaultCenter().addObserver(
        SharingMenu::kUserInfoUpdatedNotification, owner,
        [&](const foundation::Notification& n) { received.push_back(n); });

    // Without registration no notification is posted, and none is posted for a platform the menu
    // was not registered with.
    EXPECT_FALSE(menu.simulateUserInfoUpdate(SharePlatform::WeChat, "小柯"));  // not registered
    ASSERT_TRUE(menu.registerApp(kKey, {SharePlatform::QQ, SharePlatform::WeChat}));
    EXPECT_FALSE(menu.simulateUserInfoUpdate(SharePlatform::Renren, "小柯"));
    EXPECT_TRUE(menu.simulateUserInfoUpdate(SharePlatform::WeChat, "小柯"));

    // Only the WeChat update was posted, so exactly one notification arrived.
    ASSERT_EQ(received.size(), 1u);
    const Value& info = received[0].userInfo;
    EXPECT_EQ(info["type"], Value(static_cast<int>(SharePlatform::WeChat)));
    EXPECT_EQ(info["user"]["nickname"], Value("小柯"));
    // The integer type in userInfo maps back to the name shown on the sheet.
    EXPECT_EQ(SharingMenu::displayName(info["type"].intValue()), "微信");
}

TEST_F(SharingMenuTest, EveryPlatformHasItsSheetName) {
    // Zero, negatives, unknown values and a value wider than 32 bits all map to the empty string.
    const std::vector<std::pair<std::int64_t, std::string>> names = {
        {static_cast<std::int64_t>(SharePlatform::QQ), "QQ"},
        {static_cast<std::int64_t>(SharePlatform::Renren), "人人网"},
        {static_cast<std::int64_t>(SharePlatform::WeChat), "微信"},
        {static_cast<std::int64_t>(SharePlatform::Yixin), "易信"},
        {0, ""},
        {-1, ""},
        {99, ""},
        {std::int64_t(1) << 40, ""},
    };
    for (const auto& [type, name] : names) {
        SCOPED_TRACE(type);
        EXPECT_EQ(SharingMenu::displayName(type), name);
    }
    // The overload that takes the enum gives the same name as the integer form.
    EXPECT_EQ(SharingMenu::displayName(SharePlatform::Yixin), "易信");
}

TEST_F(SharingMenuTest, TheSharedMenuResetsToUnregistered) {
    auto& shared = SharingMenu::shared();
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    ASSERT_TRUE(shared.registerApp(kKey, kAll));
    int reports = 0;
    shared.share(textPublication(), [&](const ShareOutcome&) { ++reports; });
    // Called on the main thread, share() has the sheet up before any settle().
    ASSERT_TRUE(shared.sheet());
    // reset() clears registration and publications and dismisses the sheet without calling the
    // share's callback.
    shared.reset();
    env.settle();
    EXPECT_FALSE(shared.isRegistered());
    EXPECT_TRUE(shared.publications().empty());
    EXPECT_FALSE(shared.handleOpenURL("wx" + kKey + "://oauth"));
    // The sheet went away without a report.
    EXPECT_FALSE(shared.sheet());
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    EXPECT_EQ(reports, 0);
}
