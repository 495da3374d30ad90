#pragma once

// The arrival-reminder sheet; it lies on the app window under the view tag
// 1300 while its reminder runs, and the window holds at most one. Until the
// reminder's dialog and poll come with the station board, the sheet is a
// veil with a box naming the line and station and a "取消" button that takes
// it away and tells its delegate. The app delegate stops its tone and
// removes it when the reminder alert is dismissed.

#include <memory>
#include <string>

#include "services/AudioPlayer.h"
#include "ui/View.h"

class SXViewDelegate {
public:
    virtual ~SXViewDelegate() = default;
    // The reminder was switched on or the sheet closed: the opener updates its button.
    virtual void arriveAlertChanged() {}
};

class SXView : public ui::View {
public:
    static constexpr int kTag = 1300;
    explicit SXView(ui::Rect frame = {}) : ui::View(frame) { setTag(kTag); }

    std::shared_ptr<services::AudioPlayer> audioPlayer;
    // The opener, kept while the sheet shows.
    std::shared_ptr<SXViewDelegate> delegate;
    std::string RouteID, RouteName, StationID;

    // Shows sheet on window; a sheet already there is stopped and removed first.
    static void show(const std::shared_ptr<SXView>& sheet, ui::View& window);
    // Stops the tone and whatever the sheet runs.
    void stop();
    // 取消: stops, leaves the window and tells the delegate.
    void cancel();

private:
    void build();
};
