#pragma once

// The pull-to-refresh header of the app's list pages: a title line, a line
// with the time of the last refresh, an arrow that turns over once a
// release would refresh, and a spinner while the refresh runs. Its height
// is the pull that starts a refresh. The list pages drive it from the hooks
// of ui::RefreshTableController with the three show* operations.

#include <memory>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/View.h"

class DemoTableHeaderView : public ui::View {
public:
    // 320 x 52, clear, both lines empty, the arrow upright, the spinner stopped.
    DemoTableHeaderView();

    std::shared_ptr<ui::Label> title() const { return title_; }
    void setTitle(std::shared_ptr<ui::Label> label) { title_ = std::move(label); }
    std::shared_ptr<ui::Label> time() const { return time_; }
    void setTime(std::shared_ptr<ui::Label> label) { time_ = std::move(label); }
    std::shared_ptr<ui::ImageView> arrowImage() const { return arrowImage_; }
    void setArrowImage(std::shared_ptr<ui::ImageView> arrow) { arrowImage_ = std::move(arrow); }
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator() const { return activityIndicator_; }
    void setActivityIndicator(std::shared_ptr<ui::ActivityIndicatorView> spinner) {
        activityIndicator_ = std::move(spinner);
    }

    // The rider pulls the list down: beyond the header's height "松开即可更新..."
    // with the arrow turned over, else "下拉即可刷新..." with the arrow upright.
    void showPulled(bool beyondHeight);
    // A refresh starts: "加载中...", no arrow, the spinner runs.
    void showRefreshing();
    // The refresh ends: the spinner stops, the time line shows the moment.
    void showRefreshed();

    // The arrow's turns take this long.
    static constexpr double kArrowTurnSeconds = 0.18;

private:
    std::shared_ptr<ui::Label> title_, time_;
    std::shared_ptr<ui::ImageView> arrowImage_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};
