#pragma once

// The bottom bar of the left-hand menu: the version button, which offers the
// newer version that the version check stored, and a button that shows the
// start-up advert page again. The side-menu container never installs the
// left-hand menu, so only a scripted run opens this.

#include <functional>
#include <memory>
#include <string>

#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ViewController.h"

class LeftMenuBottomNarbarViewController : public ui::ViewController,
                                           public ui::AlertViewDelegate {
public:
    static constexpr int kUpdateAlertTag = 1;

    // The version prompt: with "版本" stored as "YES" the current version is
    // the newest (onNewest runs); otherwise an alert offers the download,
    // whose "确定" opens the address that the version check stored.
    static void versionPrompt(const std::shared_ptr<ui::AlertViewDelegate>& delegate,
                              const std::function<void(const std::string& message)>& onNewest);
    // "确定" of the download alert: opens "UrlStr" of "版本信息", when there is one.
    static void openDownload();

    std::shared_ptr<ui::Button> btnVersion() const { return btnVersion_.lock(); }
    std::shared_ptr<ui::Button> startPageButton() const { return startPage_; }

    void viewDidLoad() override;
    void versionPressed(ui::Button& sender);
    void startPagePressed(ui::Button& sender);
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

private:
    std::weak_ptr<ui::Button> btnVersion_;
    std::shared_ptr<ui::Button> version_, startPage_;
};
