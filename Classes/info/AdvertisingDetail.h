#pragma once

// The news pager "资讯消息": one article (ZiXunDetail) per item of the list
// its opener hands in, swiped sideways, starting at currentIndex. A page is
// built only when it comes into view, and building it marks its item read.
// The popup menu offers 分享 (the item's Content as text, or a screenshot),
// 意见反馈 (the feedback page about the shown item) and 收藏 (the favourite
// toggle, its icon red while the shown item is a favourite).
//
// The pager holds its own copy of the items: a list that changes behind it
// (a reply landing on the news list) changes none of its pages. An index
// beyond the items shows the last; no items give an empty pager.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "shell/BasePage.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"
#include "ui/PagingView.h"

class AdvertisingDetail : public BasePage,
                          public ui::PagingViewDataSource,
                          public ui::PagingViewDelegate,
                          public ui::FanOutMenuDelegate,
                          public ui::AlertViewDelegate {
public:

    // ---- Inputs, set before the push
    void setContentDict(const foundation::Value& v) { contentDict_ = v; }
    void setInfoArray(const foundation::Value& v) { infoArray_ = v.isArray() ? v : foundation::Value::array(); }
    void setCurrentIndex(std::uint64_t i) { currentIndex_ = i; }
    // The shown item (after load: the item of the current page).
    const foundation::Value& contentDict() const { return contentDict_; }
    const foundation::Value& infoArray() const { return infoArray_; }
    std::uint64_t currentIndex() const { return currentIndex_; }
    bool isFav() const { return isFav_; }
    const std::string& shownTitle() const { return shownTitle_; }

    std::shared_ptr<ui::PagingView> pagingView() const { return pager_; }
    std::shared_ptr<ui::FanOutMenu> popupMenu() const { return menu_; }

    // ---- Page operations
    void goSet();
    void goAdvice();
    void goShare();
    void goShare(bool isText);
    void saveFavourite(ui::FanOutMenu& menu, int index);

    void viewDidLoad() override;

    // ---- Pages
    int numberOfPages(ui::PagingView&) override;
    std::shared_ptr<ui::View> viewForPage(ui::PagingView&, int index) override;
    void pagingViewDidChangePage(ui::PagingView&, int index) override;

    // ---- Menu and share alert
    void menuWillAnimateOpen(ui::FanOutMenu& menu) override;
    void menuDidSelectItem(ui::FanOutMenu& menu, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

private:
    // The item of page index becomes the shown one.
    void show(std::uint64_t index);

    foundation::Value contentDict_;
    foundation::Value infoArray_ = foundation::Value::array();
    std::uint64_t currentIndex_ = 0;
    bool isFav_ = false;
    std::string shownTitle_;
    std::shared_ptr<ui::PagingView> pager_;
    std::shared_ptr<ui::FanOutMenu> menu_;
};
