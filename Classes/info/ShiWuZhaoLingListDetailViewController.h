#pragma once

// The detail of one found item, "失物详情": what it is, the line it was
// found on and its description, then when it was found, who keeps it, the
// telephone, where to collect it and whether it has been claimed. The popup
// menu shares the item (eight lines of text, or a screenshot) or opens the
// feedback page about lost and found.

#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "shell/BasePage.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class ShiWuZhaoLingListDetailViewController : public BasePage,
                                              public ui::FanOutMenuDelegate,
                                              public ui::AlertViewDelegate {
public:

    void setContentDict(const foundation::Value& item) { contentDict_ = item; }
    const foundation::Value& contentDict() const { return contentDict_; }

    // ---- Page operations
    void goSet();
    void goShare();
    void goShare(bool isText);
    void goAdvice();

    void viewDidLoad() override;
    void menuDidSelectItem(ui::FanOutMenu& menu, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::Label> nameLabel, routeLabel, describeLabel;
    // The five lines below the description: date, keeper, telephone, address, claimed.
    std::vector<std::shared_ptr<ui::Label>> lines;
    std::shared_ptr<ui::FanOutMenu> menu;

private:
    foundation::Value contentDict_;
};
