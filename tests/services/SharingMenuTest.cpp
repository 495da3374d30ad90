#include <gtest/gtest.h>

#include <memory>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "services/SharingMenu.h"
#include "support/AppEnvironment.h"

using namespace services;
using foundation::Value;

namespace {

const std::string kKey = "3a7f09c2b4e1";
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
    p.image = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    p.title = "我的分享";
    p.url = "http://bus.example.cn/";
    p.mediaType = ShareMediaType::Image;
    return p;
}

class SharingMenuTest : public testsupport::AppTest {
protected:
    void TearDown() override {
        for (const auto& line : env.logLines()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }

    SharingMenu menu;
};

}  // namespace

TEST_F(SharingMenuTest, RegistrationKeepsTheKeyOutOfTheLog) {
    EXPECT_FALSE(menu.registerApp("3a7f-09c2 b4e1", kAll));  // not usable in a URL scheme
    EXPECT_FALSE(menu.registerApp(kKey, {}));
    EXPECT_FALSE(menu.registerApp("", kAll));
    EXPECT_FALSE(menu.isRegistered());

    EXPECT_TRUE(menu.registerApp(kKey, {SharePlatform::QQ, SharePlatform::Renren, SharePlatform::WeChat,
                                        SharePlatform::Yixin, SharePlatform::WeChat}));
    EXPECT_TRUE(menu.isRegistered());
    EXPECT_EQ(menu.platforms(), kAll);
    EXPECT_TRUE(env.logged("sharing menu registered for 4 platforms"));
    EXPECT_TRUE(env.logged("the app key is not usable"));
    // The key never reaches the log: see TearDown, which checks every test.
}

TEST_F(SharingMenuTest, PublicationsAreKeptExactlyAndTheOutcomeArrivesOnTheMainRunLoop) {
    const std::vector<ShareOutcome> outcomes = {
        {},  // success by default
        {ShareState::Fail, 20012, "网络不可用"},
        {ShareState::Cancel, 0, ""},
    };
    ASSERT_TRUE(menu.registerApp(kKey, kAll));
    std::vector<Publication> shared;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) menu.setOutcome(outcomes[i]);
        const auto publication = i % 2 ? imagePublication() : textPublication();
        std::vector<ShareOutcome> reported;
        bool onMain = false;
        menu.share(publication, [&](const ShareOutcome& o) {
            reported.push_back(o);
            onMain = foundation::RunLoop::isMainThread();
        });
        shared.push_back(publication);
        EXPECT_TRUE(reported.empty());  // not before the main run loop runs
        env.settle();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], outcomes[i]);
        EXPECT_TRUE(onMain);
    }
    EXPECT_EQ(menu.publications(), shared);
    menu.share(textPublication(), nullptr);  // no one to tell: still kept
    EXPECT_EQ(menu.publications().size(), shared.size() + 1);
}

TEST_F(SharingMenuTest, ASharePublishedBeforeRegistrationFails) {
    std::vector<ShareOutcome> reported;
    menu.share(textPublication(), [&](const ShareOutcome& o) { reported.push_back(o); });
    env.settle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].state, ShareState::Fail);
    EXPECT_EQ(reported[0].errorCode, SharingMenu::kNotRegisteredError);
    EXPECT_TRUE(menu.publications().empty());
}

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
        EXPECT_FALSE(menu.handleOpenURL(c.url));  // before registration
    }
    ASSERT_TRUE(menu.registerApp(kKey, kAll));
    const Value annotation = Value::dictionary({{"a", 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(menu.handleOpenURL(c.url), c.all);
        EXPECT_EQ(menu.handleOpenURL(c.url, "com.tencent.xin", annotation), c.all);
        EXPECT_EQ(weChatOnly.handleOpenURL(c.url), c.weChatOnly);
    }
}

TEST_F(SharingMenuTest, AUserInformationUpdateIsPostedWithTypeAndNickname) {
    auto owner = std::make_shared<int>(0);
    std::vector<foundation::Notification> received;
    foundation::NotificationCenter::defaultCenter().addObserver(
        SharingMenu::kUserInfoUpdatedNotification, owner,
        [&](const foundation::Notification& n) { received.push_back(n); });

    EXPECT_FALSE(menu.simulateUserInfoUpdate(SharePlatform::WeChat, "小柯"));  // not registered
    ASSERT_TRUE(menu.registerApp(kKey, {SharePlatform::QQ, SharePlatform::WeChat}));
    EXPECT_FALSE(menu.simulateUserInfoUpdate(SharePlatform::Renren, "小柯"));
    EXPECT_TRUE(menu.simulateUserInfoUpdate(SharePlatform::WeChat, "小柯"));

    ASSERT_EQ(received.size(), 1u);
    const Value& info = received[0].userInfo;
    EXPECT_EQ(info["type"], Value(static_cast<int>(SharePlatform::WeChat)));
    EXPECT_EQ(info["user"]["nickname"], Value("小柯"));
    EXPECT_EQ(SharingMenu::displayName(info["type"].intValue()), "微信");
}

TEST_F(SharingMenuTest, EveryPlatformHasItsSheetName) {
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
    EXPECT_EQ(SharingMenu::displayName(SharePlatform::Yixin), "易信");
}

TEST_F(SharingMenuTest, TheSharedMenuResetsToUnregistered) {
    auto& shared = SharingMenu::shared();
    ASSERT_TRUE(shared.registerApp(kKey, kAll));
    shared.setOutcome({ShareState::Fail, 1, "x"});
    shared.share(textPublication(), nullptr);
    shared.reset();
    EXPECT_FALSE(shared.isRegistered());
    EXPECT_TRUE(shared.publications().empty());
    EXPECT_FALSE(shared.handleOpenURL("wx" + kKey + "://oauth"));
    ASSERT_TRUE(shared.registerApp(kKey, kAll));
    ShareOutcome reported{ShareState::Cancel, 0, ""};
    shared.share(textPublication(), [&](const ShareOutcome& o) { reported = o; });
    env.settle();
    EXPECT_EQ(reported, ShareOutcome{});
    shared.reset();
}
