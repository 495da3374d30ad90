/*
 * Builds only the pages that overlap the visible strip. Each scroll runs layoutPages, which drops
 * pages that left view and asks the data source for those that came in. A Watcher, installed as
 * the scroll view's own delegate, turns the end of a drag, a deceleration or a scrolling animation
 * into settled, which rounds the offset to a page and reports any change. Nothing is built before
 * reloadData; until then setCurrentPage only records the starting page.
 */
#include "ui/PagingView.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Hears the pager's own scrolling: the end of a swipe is where the current page may change.
class PagingView::Watcher : public ScrollViewDelegate {
public:
    explicit Watcher(PagingView* pager) : pager_(pager) {}
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
        // A drag that stops without deceleration has already come to rest, so the page is settled
        // here.
        if (!willDecelerate) pager_->settled();
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { pager_->settled(); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { pager_->settled(); }

private:
    PagingView* pager_;
};

PagingView::PagingView(Rect frame) : ScrollView(frame), watcher_(std::make_shared<Watcher>(this)) {
    setPagingEnabled(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setScrollsToTop(false);
    setDelegate(watcher_);
}

PagingView::~PagingView() = default;

Rect PagingView::pageFrame(int index) const {
    return {index * frame().width(), 0, frame().width(), frame().height()};
}

void PagingView::reloadData() {
    loaded_ = true;
    for (auto& [index, page] : pages_) page->removeFromSuperview();
    // Every page is dropped first, so the layout below asks the data source again for each page in
    // view.
    pages_.clear();
    auto source = dataSource_.lock();
    count_ = source ? std::max(0, source->numberOfPages(*this)) : 0;
    setContentSize({count_ * frame().width(), frame().height()});
    current_ = std::clamp(current_, 0, std::max(0, count_ - 1));
    const Point target{current_ * frame().width(), 0};
    if (contentOffset() != target) {
        setContentOffset(target);  // lays the pages out
    } else {
        // With the offset already in place nothing scrolls, so layout is run directly.
        layoutPages();
    }
}

void PagingView::setCurrentPage(int index, bool animated) {
    if (!loaded_) {
        // Before the first load: the page to show first, clamped by the load.
        current_ = std::max(0, index);
        return;
    }
    // current_ is set before the scroll, so the settled call at the end of an animated scroll
    // finds the same index and reports nothing.
    current_ = std::clamp(index, 0, std::max(0, count_ - 1));
    const Point target{current_ * frame().width(), 0};
    if (contentOffset() != target) {
        setContentOffset(target, animated);
    } else {
        layoutPages();
    }
}

std::shared_ptr<View> PagingView::pageView(int index) const {
    const auto found = pages_.find(index);
    return found == pages_.end() ? nullptr : found->second;
}

std::vector<int> PagingView::builtPages() const {
    std::vector<int> out;
    for (const auto& [index, page] : pages_) out.push_back(index);
    return out;
}

void PagingView::didScroll() {
    layoutPages();
    ScrollView::didScroll();
}

void PagingView::frameSizeChanged(Size oldSize) {
    ScrollView::frameSizeChanged(oldSize);
    if (!loaded_) return;
    setContentSize({count_ * frame().width(), frame().height()});
    for (auto& [index, page] : pages_) page->setFrame(pageFrame(index));
    // Keeps the current page in view at the new width: page 2 at width 320 gives offset 640.
    setContentOffset({current_ * frame().width(), 0});
    layoutPages();
}

void PagingView::layoutPages() {
    if (!loaded_) return;
    const double w = frame().width();
    int first = 0, last = -1;
    if (count_ > 0 && w > 0) {
        // Every page of which some part is in view, and no other.
        const double left = contentOffset().x, right = left + w;
        // Width 320 and offset 400 give first floor(1.25) = 1 and last ceil(2.25) - 1 = 2. At
        // offset 640 both are 2, so a page that only touches the right edge is not built. With no
        // pages or no width, first 0 and last -1 drop every page.
        first = std::max(0, int(std::floor(left / w)));
        last = std::min(count_ - 1, int(std::ceil(right / w)) - 1);
    }
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->first < first || it->first > last) {
            it->second->removeFromSuperview();
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
    auto self = shared_from_this();  // a data source may drop the pager
    for (int i = first; i <= last; ++i) {
        if (pages_.count(i)) continue;
        // Locked for each page. Once the source is gone, the pages still missing stay unbuilt
        // until a later layout.
        auto source = dataSource_.lock();
        if (!source) return;
        auto page = source->viewForPage(*this, i);
        // A null view is not kept, so that page is asked for again at the next layout.
        if (!page) continue;
        page->setFrame(pageFrame(i));
        addSubview(page);
        pages_[i] = page;
    }
}

void PagingView::settled() {
    const double w = frame().width();
    if (w <= 0 || count_ == 0) return;
    // Width 320 and offset 500 give 1.56, page 2. The clamp keeps an overscroll past either end on
    // a real page.
    const int index = std::clamp(int(std::lround(contentOffset().x / w)), 0, count_ - 1);
    if (index == current_) return;
    current_ = index;
    auto self = shared_from_this();
    if (auto d = pagingDelegate_.lock()) d->pagingViewDidChangePage(*this, index);
}

}  // namespace ui
