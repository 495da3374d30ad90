/*
 * Shows the news items of infoArray_ in a horizontal pager, one ZiXunDetail view per page,
 * starting at currentIndex_. show() keeps currentIndex_, contentDict_, shownTitle_ and isFav_ in
 * step with the visible page. The pager's page-change callback calls it again. The popup menu
 * shares the current item, opens feedback titled with it, or toggles it as a favourite. The
 * favourite icon follows isFav_ each time the menu opens.
 */
#include "info/AdvertisingDetail.h"

#include "foundation/Format.h"
#include "info/NewsItem.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunDetail.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodStore.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

void AdvertisingDetail::viewDidLoad() {
    BasePage::viewDidLoad();
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "资讯消息");

    const double H = ui::Screen::main().bounds().height();
    // The pager fills the area below the 64-point bar.
    pager_ = std::make_shared<ui::PagingView>(ui::Rect{0, 0, 320, H - 64});
    pager_->setBackgroundColor(ui::Color::clear());
    auto self = sharedAs<AdvertisingDetail>();
    pager_->setDataSource(std::weak_ptr<ui::PagingViewDataSource>(self));
    pager_->setPagingDelegate(std::weak_ptr<ui::PagingViewDelegate>(self));
    view()->addSubview(pager_);

    const std::uint64_t count = infoArray_.count();
    // Clamps a stale index: with 3 items and index 7 it becomes 2. An empty list keeps the index,
    // and show() then clears isFav_.
    if (count > 0 && currentIndex_ >= count) currentIndex_ = count - 1;
    // The first page built is the one shown: no other item is marked read.
    pager_->setCurrentPage(int(currentIndex_));
    pager_->reloadData();
    // show() must run before goSet so that the menu's favourite icon is read from the item
    // actually shown.
    show(currentIndex_);
    goSet();
}

void AdvertisingDetail::show(std::uint64_t index) {
    // For an index out of range, only isFav_ is cleared; contentDict_ keeps whatever it held.
    if (index >= infoArray_.count()) {
        isFav_ = false;
        return;
    }
    currentIndex_ = index;
    contentDict_ = infoArray_[std::size_t(index)];
    shownTitle_ = NewsItem::field(contentDict_, "Title");
    isFav_ = PublicMethod::isFavouriteNewsItem(contentDict_);
}

// ---- Pages

int AdvertisingDetail::numberOfPages(ui::PagingView&) { return int(infoArray_.count()); }

std::shared_ptr<ui::View> AdvertisingDetail::viewForPage(ui::PagingView&, int index) {
    // The pager may ask for indices outside the list; those get no view.
    if (index < 0 || std::size_t(index) >= infoArray_.count()) return nullptr;
    const foundation::Value& item = infoArray_[std::size_t(index)];
    auto article = std::make_shared<ZiXunDetail>();
    article->setContentDict(item);
    // Each item whose page the pager builds is marked read, not only the one the rider looks at.
    PublicMethod::setNewsRead(NewsItem::identity(item));
    return article->view();
}

void AdvertisingDetail::pagingViewDidChangePage(ui::PagingView&, int index) {
    // Negative indices from the pager are ignored.
    if (index >= 0) show(std::uint64_t(index));
}

// ---- Menu

void AdvertisingDetail::goSet() {
    // Any earlier menu is removed first, so repeated calls never stack menus.
    if (menu_) menu_->removeFromSuperview();
    menu_ = PublicMethod::initPopupMenu(
        *this, {"分享", "意见反馈", "收藏"},
        {"share_btn.png", "advice_btn.png",
         PublicMethod::isFavouriteNewsItem(contentDict_) ? "favorites_btn_red.png" : "favorites_btn.png"},
        true);
}

// The icon of item 2 is set from isFav_ just before the menu opens, so a toggle made earlier is
// shown.
void AdvertisingDetail::menuWillAnimateOpen(ui::FanOutMenu& menu) { PublicMethod::setPopupMenuItemImage(menu, 2, isFav_); }

void AdvertisingDetail::menuDidSelectItem(ui::FanOutMenu& menu, int index) {
    switch (index) {
    case 0: goShare(); break;
    case 1: goAdvice(); break;
    // saveFavourite receives the menu and index 2 so that it can update that item's icon.
    case 2: saveFavourite(menu, index); break;
    default: break;
    }
}

void AdvertisingDetail::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    // A title such as "X" gives the text "#对X的意见#:".
    page->setText(foundation::format("#对%@的意见#:", shownTitle_));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void AdvertisingDetail::goShare() {
    PublicMethod::showShareChoice(std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<AdvertisingDetail>()));
}

void AdvertisingDetail::goShare(bool isText) {
    if (isText) {
        // Text sharing sends the item's "Content" field, not its title.
        PublicMethod::share(NewsItem::field(contentDict_, "Content"), true);
    } else {
        PublicMethod::share(std::string(), false);
    }
}

void AdvertisingDetail::alertViewDidDismiss(ui::AlertView& alert, int index) {
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) goShare(*isText);
}

void AdvertisingDetail::saveFavourite(ui::FanOutMenu& menu, int index) {
    // With no items, contentDict_ holds nothing to save, so nothing happens.
    if (infoArray_.count() == 0) return;
    // The store, not isFav_, decides which way the toggle goes.
    if (PublicMethod::isFavouriteNewsItem(contentDict_)) {
        PublicMethod::deleteFavouriteNewsItem(contentDict_);
        isFav_ = false;
        PublicMethod::setAlertInfo("取消收藏成功", *view());
    } else {
        PublicMethod::saveNews(contentDict_);
        isFav_ = true;
        PublicMethod::setAlertInfo("收藏成功", *view());
    }
    // The icon changes at once, without waiting for the menu to reopen.
    PublicMethod::setPopupMenuItemImage(menu, index, isFav_);
}
