#pragma once

// The base of the app's list pages: a page whose view holds a table, with a
// header view above the rows that the rider pulls down to refresh the list
// and a footer view below the rows that asks for the next page as the rider
// nears the end.
//
// The base keeps the switches (refreshing, loading more, dragging, can load
// more, pull to refresh), judges every scroll and every release, pins the
// header while a refresh runs, and tells the page through the hooks below.
// The page loads, fills the table (it is the table's data source and
// delegate) and says when a refresh or a load-more is complete. Main thread
// only.
//
// A pull: while the rider drags, no refresh runs, pull to refresh is on and
// the list lies below its top, every scroll reports the depth of the pull.
// Letting go deeper than the pull distance (the header's height) starts a
// refresh; the list then settles with the header in view (its top inset is
// the pull distance) until the refresh completes.
//
// A load-more: on any other scroll, while no refresh and no load-more runs
// and more can be loaded, d = content height - list height - offset is the
// distance still to scroll to the end: trigger < d < the load-more distance
// (the footer's height) reports that the end is near; d below the trigger
// starts a load-more; d of exactly the trigger does nothing. The trigger is
// the page's (kLoadMoreTrigger unless set; below 0 the rider has to push the
// list beyond its end). One drag starts at most one load-more, counting the
// motion that carries the list on after the finger lifts: a load-more is
// armed when a finger goes down on the list while none runs, and starting
// one disarms it (the list starts armed). A page whose next page comes in
// while the finger still moves, and which again offers more near the end,
// thus waits for the rider's next pull rather than loading on at once and
// skipping past a page the rider never saw.
//
// The base derives virtually from ViewController, so that a page can also
// derive from another page base of the app.

#include <memory>

#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ui {

class RefreshTableController : public virtual ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    // The pull and load-more distance when the view is missing or has no height.
    static constexpr double kDefaultDistance = 52;
    // Nearer to the end than this, a load-more starts, unless the page sets its own.
    static constexpr double kLoadMoreTrigger = 20;

    RefreshTableController() = default;

    // The list (made with the page's view), filling the page's view.
    std::shared_ptr<TableView> tableView();

    // Stands above the first row, out of sight until pulled or pinned.
    std::shared_ptr<View> headerView() const { return header_; }
    void setHeaderView(std::shared_ptr<View> header);
    // Stands below the last row, as the table's footer view.
    std::shared_ptr<View> footerView() const { return footer_; }
    void setFooterView(std::shared_ptr<View> footer);

    // ---- Switches
    bool isRefreshing() const { return refreshing_; }
    bool isLoadingMore() const { return loadingMore_; }
    // Whether the rider's finger is on the list.
    bool isDragging() const { return dragging_; }
    // Off at the start: the page turns it on while a further page exists.
    bool canLoadMore() const { return canLoadMore_; }
    void setCanLoadMore(bool on) { canLoadMore_ = on; }
    // On at the start.
    bool pullToRefresh() const { return pullToRefresh_; }
    void setPullToRefresh(bool on);

    // The header's height (the pull that starts a refresh) and the footer's
    // height (how near the end the footer announces more), kDefaultDistance
    // for a missing view or one without a height.
    double pullDistance() const;
    double loadMoreDistance() const;
    // The distance to the end below which a load-more starts.
    double loadMoreTrigger() const { return loadMoreTrigger_; }
    void setLoadMoreTrigger(double distance) { loadMoreTrigger_ = distance; }

    // The page's refresh is done: the header is unpinned (unpinHeaderView).
    // Nothing happens when no refresh runs.
    void refreshCompleted();
    // The page's load-more is done (didEndLoadingMore). Nothing happens when
    // no load-more runs.
    void loadMoreCompleted();

    // The base's judgement of scrolls and releases; pages hear of them
    // through the hooks below.
    void scrollViewDidScroll(ScrollView& scrollView) final;
    void scrollViewWillBeginDragging(ScrollView& scrollView) final;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) final;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) final;

protected:
    // A page that makes its own view calls this base first.
    void loadView() override;

    // ---- Hooks for the page (all do nothing here)
    // The rider pulls the list below its top (see above): depth in points,
    // and whether letting go now would start a refresh.
    virtual void headerViewDidPull(double /*depth*/, bool /*willRefresh*/) {}
    // A refresh was accepted: the base has pinned the header; the page shows
    // that it refreshes. refresh() follows at once.
    virtual void pinHeaderView() {}
    // A refresh was accepted: the page reloads and then calls refreshCompleted().
    virtual void refresh() {}
    // The refresh completed: the base lets the header go out of sight; the
    // page shows that it is done.
    virtual void unpinHeaderView() {}
    // The end of the list is nearer than the footer's height (and more than
    // the trigger away).
    virtual void footerViewDidApproach() {}
    // A load-more was accepted: the page shows that it loads. loadMore() follows at once.
    virtual void willBeginLoadingMore() {}
    // A load-more was accepted: the page asks for its next page and then calls loadMoreCompleted().
    virtual void loadMore() {}
    // The load-more completed.
    virtual void didEndLoadingMore() {}
    // Every scroll of the list, after the base has judged it.
    virtual void listDidScroll() {}

private:
    void placeHeader();
    void setTopInset(double top);
    // Back into the content range, animated, once the finger and any motion are gone.
    void settle();

    std::shared_ptr<TableView> table_;
    std::shared_ptr<View> header_, footer_;
    bool refreshing_ = false;
    bool loadingMore_ = false;
    bool dragging_ = false;
    bool canLoadMore_ = false;
    bool pullToRefresh_ = true;
    double loadMoreTrigger_ = kLoadMoreTrigger;
    // The rider holds the list deeper than the pull distance: the top inset
    // already makes room for the header, so that a release settles with the
    // header in view.
    bool armed_ = false;
    // A finger went down since the last load-more started (see above).
    bool loadArmed_ = true;
};

}  // namespace ui
