#pragma once

// A page of search results with the popup menu "分享", "意见反馈": sharing
// offers the share choice, then shares the page's shareText or a screenshot;
// feedback opens the feedback page about a nearby search. Main thread only.

#include <memory>
#include <string>

#include "shell/BasePage.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"

class ResultSharePage : public BasePage, public ui::FanOutMenuDelegate, public ui::AlertViewDelegate {
public:
    // The popup menu: 分享, 意见反馈.
    std::shared_ptr<ui::FanOutMenu> menu() const { return menu_; }

    void menuDidSelectItem(ui::FanOutMenu&, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;
    // Offers the share choice.
    void goShare();
    // Shares the results as text, or a screenshot.
    void goShare(bool isText);
    // The text that 文字分享 shares.
    virtual std::string shareText() const = 0;
    void goAdvice();

protected:
    // Adds the popup menu to the page's view.
    void addShareMenu();

    std::shared_ptr<ui::FanOutMenu> menu_;
};
