#include "info/CustomTableView.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/CustomDetailPage.h"
#include "info/ReplyRecords.h"
#include "info/NewsItem.h"
#include "foundation/Dispatch.h"
#include "net/Json.h"
#include "net/ReplyReader.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"

using foundation::Value;

namespace {

// The articles of a reply, when it has an "ArticleList" array.
Value* articleList(std::optional<Value>& reply) {
    if (!reply || !reply->isDictionary() || !reply->contains("ArticleList")) return nullptr;
    Value& list = reply->mutableDictionary()["ArticleList"];
    return list.isArray() ? &list : nullptr;
}

// The articles of the stored first page; none when none is stored or readable.
Value::Array storedArticles() {
    auto stored = info::storedReply(CustomTableView::kStoreKey);
    Value* list = articleList(stored);
    return list ? net::records(std::move(*list)) : Value::Array{};
}

bool isIntegerText(const std::string& text) {
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i >= text.size() || text.size() - i > 18) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

}  // namespace

CustomTableView::~CustomTableView() { cancelRequest(); }

double CustomTableView::rowHeightFor(std::int64_t cellType) {
    if (cellType >= 0 && cellType <= 2) return 60;
    if (cellType == 3) return 40;
    return 0;
}

std::int64_t CustomTableView::pageCountOf(const Value& pageInfo) {
    if (!pageInfo.isDictionary() || !pageInfo.contains("PageCount")) return 0;
    const Value& count = pageInfo["PageCount"];
    if (count.isInteger()) return count.intValue();
    if (count.isText() && isIntegerText(count.stringValue())) return std::stoll(count.stringValue());
    return 0;
}

void CustomTableView::viewDidLoad() {
    auto page = view();
    page->setBackgroundColor(ui::Color::black());
    const ui::Rect frame{0, 0, double(tableviewWidth), double(tableviewHeight)};
    page->setFrame(frame);
    auto table = tableView();
    table->setFrame(frame);
    installHeaderAndFooter(true);
    setLoadMoreTrigger(kLoadMoreTrigger);

    currentPage = 0;
    infoArray = Value::array();
    later(*this, &CustomTableView::getInfoList);
}

void CustomTableView::viewDidClose() { cancelRequest(); }

void CustomTableView::cancelRequest() {
    order_.cancelAll();
    request.reset();
    // The stored page a failure was to show is not shown either.
    storeReading_ = std::make_shared<int>(0);
}

void CustomTableView::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *view()); }

// ---- Requests

void CustomTableView::getInfoList() {
    // One request at a time: a reply still due for another page is dropped.
    cancelRequest();
    foundation::logURL(requestUrl);
    request = net::HttpRequest::make(requestUrl);
    PublicMethod::postRequest(*request, keyArray, valueArray);
    request->addPostValue("PageIndex", foundation::format("%d", int(currentPage)));
    request->setTimeout(kTimeout);
    // The rows are made where the reply is read; for a reply without a list,
    // from the stored first page.
    request->setRowMaker([](std::optional<Value> reply) {
        Articles articles;
        articles.pageCount = reply && reply->isDictionary() ? pageCountOf((*reply)["PageInfo"]) : 0;
        if (Value* list = articleList(reply)) {
            articles.listed = true;
            articles.records = net::records(std::move(*list));
        } else {
            articles.records = storedArticles();
        }
        return articles;
    });
    std::weak_ptr<CustomTableView> weak = sharedAs<CustomTableView>();
    order_.track(request, weak, &CustomTableView::requestFinished, &CustomTableView::requestFailed);
    request->startAsynchronous();
}

void CustomTableView::requestFinished(net::HttpRequest& r) {
    Articles articles = r.takeRows<Articles>().value_or(Articles{});
    if (articles.listed && currentPage != 0) {
        info::appendRows(infoArray, std::move(articles.records));
    } else {
        if (articles.listed) PublicMethod::setObject(Value(r.takeResponseText()), kStoreKey);
        info::replaceRows(infoArray, std::move(articles.records));
    }
    pageCount = articles.pageCount;
    if (infoArray.count() == 0) toast("暂无数据");
    // Any count a reply gives, the least integer too, is compared without overflow.
    setCanLoadMore(currentPage + 1 < pageCount);
    footer->infoLabel()->setHidden(!canLoadMore());
    tableView()->reloadData();
}

void CustomTableView::requestFailed(net::HttpRequest&) {
    toast("网络连接不畅");
    // The stored first page is read on a reply reader (it may be megabytes),
    // unless another request or the page's close comes first.
    std::weak_ptr<CustomTableView> weak = sharedAs<CustomTableView>();
    std::weak_ptr<int> reading = storeReading_;
    net::ReplyReader::shared().work(storeReading_, [weak, reading] {
        const bool stored = PublicMethod::getObjectForKey(kStoreKey).isText();
        auto articles = std::make_shared<Value::Array>(stored ? storedArticles() : Value::Array{});
        foundation::dispatchMain([weak, reading, stored, articles] {
            auto self = weak.lock();
            if (self && !reading.expired()) self->showStoredArticles(stored, std::move(*articles));
        });
    });
}

void CustomTableView::showStoredArticles(bool stored, Value::Array articles) {
    if (!stored) return;
    info::replaceRows(infoArray, std::move(articles));
    pageCount = 1;
    if (infoArray.count() == 0) toast("暂无信息");
    setCanLoadMore(false);
    tableView()->reloadData();
}

// ---- Refresh and load-more

// Refresh and load-more complete at once, without waiting for the reply;
// until that reply no further page is asked, so that each page follows the
// one before it (a second request would cancel the first and skip its page).
void CustomTableView::addItemsOnTop() {
    currentPage = 0;
    later(*this, &CustomTableView::getInfoList);
    setCanLoadMore(false);
    footer->infoLabel()->setHidden(true);
    refreshCompleted();
}

void CustomTableView::addItemsOnBottom() {
    currentPage += 1;
    later(*this, &CustomTableView::getInfoList);
    setCanLoadMore(false);
    loadMoreCompleted();
}

void CustomTableView::pinHeaderView() {
    DemoListPage::pinHeaderView();
    header->title()->setText("请稍后...");
}

void CustomTableView::refresh() { later(*this, &CustomTableView::addItemsOnTop); }

void CustomTableView::willBeginLoadingMore() {
    DemoListPage::willBeginLoadingMore();
    footer->infoLabel()->setText("释放开始加载...");
}

void CustomTableView::loadMore() { later(*this, &CustomTableView::addItemsOnBottom); }

// ---- Rows

int CustomTableView::numberOfRows(ui::TableView&, int) { return int(infoArray.count()); }

double CustomTableView::heightForRow(ui::TableView&, ui::IndexPath) { return rowHeightFor(tableViewCellType); }

std::shared_ptr<ui::TableViewCell> CustomTableView::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "Cell");
    const std::size_t row = std::size_t(ip.row);
    cell->textLabel().setText(row < infoArray.count() ? NewsItem::field(infoArray[row], "Name") : std::string());
    return cell;
}

void CustomTableView::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    auto nav = superNav.lock();
    if (!nav) nav = navigationController();
    if (!nav) return;
    auto detail = std::make_shared<CustomDetailPage>();
    detail->setUrlStr(AppConfig::current().articlePageURL);
    nav->pushViewController(detail, true);
}
