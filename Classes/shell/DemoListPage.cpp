/*
 * Forwards each refresh and load-more hook to the matching state of the header or footer view,
 * skipping whichever view was never made.
 */
#include "shell/DemoListPage.h"

void DemoListPage::installHeaderAndFooter(bool withHeader) {
    if (withHeader) {
        header = std::make_shared<DemoTableHeaderView>();
        setHeaderView(header);
    }
    footer = std::make_shared<DemoTableFooterView>();
    setFooterView(footer);
}

void DemoListPage::headerViewDidPull(double, bool willRefresh) {
    if (header) header->showPulled(willRefresh);
}

void DemoListPage::pinHeaderView() {
    if (header) header->showRefreshing();
}

void DemoListPage::unpinHeaderView() {
    if (header) header->showRefreshed();
}

void DemoListPage::footerViewDidApproach() {
    if (footer) footer->showNearEnd();
}

void DemoListPage::willBeginLoadingMore() {
    if (footer) footer->showLoading();
}

void DemoListPage::didEndLoadingMore() {
    // canLoadMore is read after loading has ended, so the footer reflects the state the page has
    // just reached.
    if (footer) footer->showLoaded(canLoadMore());
}
