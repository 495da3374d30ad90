/*
 * Implements the pull-to-refresh and load-more states for list pages. loadView creates the table,
 * makes the page its data source and delegate, and places the header and footer. The scroll
 * delegate methods then drive armed_, refreshing_, loadArmed_ and loadingMore_, and
 * refreshCompleted and loadMoreCompleted end the states that the page began in refresh and
 * loadMore. Every change of the table's inset goes through setTopInset, and settle animates the
 * list back into range once the finger and any deceleration are gone.
 */
#include "ui/RefreshTableController.h"

namespace ui {

void RefreshTableController::loadView() {
    ViewController::loadView();
    auto container = view();
    table_ = std::make_shared<TableView>(container->bounds());
    table_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The page answers the table; weak, so that the table never keeps a closed page.
    if (auto self = std::dynamic_pointer_cast<RefreshTableController>(weak_from_this().lock())) {
        table_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
        table_->setTableDelegate(std::weak_ptr<TableViewDelegate>(self));
    }
    container->addSubview(table_);
    // The header is a plain subview of the table rather than its header view, so it can stand
    // above the content at a negative y.
    if (header_) table_->addSubview(header_);
    placeHeader();
    if (footer_) table_->setTableFooterView(footer_);
}

std::shared_ptr<TableView> RefreshTableController::tableView() {
    view();
    return table_;
}

void RefreshTableController::setHeaderView(std::shared_ptr<View> header) {
    if (header_ == header) return;
    // The old header is removed only while it still belongs to this table.
    if (header_ && table_ && header_->superviewPointer() == table_.get()) header_->removeFromSuperview();
    header_ = std::move(header);
    if (!table_) return;
    if (header_) table_->addSubview(header_);
    placeHeader();
    // An armed or running refresh keeps room for the new header's height.
    if (refreshing_ || armed_) setTopInset(pullDistance());
}

void RefreshTableController::setFooterView(std::shared_ptr<View> footer) {
    footer_ = std::move(footer);
    if (table_) table_->setTableFooterView(footer_);
}

void RefreshTableController::placeHeader() {
    if (!header_ || !table_) return;
    // Right above the first row, as wide as the list.
    const double h = header_->frame().height();
    // The header's bottom meets the content's top: with h = 60, the frame starts at y = -60.
    header_->setFrame({0, -h, table_->frame().width(), h});
    header_->setAutoresizingMask(header_->autoresizingMask() | FlexibleWidth);
}

void RefreshTableController::setPullToRefresh(bool on) {
    pullToRefresh_ = on;
    // Only the armed pull is undone; a refresh that is already running keeps its inset.
    if (!on && armed_) {
        armed_ = false;
        setTopInset(0);
    }
}

double RefreshTableController::pullDistance() const {
    const double h = header_ ? header_->frame().height() : 0;
    return h > 0 ? h : kDefaultDistance;
}

double RefreshTableController::loadMoreDistance() const {
    const double h = footer_ ? footer_->frame().height() : 0;
    return h > 0 ? h : kDefaultDistance;
}

void RefreshTableController::setTopInset(double top) {
    if (!table_) return;
    EdgeInsets inset = table_->contentInset();
    // An unchanged inset is not set again.
    if (inset.top == top) return;
    inset.top = top;
    table_->setContentInset(inset);
}

void RefreshTableController::settle() {
    if (!table_ || table_->isDragging() || table_->isDecelerating()) return;
    const double top = table_->minimumOffset().y;
    // Only a list pulled further down than its minimum offset is moved back.
    if (table_->contentOffset().y < top) table_->setContentOffset({table_->contentOffset().x, top}, true);
}

void RefreshTableController::scrollViewWillBeginDragging(ScrollView&) {
    dragging_ = true;
    // Not while a load-more runs: its page is not in the list yet.
    if (!loadingMore_) loadArmed_ = true;
}

void RefreshTableController::scrollViewDidScroll(ScrollView& scrollView) {
    // A hook may let the page go; it stays until this event is judged.
    auto keep = weak_from_this().lock();
    const double offset = scrollView.contentOffset().y;
    // Example: with a pull distance of 52, an offset of -60 gives depth 60, which arms the pull
    // and sets the top inset to 52.
    if (!refreshing_ && dragging_ && pullToRefresh_ && offset < 0) {
        const double depth = -offset;
        const bool willRefresh = depth > pullDistance();
        if (willRefresh != armed_) {
            // The release settles into the content range of this moment.
            armed_ = willRefresh;
            setTopInset(armed_ ? pullDistance() : 0);
        }
        headerViewDidPull(depth, willRefresh);
    } else {
        if (armed_) {
            armed_ = false;
            setTopInset(0);
        }
        if (!refreshing_ && !loadingMore_ && canLoadMore_) {
            // Example: content 1000, list 600 and offset 370 give toEnd 30, between trigger 20 and
            // footer 52, so the end is near; at offset 385, toEnd 15 starts a load-more if armed.
            const double toEnd = scrollView.contentSize().height - scrollView.frame().height() - offset;
            if (toEnd > loadMoreTrigger_ && toEnd < loadMoreDistance()) {
                footerViewDidApproach();
            } else if (toEnd < loadMoreTrigger_ && loadArmed_) {
                loadArmed_ = false;
                // The switch is set before the hooks, so any scroll they cause cannot start a
                // second load-more.
                loadingMore_ = true;
                willBeginLoadingMore();
                loadMore();
            }
        }
    }
    listDidScroll();
}

void RefreshTableController::scrollViewDidEndDragging(ScrollView&, bool) {
    auto keep = weak_from_this().lock();
    dragging_ = false;
    // A release matters only for an armed pull while no refresh runs.
    if (!armed_ || refreshing_) return;
    armed_ = false;
    refreshing_ = true;
    // The top inset already holds the header's room: the list settles there.
    setTopInset(pullDistance());
    pinHeaderView();
    // pinHeaderView may already have called refreshCompleted; refresh is then skipped.
    if (refreshing_) refresh();
}

void RefreshTableController::scrollViewDidEndDecelerating(ScrollView&) {
    // A refresh that completed while the list was still moving.
    if (!refreshing_) settle();
}

void RefreshTableController::refreshCompleted() {
    if (!refreshing_) return;
    refreshing_ = false;
    setTopInset(0);
    // While the finger or the motion remains, settle does nothing; scrollViewDidEndDecelerating
    // settles later instead.
    settle();
    unpinHeaderView();
}

void RefreshTableController::loadMoreCompleted() {
    if (!loadingMore_) return;
    loadingMore_ = false;
    didEndLoadingMore();
}

}  // namespace ui
