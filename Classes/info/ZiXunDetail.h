#pragma once

// One article of the news pager: the item's title centred on one line, then
// its body: the HTML body in a web view when the item has one, else the plain
// Content as read-only text in which web addresses and telephone numbers can
// be tapped. The pager takes the view and lets the page go, so nothing in the
// view reports back to it.

#include <memory>

#include "foundation/Value.h"
#include "shell/BasePage.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"
#include "ui/TextView.h"
#include "web/WebView.h"

class ZiXunDetail : public BasePage {
public:
    static constexpr int kTitleTag = 1111;

    // The item to show, set before the view is built.
    void setContentDict(const foundation::Value& item) { contentDict_ = item; }
    const foundation::Value& contentDict() const { return contentDict_; }

    void viewDidLoad() override;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<ui::ActivityIndicatorView> busyIndicator;
    std::shared_ptr<ui::TextView> textView;

private:
    foundation::Value contentDict_;
};
