#pragma once

// The app's list pages with the pull-to-refresh header and the load-more
// footer that they all show: the base's hooks drive the two views, so that a
// page only loads (refresh, loadMore) and says when it is done. A page that
// has no header (or no footer) simply makes none; the hooks then leave it
// alone. A page overrides a hook only where it shows something else.
// Main thread only.

#include <memory>

#include "foundation/Dispatch.h"
#include "shell/DemoTableFooterView.h"
#include "shell/DemoTableHeaderView.h"
#include "ui/RefreshTableController.h"

class DemoListPage : public ui::RefreshTableController {
public:
    // Present once installed (installHeaderAndFooter), as the rider sees them.
    std::shared_ptr<DemoTableHeaderView> header;
    std::shared_ptr<DemoTableFooterView> footer;

    // Runs page's operation on the next pass of the main loop, while the page
    // lives and is open. Any page may use it, list or not.
    template <class Page>
    static void later(Page& page, void (Page::*operation)()) {
        std::weak_ptr<Page> weak = page.template sharedAs<Page>();
        foundation::dispatchMain([weak, operation] {
            auto self = weak.lock();
            if (self && !self->isClosed()) ((*self).*operation)();
        });
    }

protected:
    // Makes the footer, and the header when asked, and sets them on the list.
    void installHeaderAndFooter(bool withHeader);

    void headerViewDidPull(double depth, bool willRefresh) override;
    void pinHeaderView() override;
    void unpinHeaderView() override;
    void footerViewDidApproach() override;
    void willBeginLoadingMore() override;
    // The footer's text stays while a further page can be loaded.
    void didEndLoadingMore() override;
};
