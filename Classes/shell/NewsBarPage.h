#pragma once

// A page that shows the news bar at its bottom: the strip rotates the latest
// news titles every 10 seconds while the page is on screen, opens the news
// detail when tapped, and can be closed for the rest of the run. The page
// owns the 10-second timer: made paused when its view loads, resumed (firing
// at once) each time the page comes on screen, paused when it has left, and
// stopped for good when the page closes.

#include <memory>

#include "foundation/Timer.h"
#include "shell/BasePage.h"

class NewsBarPage : public BasePage {
public:
    // The timer's tick, the strip's tap and its close button.
    virtual void refreshNewsBar();
    virtual void clickNewsBar();
    virtual void goCloseNews();

    std::shared_ptr<foundation::Timer> newsTimer() const { return newsTimer_; }

    // On unless a page switches it off before its view loads: a page without
    // the bar (a feedback page opened with a subject) makes no timer and
    // shows no strip.
    bool showsNewsBar() const { return showsNewsBar_; }
    void setShowsNewsBar(bool on) { showsNewsBar_ = on; }

    // Subclasses that override these call them too.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidClose() override;

private:
    void tick(foundation::Timer&);
    std::shared_ptr<foundation::Timer> newsTimer_;
    bool showsNewsBar_ = true;
};
