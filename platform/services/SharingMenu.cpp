/*
 * Holds the sharing registration (app key and platforms) and the publications handed in, all under
 * one mutex, and shows a share sheet whose choices report only a cancel or a failure. share()
 * copies the state under the lock, then builds the sheet on the main thread, posting itself there
 * when called from elsewhere. The sheet on show sits in a shared weak holder that only the main
 * thread touches. Every outcome reaches the completion through dispatchMain, so it arrives later
 * even when share() runs on the main thread. handleOpenURL accepts a URL only when its lower-cased
 * scheme equals a registered platform's prefix followed by the lower-cased key.
 */
#include "SharingMenu.h"

#include <algorithm>

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/Window.h"

namespace services {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII only: high bytes of UTF-8 text pass through unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lower(std::string s) {
    for (auto& c : s) c = lower(c);
    return s;
}

// The scheme prefix of each platform's links; nothing for a number of no platform.
std::optional<std::string> schemePrefix(SharePlatform platform) {
    // Only the four named values have a prefix; any other number cast to SharePlatform, such as 7,
    // falls out of the switch and gets nothing, and registerApp drops it.
    switch (platform) {
    case SharePlatform::QQ: return "tencent";
    case SharePlatform::Renren: return "rm";
    case SharePlatform::WeChat: return "wx";
    case SharePlatform::Yixin: return "yx";
    }
    return std::nullopt;
}

// The scheme of a URL in lower case, or nothing when the text is not a URL:
// a letter, then letters, digits, "+", "-" or "." up to the ":", and no
// blank or control character anywhere.
std::optional<std::string> schemeOf(const std::string& url) {
    for (unsigned char c : url) {
        // A byte at or below space, or DEL, anywhere rejects the text, so "wx1 ://" is not a URL.
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    }
    const auto colon = url.find(':');
    // The first colon ends the scheme; no colon, an empty scheme as in "://x", or a first
    // character that is not a letter means the text is not a URL.
    if (colon == std::string::npos || colon == 0 || !isAlpha(url[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = url[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return lower(url.substr(0, colon));
}

}  // namespace

SharingMenu& SharingMenu::shared() {
    // Never destroyed, so calls made while the process ends still find it.
    static auto* menu = new SharingMenu;
    return *menu;
}

bool SharingMenu::registerApp(const std::string& appKey, const std::vector<SharePlatform>& platforms) {
    // Only ASCII letters and digits are allowed, and an empty key is refused.
    const bool keyUsable =
        !appKey.empty() && std::all_of(appKey.begin(), appKey.end(), [](char c) { return isAlpha(c) || isDigit(c); });
    std::vector<SharePlatform> known;
    for (auto p : platforms) {
        // Drops unknown numbers and repeats and keeps the first order: {WeChat, QQ, WeChat,
        // SharePlatform(9)} gives {WeChat, QQ}. This keeps platforms_ free of values without a
        // prefix.
        if (schemePrefix(p) && std::find(known.begin(), known.end(), p) == known.end()) known.push_back(p);
    }
    // On failure any earlier registration stays as it was.
    if (!keyUsable || known.empty()) {
        // Says what is wrong without showing the key.
        foundation::log(keyUsable ? "sharing menu not registered: no platform given"
                                  : "sharing menu not registered: the app key is not usable");
        return false;
    }
    // Read before known is moved into platforms_.
    const auto count = known.size();
    {
        std::lock_guard lock(mutex_);
        appKey_ = appKey;
        platforms_ = std::move(known);
    }
    foundation::logf("sharing menu registered for %d platforms", count);
    return true;
}

bool SharingMenu::isRegistered() const {
    std::lock_guard lock(mutex_);
    // Registered means at least one platform, since registerApp never stores an empty list.
    return !platforms_.empty();
}

std::vector<SharePlatform> SharingMenu::platforms() const {
    std::lock_guard lock(mutex_);
    return platforms_;
}

std::string SharingMenu::displayName(SharePlatform platform) {
    switch (platform) {
    case SharePlatform::QQ: return "QQ";
    case SharePlatform::Renren: return "人人网";
    case SharePlatform::WeChat: return "微信";
    case SharePlatform::Yixin: return "易信";
    }
    return {};
}

std::string SharingMenu::displayName(std::int64_t type) {
    // Matches the number against the four platforms' values, so 3 gives "微信" and 0 or 5 gives "".
    for (auto p : {SharePlatform::QQ, SharePlatform::Renren, SharePlatform::WeChat, SharePlatform::Yixin}) {
        if (static_cast<std::int64_t>(p) == type) return displayName(p);
    }
    return {};
}

void SharingMenu::share(const Publication& publication, Completion completion) {
    std::vector<SharePlatform> platforms;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock so the sheet is built without holding it; the publication is kept
        // only while the menu is registered.
        platforms = platforms_;
        if (!platforms.empty()) publications_.push_back(publication);
    }
    if (platforms.empty()) {
        if (!completion) return;
        const ShareOutcome outcome{ShareState::Fail, kNotRegisteredError, "分享组件尚未注册"};
        // Posted even on the main thread, so the completion never runs inside share().
        foundation::dispatchMain([completion = std::move(completion), outcome] { completion(outcome); });
        return;
    }
    if (foundation::RunLoop::isMainThread()) {
        showSheet(sheet_, platforms, std::move(completion));
    } else {
        // Captures the holder and the copied platforms, not this, and showSheet is static.
        foundation::dispatchMain([holder = sheet_, platforms, completion = std::move(completion)]() mutable {
            showSheet(holder, platforms, std::move(completion));
        });
    }
}

void SharingMenu::showSheet(const SheetHolder& holder, const std::vector<SharePlatform>& platforms,
                            Completion completion) {
    // Each outcome is posted to the main run loop, and nothing is reported when no completion was
    // given.
    auto report = [completion](const ShareOutcome& outcome) {
        if (completion) foundation::dispatchMain([completion, outcome] { completion(outcome); });
    };
    // One sheet at a time: one still on show is cancelled.
    if (auto old = holder->lock(); old && old->isVisible()) old->dismiss(old->cancelButtonIndex());
    // A sheet still on show was dismissed above with the index its own handler reads as a cancel.
    // Without a key window the share fails with kNoWindowError and no new sheet is recorded.
    ui::Window* window = ui::Window::keyWindow();
    if (!window) {
        report({ShareState::Fail, kNoWindowError, "没有可显示分享菜单的窗口"});
        return;
    }
    std::vector<std::string> names;
    // Button names follow the registered order, so a button's index is also the platform's
    // position.
    for (auto p : platforms) names.push_back(displayName(p));
    auto sheet = std::make_shared<ui::ActionSheet>(kSheetTitle, std::weak_ptr<ui::ActionSheetDelegate>(), "取消", "",
                                                   names);
    // The cancel index is read once, at creation. With names {"微信", "QQ"}, index 1 reports Fail
    // with kPlatformUnreachableError and "无法连接到QQ", unless 1 is the cancel index.
    sheet->setOnDismiss([report, names, cancel = sheet->cancelButtonIndex()](int index) {
        if (index == cancel || index < 0 || index >= int(names.size())) {
            report({ShareState::Cancel, 0, ""});
        } else {
            // No platform's service can be reached from this machine.
            report({ShareState::Fail, kPlatformUnreachableError, "无法连接到" + names[std::size_t(index)]});
        }
    });
    *holder = sheet;
    sheet->showInView(window->shared_from_this());
}

std::shared_ptr<ui::ActionSheet> SharingMenu::sheet() const {
    auto sheet = sheet_->lock();
    // A sheet that is no longer visible reads as none, even if it still exists.
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

std::vector<Publication> SharingMenu::publications() const {
    std::lock_guard lock(mutex_);
    return publications_;
}

bool SharingMenu::handleOpenURL(const std::string& url) const {
    const auto scheme = schemeOf(url);
    if (!scheme) return false;
    std::lock_guard lock(mutex_);
    const std::string key = lower(appKey_);
    for (auto p : platforms_) {
        // schemePrefix always has a value here, since registerApp stores only platforms that have
        // one.
        if (*scheme == *schemePrefix(p) + key) return true;
    }
    return false;
}

bool SharingMenu::handleOpenURL(const std::string& url, const std::string&, const foundation::Value&) const {
    // The source application and the annotation tell nothing the scheme does not.
    return handleOpenURL(url);
}

bool SharingMenu::simulateUserInfoUpdate(SharePlatform platform, const std::string& nickname) {
    {
        std::lock_guard lock(mutex_);
        // The lock is released before posting, so an observer that calls back into the menu does
        // not block on the mutex.
        if (std::find(platforms_.begin(), platforms_.end(), platform) == platforms_.end()) return false;
    }
    foundation::NotificationCenter::defaultCenter().post(
        kUserInfoUpdatedNotification,
        foundation::Value::dictionary({{"type", static_cast<int>(platform)},
                                       {"user", foundation::Value::dictionary({{"nickname", nickname}})}}),
        this);
    return true;
}

void SharingMenu::reset() {
    {
        std::lock_guard lock(mutex_);
        appKey_.clear();
        platforms_.clear();
        publications_.clear();
    }
    if (foundation::RunLoop::isMainThread()) {
        // The sheet is taken off the screen directly rather than through dismiss.
        if (auto sheet = sheet_->lock()) sheet->removeFromSuperview();
        sheet_->reset();
    }
}

}  // namespace services
