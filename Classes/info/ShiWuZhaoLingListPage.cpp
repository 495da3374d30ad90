/*
 * Loads the lost-and-found list one page at a time. getInfoList starts a synchronous request for
 * currentPage, the request's row maker turns the reply into records where the reply is read, and
 * requestFinished replaces or extends items from them. Refresh and load-more go through
 * addItemsOnTop and addItemsOnBottom, which set currentPage and queue getInfoList. The page-1
 * reply text is kept under storeKey(1), and the row maker falls back to it when a fresh page 1 is
 * not a readable array. At most one request is held.
 */
#include "info/ShiWuZhaoLingListPage.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/ShiWuZhaoLingCell.h"
#include "info/ShiWuZhaoLingListDetailViewController.h"
#include "info/ReplyRecords.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

using foundation::format;

// Page 1 gives "infoListPage_array_1".
std::string ShiWuZhaoLingListPage::storeKey(std::int64_t page) { return format("infoListPage_array_%d", page); }

// The held request is cancelled with its handlers cleared when the page is destroyed.
ShiWuZhaoLingListPage::~ShiWuZhaoLingListPage() { cancelRequest(); }

void ShiWuZhaoLingListPage::viewDidLoad() {
    NewsBarPage::viewDidLoad();
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBar(*this, "失物招领");
    // The list fills the page's view, which ends at the bottom of the screen
    // below the bar, so that its last rows can be reached.
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::SeparatorStyle::None);
    installHeaderAndFooter(true);

    // Each first load starts from page 1 with an empty list, and the request is queued with later
    // rather than run here.
    currentPage = 1;
    items = foundation::Value::array();
    ui::ProgressOverlay::showIn(view(), "加载中...");
    later(*this, &ShiWuZhaoLingListPage::getInfoList);
}

void ShiWuZhaoLingListPage::viewWillAppear(bool animated) { NewsBarPage::viewWillAppear(animated); }

void ShiWuZhaoLingListPage::viewDidDisappear(bool animated) { NewsBarPage::viewDidDisappear(animated); }

void ShiWuZhaoLingListPage::viewDidClose() {
    NewsBarPage::viewDidClose();
    cancelRequest();
}

void ShiWuZhaoLingListPage::cancelRequest() {
    if (!request) return;
    request->clearCallbacks();
    request->cancel();
    request.reset();
}

void ShiWuZhaoLingListPage::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *view()); }

// ---- Requests

void ShiWuZhaoLingListPage::getInfoList() {
    const std::string url = format("%@Index=%d", PublicMethod::getShiWuZhaoLingInfo(), currentPage);
    foundation::logURL(url);
    // Any earlier request loses its handlers and is cancelled first, so its reply cannot reach
    // items.
    cancelRequest();
    request = net::HttpRequest::make(url);
    request->setTimeout(kTimeout);
    // The rows are made where the reply is read; for an unreadable first
    // page, from the kept one.
    request->setRowMaker([first = currentPage == 1](std::optional<foundation::Value> reply) {
        Rows rows;
        if (reply && reply->isArray()) {
            rows.page = info::recordPage(std::move(*reply));
        } else if (first) {
            auto stored = info::storedReply(storeKey(1));
            if (stored && stored->isArray()) {
                rows.fromStore = true;
                rows.page = info::recordPage(std::move(*stored));
            }
        }
        return rows;
    });
    std::weak_ptr<ShiWuZhaoLingListPage> weak = sharedAs<ShiWuZhaoLingListPage>();
    request->setOnFinish([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFinished(r);
    });
    request->setOnFailure([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFailed(r);
    });
    auto running = request;  // the handlers may replace the held request
    running->startSynchronous();
}

void ShiWuZhaoLingListPage::requestFinished(net::HttpRequest& r) {
    // A request with no rows to take reads as empty rows: not listed, and nothing more to load.
    Rows rows = r.takeRows<Rows>().value_or(Rows{});
    // Paging goes on only while a page brings records; a page with none ends load-more.
    const bool more = !rows.page.records.empty();
    if (rows.page.listed && !rows.fromStore) {
        if (currentPage == 1) {
            // Only a fresh, readable page 1 is kept, as its raw reply text, for a later page 1
            // that cannot be read.
            PublicMethod::setObject(foundation::Value(r.takeResponseText()), storeKey(1));
            info::replaceRows(items, std::move(rows.page.records));
        } else {
            info::appendRows(items, std::move(rows.page.records));
        }
    } else if (rows.page.listed) {
        // An unreadable first page: the stored one stands in for it, in place
        // of the rows shown (never below them, which would double them).
        info::replaceRows(items, std::move(rows.page.records));
    }
    // The toast appears only when nothing is shown at all, not when just the latest page was
    // empty.
    if (items.count() == 0) toast("暂无数据");
    setCanLoadMore(more);
    // The footer's label shows only while more pages may follow.
    footer->infoLabel()->setHidden(!canLoadMore());
    tableView()->reloadData();
    ui::ProgressOverlay::hideIn(view());
}

void ShiWuZhaoLingListPage::requestFailed(net::HttpRequest&) {
    toast("网络连接不畅");
    ui::ProgressOverlay::hideIn(view());
}

void ShiWuZhaoLingListPage::addItemsOnTop() {
    // Refresh turns load-more off until the reply decides it again.
    currentPage = 1;
    later(*this, &ShiWuZhaoLingListPage::getInfoList);
    setCanLoadMore(false);
    footer->infoLabel()->setHidden(true);
    refreshCompleted();
}

void ShiWuZhaoLingListPage::addItemsOnBottom() {
    // If the next page brings no records, canLoadMore stays off after requestFinished.
    currentPage += 1;
    later(*this, &ShiWuZhaoLingListPage::getInfoList);
    setCanLoadMore(false);
    loadMoreCompleted();
}

void ShiWuZhaoLingListPage::refresh() { later(*this, &ShiWuZhaoLingListPage::addItemsOnTop); }
void ShiWuZhaoLingListPage::loadMore() { later(*this, &ShiWuZhaoLingListPage::addItemsOnBottom); }

// ---- Rows

int ShiWuZhaoLingListPage::numberOfRows(ui::TableView&, int) { return int(items.count()); }

double ShiWuZhaoLingListPage::heightForRow(ui::TableView&, ui::IndexPath) { return ShiWuZhaoLingCell::kHeight; }

std::shared_ptr<ui::TableViewCell> ShiWuZhaoLingListPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell =
        std::dynamic_pointer_cast<ShiWuZhaoLingCell>(table.dequeueReusableCell(ShiWuZhaoLingCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ShiWuZhaoLingCell>();
    // Rows are numbered from 1 for setCellInfo, which does not show the number.
    cell->setCellInfo(items[std::size_t(ip.row)], ip.row + 1);
    return cell;
}

void ShiWuZhaoLingListPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    // A row index past the end of items opens nothing.
    if (std::size_t(ip.row) >= items.count()) return;
    auto detail = std::make_shared<ShiWuZhaoLingListDetailViewController>();
    detail->setContentDict(items[std::size_t(ip.row)]);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}
