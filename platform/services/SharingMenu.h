#pragma once

// The social sharing menu: registered once at start-up with the app's key for
// the sharing service and the platforms the app offers, it takes what a page
// shares, reports the outcome, takes back the links that the platforms' apps
// open with, and tells the app when a platform account's user information
// changes.
//
// No sharing service can be reached from this machine. The menu keeps every
// publication it is handed (publications()) and shows its share sheet over
// the key window, as the phone would: "分享到", the registered platforms by
// name, and "取消". Choosing a platform reports a failure
// (kPlatformUnreachableError, naming the platform); "取消" reports a cancel.
// Nothing reports success. Without a window to show the sheet on, the share
// fails (kNoWindowError). A new share while a sheet shows cancels that sheet
// first. Outcomes arrive on the main run loop.
//
// The app key is a secret: it is kept in memory only, never logged, and not
// readable back. The links the menu takes are those whose scheme is one of
// the registered platforms' schemes, each the platform's prefix followed by
// the app key:
//     QQ      "tencent" + key
//     Renren  "rm" + key
//     WeChat  "wx" + key
//     Yixin   "yx" + key
// Schemes compare without regard to case, as URL schemes do.
//
// Safe from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace ui {
class ActionSheet;
}

namespace services {

enum class SharePlatform {
    QQ = 1,  // with its login component
    Renren = 2,
    WeChat = 3,
    Yixin = 4,
};

enum class ShareMediaType { Text = 0, Image = 1 };

struct Publication {
    std::optional<std::string> content;
    std::string defaultContent;
    std::optional<std::string> image;  // PNG bytes
    std::string title;
    std::string url;
    std::optional<std::string> description;
    ShareMediaType mediaType = ShareMediaType::Text;

    bool operator==(const Publication&) const = default;
};

enum class ShareState { Success, Fail, Cancel };

struct ShareOutcome {
    ShareState state = ShareState::Success;
    int errorCode = 0;             // with Fail
    std::string errorDescription;  // with Fail

    bool operator==(const ShareOutcome&) const = default;
};

class SharingMenu {
public:
    using Completion = std::function<void(const ShareOutcome&)>;

    // The name of the user-information notification (foundation::NotificationCenter);
    // its user info is {"type": platform number, "user": {"nickname": text}}.
    static constexpr const char* kUserInfoUpdatedNotification = "SharingMenuUserInfoUpdated";
    // The error codes of the failures the menu reports: a share before
    // registration, a platform chosen (none can be reached), no window.
    static constexpr int kNotRegisteredError = -1;
    static constexpr int kPlatformUnreachableError = -2;
    static constexpr int kNoWindowError = -3;
    // The title of the share sheet.
    static constexpr const char* kSheetTitle = "分享到";

    // The app's menu.
    static SharingMenu& shared();
    SharingMenu() = default;

    // Registers the app: the key must be letters and digits only (it becomes
    // part of URL schemes) and at least one platform must be given; otherwise
    // nothing changes and the result is false. A later registration replaces
    // an earlier one.
    bool registerApp(const std::string& appKey, const std::vector<SharePlatform>& platforms);
    bool isRegistered() const;
    std::vector<SharePlatform> platforms() const;

    // The platform's name as the share sheet shows it: "QQ", "人人网", "微信", "易信".
    static std::string displayName(SharePlatform platform);
    // The same for a platform number of a notification; "" for a number of no platform.
    static std::string displayName(std::int64_t type);

    // Keeps the publication and shows the share sheet (on the main run loop
    // when called from another thread); completion (when given) hears the
    // rider's choice. Before registration nothing is kept, no sheet shows and
    // the outcome is a failure with kNotRegisteredError.
    void share(const Publication& publication, Completion completion);
    std::vector<Publication> publications() const;
    // The share sheet on show, or nullptr. Main thread only.
    std::shared_ptr<ui::ActionSheet> sheet() const;

    // True only for a well-formed URL whose scheme belongs to a registered platform.
    bool handleOpenURL(const std::string& url) const;
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                       const foundation::Value& annotation) const;

    // Posts the user-information notification, on the calling thread, as the
    // menu does when a registered platform reports its signed-in user. False,
    // and nothing posted, for a platform that is not registered.
    bool simulateUserInfoUpdate(SharePlatform platform, const std::string& nickname);

    // Back to a menu just made: unregistered, no publications; a sheet on
    // show is taken away without a report.
    void reset();

private:
    using SheetHolder = std::shared_ptr<std::weak_ptr<ui::ActionSheet>>;
    // Main thread only.
    static void showSheet(const SheetHolder& holder, const std::vector<SharePlatform>& platforms,
                          Completion completion);

    mutable std::mutex mutex_;
    std::string appKey_;
    std::vector<SharePlatform> platforms_;
    std::vector<Publication> publications_;
    // The sheet on show; read and written on the main thread only.
    SheetHolder sheet_ = std::make_shared<std::weak_ptr<ui::ActionSheet>>();
};

}  // namespace services
