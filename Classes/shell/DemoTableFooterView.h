#pragma once

// The load-more footer of the app's list pages: a text line and a spinner
// while the next page loads. Its height is how near the end of the list the
// footer announces more. The list pages drive it from the hooks of
// ui::RefreshTableController with the three show* operations.

#include <memory>

#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/View.h"

class DemoTableFooterView : public ui::View {
public:
    // 320 x 52, clear, the text empty, the spinner stopped.
    DemoTableFooterView();

    std::shared_ptr<ui::Label> infoLabel() const { return infoLabel_; }
    void setInfoLabel(std::shared_ptr<ui::Label> label) { infoLabel_ = std::move(label); }
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator() const { return activityIndicator_; }
    void setActivityIndicator(std::shared_ptr<ui::ActivityIndicatorView> spinner) {
        activityIndicator_ = std::move(spinner);
    }

    // The end of the list is near: "上拉加载更多...".
    void showNearEnd();
    // Loading the next page starts: "正在加载...", the spinner runs.
    void showLoading();
    // Loading ended: the spinner stops; the text shows only while a further page can be loaded.
    void showLoaded(bool morePages);

private:
    std::shared_ptr<ui::Label> infoLabel_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};
