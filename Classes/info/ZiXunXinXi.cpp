/*
 * Lists news, or the notices of one line or one station, depending on which ID mode() finds set.
 * viewDidLoad shows a loading overlay and defers getInfoList. getInfoList cancels any earlier
 * request, records requestedPage_ and starts an asynchronous request whose reply is turned into a
 * Page. requestFinished replaces the rows for page 1 and appends them for later pages, then hides
 * the overlay. Pull-down and pull-up reach addItemsOnTop and addItemsOnBottom through refresh and
 * loadMore. A selected row is marked read and opens AdvertisingDetail with a copy of all the
 * items.
 */
#include "info/ZiXunXinXi.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/AdvertisingDetail.h"
#include "info/NewsItem.h"
#include "info/ReplyRecords.h"
#include "info/ZiXunCell.h"
#include "net/Json.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/URLEncoding.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

using foundation::format;

ZiXunXinXi::~ZiXunXinXi() { cancelRequest(); }

ZiXunXinXi::Mode ZiXunXinXi::mode() const {
    // The route wins when both IDs are set, and an empty ID counts as unset.
    if (routeID_ && !routeID_->empty()) return Mode::LineNotices;
    if (stationID_ && !stationID_->empty()) return Mode::StationNotices;
    return Mode::News;
}

// Notices have one address that ignores currentPage, with the other ID left empty (route "12"
// gives "...RouteID=12&StationID="); only news is fetched page by page.
std::string ZiXunXinXi::requestURL() const {
    switch (mode()) {
    case Mode::LineNotices:
        return format("%@RouteID=%@&StationID=%@", PublicMethod::getNewInfoNP(), URLEncodedString(*routeID_), "");
    case Mode::StationNotices:
        return format("%@RouteID=%@&StationID=%@", PublicMethod::getNewInfoNP(), "", URLEncodedString(*stationID_));
    case Mode::News:
        break;
    }
    return PublicMethod::getNewsPageUrl(int(currentPage));
}

void ZiXunXinXi::viewDidLoad() {
    // A line's notices show no news bar and run no news timer.
    setShowsNewsBar(mode() != Mode::LineNotices);
    NewsBarPage::viewDidLoad();
    PublicMethod::setBgImage(*view());
    if (mode() == Mode::LineNotices) {
        PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "线路公告");
    } else {
        PublicMethod::setNavTitleBar(*this, "资讯消息");
    }
    // The list fills the page's view, which ends at the bottom of the screen
    // below the bar, so that its last rows can be reached.
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    installHeaderAndFooter(true);

    currentPage = 1;
    items = foundation::Value::array();
    // The overlay stays until requestFinished or requestFailed hides it.
    ui::ProgressOverlay::showIn(view(), "加载中...");
    later(*this, &ZiXunXinXi::getInfoList);
}

void ZiXunXinXi::viewWillAppear(bool animated) {
    // Items read in the pager lose their unread mark.
    tableView()->reloadData();
    NewsBarPage::viewWillAppear(animated);
}

void ZiXunXinXi::viewDidDisappear(bool animated) { NewsBarPage::viewDidDisappear(animated); }

void ZiXunXinXi::viewDidClose() {
    NewsBarPage::viewDidClose();
    cancelRequest();
}

// The pointer is reset after the cancel, so a later call finds no request and returns at once.
void ZiXunXinXi::cancelRequest() {
    if (!request) return;
    request->clearCallbacks();
    request->cancel();
    request.reset();
}

void ZiXunXinXi::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *view()); }

// ---- Requests

