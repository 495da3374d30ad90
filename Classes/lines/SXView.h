#pragma once

// The arrival-reminder sheet: the dialog in which the rider picks how to be
// told (kind button 128), how many stations ahead (distance button 127) and
// maybe one bus (field 102), and the poller of that reminder. Switched on
// (188) it hides itself and stays on the app window under the view tag 1300,
// asking "Require_BusPosition" every 5 seconds from a thread of its own until
// the server names a bus; then it posts the local notification, vibrates and
// plays its tone as the kind and the settings say, and removes "Alert". The
// window holds at most one sheet: show() stops and removes an earlier one.
//
// A poll that has not answered yet is left to run: ticks are skipped while it
// is in flight (its own 60-second time-out ends it), so a link slower than
// the 5-second period still lets the reminder fire. Stopping the poll
// (firing, a reply that finds "Alert" gone, leaving the window, going away)
// invalidates the timer on the poll thread, which then ends, and cancels the
// request in flight with its callbacks cleared.

#include <memory>
#include <string>

#include "lines/ThreadTimer.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "services/AudioPlayer.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/View.h"

class SXViewDelegate {
public:
    virtual ~SXViewDelegate() = default;
    // The reminder was switched on or the sheet closed: the opener updates its button.
    virtual void arriveAlertChanged() {}
};

class SXView : public ui::View, public ui::ActionSheetDelegate, public ui::TextFieldDelegate {
public:
    static constexpr int kTag = 1300;
    static constexpr int kDistanceButton = 127;
    static constexpr int kKindButton = 128;
    static constexpr int kBusField = 102;
    static constexpr int kSwitchButton = 188;
    static constexpr double kPollSeconds = 5;
    static constexpr double kPollTimeout = 60;

    explicit SXView(ui::Rect frame = {});
    ~SXView() override;

    std::string RouteID, RouteName, StationID;
    // Of the reply that fired.
    std::string BusName, ExpInfo;
    // The app's own tone once it played.
    std::shared_ptr<services::AudioPlayer> audioPlayer;
    // The opener, kept until the sheet goes.
    std::shared_ptr<SXViewDelegate> delegate;

    // Shows sheet on window; a sheet already there is stopped and removed first.
    static void show(const std::shared_ptr<SXView>& sheet, ui::View& window);
    // Stops the poll and the own tone (before the sheet is taken away).
    void stop();
    // 取消: hides the sheet and tells the delegate.
    void cancel();
    // 打开: switches the reminder on.
    void postBtnPressed();

    // The choices.
    void ActionSheetalterModePressed();
    void ActionSheetbuttonPressed();
    void actionSheetDidDismiss(ui::ActionSheet& sheet, int index) override;
    bool textFieldShouldReturn(ui::TextField&) override { return false; }
    bool tapEnded(ui::Point locationInSelf) override;

    // The poll (replies on the main thread).
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    // The firing, on the main thread.
    void newthread();

    // ---- State, for the openers and the app delegate
    std::string kind() const;
    std::string distance() const;
    // The PreStaNum of a distance title: 0 .. 5, 5 for any other title.
    static int preStaNum(const std::string& distanceTitle);
    // The first kind, from "isVoiceOP" and "isShockOP".
    static std::string kindFromSettings();
    bool isPolling() const;
    std::shared_ptr<ThreadTimer> timer() const;

protected:
    void didMoveToWindow() override;

private:
    void build();
    void stopPoll();
    void gomainthread();
    void createLocalNotificationWithContent(const std::string& body);

    std::shared_ptr<ui::Button> kindButton_, distanceButton_, switchButton_;
    std::shared_ptr<ui::TextField> busField_;

    // What a poll's reply names, found where it is read: a bus, or none yet.
    struct Named {
        bool bus = false;
        std::string busName, expInfo;
    };
    // What the poll thread shares with the sheet; it never holds the sheet.
    struct Poll;
    std::shared_ptr<Poll> poll_;
};
