#pragma once

// A horizontal pager: one page per index, side by side, each as wide and high
// as the pager; the rider swipes from page to page and the swipe settles on a
// whole page. The data source gives the number of pages and the view of page
// i; a page's view is asked for only when the page comes into view (nothing
// is built ahead) and is let go once the page is out of view again, so it may
// be asked for again when it returns. The delegate hears of the current page
// once a swipe has settled on another page. Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "ui/ScrollView.h"

namespace ui {

class PagingView;

class PagingViewDataSource {
public:
    virtual ~PagingViewDataSource() = default;
    virtual int numberOfPages(PagingView&) = 0;
    // The view of the page at index (0 <= index < numberOfPages); the pager frames it.
    virtual std::shared_ptr<View> viewForPage(PagingView&, int index) = 0;
};

class PagingViewDelegate {
public:
    virtual ~PagingViewDelegate() = default;
    // A swipe settled on another page than before.
    virtual void pagingViewDidChangePage(PagingView&, int /*index*/) {}
};

class PagingView : public ScrollView {
public:
    explicit PagingView(Rect frame = {});
    ~PagingView() override;

    void setDataSource(std::weak_ptr<PagingViewDataSource> d) { dataSource_ = std::move(d); }
    void setPagingDelegate(std::weak_ptr<PagingViewDelegate> d) { pagingDelegate_ = std::move(d); }

    // Asks the data source again for the number of pages and builds the
    // pages in view anew; the current page is kept, clamped to the count.
    void reloadData();
    int pageCount() const { return count_; }
    // 0 with no pages.
    int currentPage() const { return current_; }
    // Shows page index (clamped to the pages), without a report to the
    // delegate. Called before the first reloadData, it names the page that
    // load builds first, and no other.
    void setCurrentPage(int index, bool animated = false);

    // The view of page index while it is built, else nullptr.
    std::shared_ptr<View> pageView(int index) const;
    // The indexes of the pages built now, in order.
    std::vector<int> builtPages() const;

protected:
    void didScroll() override;
    void frameSizeChanged(Size oldSize) override;

private:
    class Watcher;
    void layoutPages();
    void settled();
    Rect pageFrame(int index) const;

    std::weak_ptr<PagingViewDataSource> dataSource_;
    std::weak_ptr<PagingViewDelegate> pagingDelegate_;
    std::shared_ptr<Watcher> watcher_;
    std::map<int, std::shared_ptr<View>> pages_;
    int count_ = 0;
    int current_ = 0;
    bool loaded_ = false;
};

}  // namespace ui