void ZiXunXinXi::getInfoList() {
    const std::string url = requestURL();
    foundation::logURL(url);
    // One request at a time: a reply still due for another page is dropped.
    cancelRequest();
    // requestFinished decides between replace and append from requestedPage_, not currentPage, so
    // a later change to the page cannot flip the choice for this reply.
    requestedPage_ = currentPage;
    request = net::HttpRequest::make(url);
    request->setTimeout(kTimeout);
    // The items are taken from the reply where it is read.
    request->setRowMaker([](std::optional<foundation::Value> reply) {
        Page page;
        // Only an array of items counts.
        page.usable = reply && reply->isArray();
        if (page.usable) {
            // The items are counted before the array is turned into records.
            page.elements = reply->count();
            page.items = net::records(std::move(*reply));
        }
        return page;
    });
    std::weak_ptr<ZiXunXinXi> weak = sharedAs<ZiXunXinXi>();
    request->setOnFinish([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFinished(r);
    });
    request->setOnFailure([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFailed(r);
    });
    request->startAsynchronous();
}

void ZiXunXinXi::requestFinished(net::HttpRequest& r) {
    Page page = r.takeRows<Page>().value_or(Page{});
    // Anything but an array of items leaves the rows as they are.
    if (page.usable) {
        if (requestedPage_ == 1) {
            info::replaceRows(items, std::move(page.items));
        } else {
            info::appendRows(items, std::move(page.items));
        }
    }
    // The toast shows whenever the list ends up empty, including when page 1 brought an empty
    // array.
    if (items.count() == 0) toast("暂无数据");
    // More is offered only when isPaged() holds and the reply was an array with at least one item;
    // an empty array for page 3 ends loading.
    setCanLoadMore(isPaged() && page.usable && page.elements > 0);
    footer->infoLabel()->setHidden(!canLoadMore());
    tableView()->reloadData();
    ui::ProgressOverlay::hideIn(view());
}

// A failure leaves the rows as they were and only hides the overlay.
void ZiXunXinXi::requestFailed(net::HttpRequest&) {
    toast("网络连接不畅");
    ui::ProgressOverlay::hideIn(view());
}

void ZiXunXinXi::addItemsOnTop() {
    // getInfoList runs directly here and its request is asynchronous, so load-more stays off until
    // the reply decides.
    currentPage = 1;
    getInfoList();
    setCanLoadMore(false);
    footer->infoLabel()->setHidden(true);
    refreshCompleted();
}

void ZiXunXinXi::addItemsOnBottom() {
    currentPage += 1;
    getInfoList();
    setCanLoadMore(false);
    loadMoreCompleted();
}

void ZiXunXinXi::refresh() { later(*this, &ZiXunXinXi::addItemsOnTop); }
void ZiXunXinXi::loadMore() { later(*this, &ZiXunXinXi::addItemsOnBottom); }

// ---- Rows

int ZiXunXinXi::numberOfRows(ui::TableView&, int) { return int(items.count()); }

double ZiXunXinXi::heightForRow(ui::TableView&, ui::IndexPath) { return ZiXunCell::kHeight; }

std::shared_ptr<ui::TableViewCell> ZiXunXinXi::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    // A reused cell is taken by identifier; a new ZiXunCell is made when none comes back or the
    // one that comes back is of another class.
    auto cell = std::dynamic_pointer_cast<ZiXunCell>(table.dequeueReusableCell(ZiXunCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ZiXunCell>();
    const foundation::Value& item = items[std::size_t(ip.row)];
    cell->setTitle(NewsItem::field(item, "Title"), NewsItem::field(item, "Content"),
                   NewsItem::field(item, "RealeaseTime"), item);
    return cell;
}

void ZiXunXinXi::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    // The visible cell loses its mark at once; the reload in viewWillAppear later redraws rows
    // from the stored read flags.
    if (auto cell = std::dynamic_pointer_cast<ZiXunCell>(table.cellForRow(ip))) cell->showRead(true);
    table.deselectRow(ip, true);
    const std::size_t row = std::size_t(ip.row);
    // A row past the end of items, for example after a shorter page replaced the list, opens
    // nothing.
    if (row >= items.count()) return;
    auto detail = std::make_shared<AdvertisingDetail>();
    detail->setContentDict(items[row]);
    // The pager keeps its own copy: a reply landing meanwhile changes nothing there.
    detail->setInfoArray(items);
    detail->setCurrentIndex(row);
    // Without a navigation controller the detail is built but never shown.
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}
