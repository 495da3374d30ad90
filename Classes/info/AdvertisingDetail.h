#pragma once

// The news detail pager: one page per news item, starting at currentIndex.
// Its own pages come with the news pages; today it shows the title bar and
// the current item's title, and marks the item it shows as read.

#include <string>

#include "foundation/Value.h"
#include "shell/PlaceholderPage.h"

class AdvertisingDetail : public PlaceholderPage {
public:
    void setContentDict(const foundation::Value& v) { contentDict_ = v; }
    void setInfoArray(const foundation::Value& v) { infoArray_ = v; }
    void setCurrentIndex(unsigned long i) { currentIndex_ = i; }
    const foundation::Value& contentDict() const { return contentDict_; }
    const foundation::Value& infoArray() const { return infoArray_; }
    unsigned long currentIndex() const { return currentIndex_; }

    std::string pageTitle() const override { return "资讯消息"; }
    void viewDidLoad() override;

private:
    foundation::Value contentDict_;
    foundation::Value infoArray_ = foundation::Value::array();
    unsigned long currentIndex_ = 0;
};
