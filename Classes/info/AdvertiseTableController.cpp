/*
 * Pages through the advert list of queryType_ and shows each advert as an AdvertiseTableCell. A
 * pull-down schedules addItemsOnTop and a scroll to the end schedules addItemsOnBottom. Each of
 * these cancels the running request, sets currentPage and schedules getInfoList. getInfoList
 * builds the URL, turns the reply into an Adverts where it is read, and has order_ route the
 * outcome to requestFinished or requestFailed through a weak pointer. requestFinished replaces the
 * rows for page 1 and appends them for later pages, then decides whether more can load.
 */
#include "info/AdvertiseTableController.h"

#include <random>

#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/AdvertItem.h"
#include "info/AdvertiseTableCell.h"
#include "info/ReplyRecords.h"
#include "shell/PublicMethodRequests.h"
#include "shell/URLEncoding.h"

using foundation::format;

// Cancelling here keeps a pending reply from reaching a destroyed controller.
AdvertiseTableController::~AdvertiseTableController() { cancelRequest(); }

std::optional<std::string> AdvertiseTableController::requestURL() const {
    const int page = int(currentPage);
    if (queryType_ == "City") return PublicMethod::getCityAdvertise(page, AdvertItem::kPageSize);
    if (queryType_ == "Station") {
        const auto it = queryFilter_.find("StationID");
        // With no "StationID" in the filter, an empty id is escaped and sent.
        const std::string stationID = it == queryFilter_.end() ? std::string() : it->second;
        return PublicMethod::getStationAdvertise(URLEncodedString(stationID), page, AdvertItem::kPageSize);
    }
    // For any other type there is no URL, so getInfoList returns without asking anything.
    return std::nullopt;
}

// Gives, for example, "14:05 4821": the wall-clock time followed by a number from 0 to 99999. The
// generator is seeded once per process.
std::string AdvertiseTableController::createRandomValue() {
    static std::mt19937 random{std::random_device{}()};
    return format("%@ %d", foundation::formatDate(foundation::wallNow(), "HH:mm"), int(random() % 100000));
}

void AdvertiseTableController::loadView() {
    RefreshTableController::loadView();
    view()->setBackgroundColor(ui::Color::clear());
}

void AdvertiseTableController::viewDidLoad() {
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::SeparatorStyle::None);
    installHeaderAndFooter(true);
    currentPage = 1;
    aryData = foundation::Value::array();
    // The first page goes through the same path as a pull-down.
    later(*this, &AdvertiseTableController::addItemsOnTop);
}

void AdvertiseTableController::viewDidClose() { cancelRequest(); }

void AdvertiseTableController::cancelRequest() {
    order_.cancelAll();
    // Dropping formRequest as well means requestURL's caller never sees a cancelled request as the
    // current one.
    formRequest.reset();
}

// ---- Requests

void AdvertiseTableController::getInfoList() {
    // One request at a time: a page still due for an older request is dropped.
    cancelRequest();
    const auto url = requestURL();
    if (!url) return;
    foundation::logURL(*url);
    // The reply decides between replace and append from this copy, not from currentPage.
    requestedPage_ = currentPage;
    formRequest = net::HttpRequest::make(*url);
    formRequest->setTimeout(AdvertItem::kTimeout);
    // The adverts are made where the reply is read.
    formRequest->setRowMaker([](std::optional<foundation::Value> reply) {
        Adverts adverts;
        // A reply that is missing, not an object or has no "success" leaves counts false, so
        // requestFinished ignores it.
        if (!reply || !reply->isDictionary() || !reply->contains("success")) return adverts;
        adverts.counts = true;
        // The "data" member is moved out of the reply, not copied.
        adverts.page = info::recordPage(std::move(reply->mutableDictionary()["data"]));
        return adverts;
    });
    std::weak_ptr<AdvertiseTableController> weak = sharedAs<AdvertiseTableController>();
    order_.track(formRequest, weak, &AdvertiseTableController::requestFinished, &AdvertiseTableController::requestFailed);
    formRequest->startAsynchronous();
}

void AdvertiseTableController::requestFinished(net::HttpRequest& r) {
    // When the reply yields no rows, the default Adverts has counts false.
    Adverts adverts = r.takeRows<Adverts>().value_or(Adverts{});
    if (!adverts.counts) return;
    if (requestedPage_ == 1) {
        info::replaceRows(aryData, std::move(adverts.page.records));
    } else {
        info::appendRows(aryData, std::move(adverts.page.records));
    }
    // A listed page of 5 adverts allows another page, while a page of 3 stops paging until the
    // next pull-down.
    setCanLoadMore(adverts.page.listed && adverts.page.elements >= std::size_t(AdvertItem::kPageSize));
    tableView()->reloadData();
}

void AdvertiseTableController::requestFailed(net::HttpRequest&) {
    // Silent: the rows stay, and no further page comes until a pull-down.
}

void AdvertiseTableController::addItemsOnTop() {
    // The page number changes: a page still due would land on the wrong rows.
    cancelRequest();
    currentPage = 1;
    later(*this, &AdvertiseTableController::getInfoList);
    // Loading more stays off until the reply decides whether a full page came back.
    setCanLoadMore(false);
    footer->infoLabel()->setHidden(true);
    refreshCompleted();
}

void AdvertiseTableController::addItemsOnBottom() {
    cancelRequest();
    // For example, page 1 becomes 2, requestedPage_ becomes 2, and the reply is appended.
    currentPage += 1;
    later(*this, &AdvertiseTableController::getInfoList);
    setCanLoadMore(false);
    loadMoreCompleted();
}

// Both entry points only schedule the work rather than doing it inside the pull or scroll
// callback.
void AdvertiseTableController::refresh() { later(*this, &AdvertiseTableController::addItemsOnTop); }
void AdvertiseTableController::loadMore() { later(*this, &AdvertiseTableController::addItemsOnBottom); }
void AdvertiseTableController::didEndLoadingMore() { footer->showLoaded(false); }

// ---- Rows

int AdvertiseTableController::numberOfRows(ui::TableView&, int) { return int(aryData.count()); }

// Every row has the cell's fixed height of 120.
double AdvertiseTableController::heightForRow(ui::TableView&, ui::IndexPath) { return AdvertiseTableCell::kHeight; }

std::shared_ptr<ui::TableViewCell> AdvertiseTableController::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<AdvertiseTableCell>(
        table.dequeueReusableCell(AdvertiseTableCell::kReuseIdentifier));
    // When no cell is free for reuse, a new one is made.
    if (!cell) cell = std::make_shared<AdvertiseTableCell>();
    // The query type must be set before initCell so the row's click counts use the right location.
    cell->setQueryType(queryType_);
    const std::size_t row = std::size_t(ip.row);
    // A row index past the data gets an empty Value, so its fields all read "".
    cell->initCell(row < aryData.count() ? aryData[row] : foundation::Value());
    return cell;
}

// The selection is cleared at once; rows act only through their buttons.
void AdvertiseTableController::didSelectRow(ui::TableView& table, ui::IndexPath ip) { table.deselectRow(ip, false); }
