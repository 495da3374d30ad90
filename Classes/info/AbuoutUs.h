#pragma once

// The About page "关于我们": the app's logo, a fixed text about the service
// with the operator's name and service number, and a popup menu to share
// that text or a screenshot, or to send feedback on the page.

#include <memory>
#include <string>

#include "shell/BasePage.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"
#include "ui/ImageView.h"
#include "ui/TextView.h"

class AbuoutUs : public BasePage, public ui::FanOutMenuDelegate, public ui::AlertViewDelegate {
public:
    // The About text, shown on the page and shared whole as text.
    static const std::string& aboutText();

    void loadView() override;
    void viewDidLoad() override;

    // The share-mode alert; with a flag, the share itself (text or screenshot).
    void goShare();
    void goShare(bool isText);
    // The feedback page with the subject of this page.
    void goAdvice();
    // Removes the views tagged 3000 and 3001, when there.
    void goClose();

    void menuDidSelectItem(ui::FanOutMenu& menu, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

    std::shared_ptr<ui::ImageView> logo;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::FanOutMenu> menu;
};
