#include "info/CustomTableView.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/CustomDetailPage.h"
#include "info/NewsItem.h"
#include "net/Json.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"

using foundation::Value;

namespace {

// The articles of a reply, when it has an "ArticleList" array.
const Value* articleList(const std::optional<Value>& reply) {
    if (!reply || !reply->isDictionary() || !reply->contains("ArticleList")) return nullptr;
    const Value& list = (*reply)["ArticleList"];
    return list.isArray() ? &list : nullptr;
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
    if (!request) return;
    request->clearCallbacks();
    request->cancel();
    request.reset();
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
    std::weak_ptr<CustomTableView> weak = sharedAs<CustomTableView>();
    request->setOnFinish([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFinished(r);
    });
    request->setOnFailure([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFailed(r);
    });
    request->startAsynchronous();
}

Value CustomTableView::storedArticles() {
    const Value stored = PublicMethod::getObjectForKey(kStoreKey);
    if (!stored.isText()) return Value::array();
    const auto reply = net::parseJson(stored.stringValue());
    const Value* list = articleList(reply);
    return list ? *list : Value::array();
}

void CustomTableView::requestFinished(net::HttpRequest& r) {
    const auto reply = r.takeResponseJson();
    Value articles = Value::array();
    if (const Value* list = articleList(reply)) {
        if (currentPage == 0) {
            infoArray = Value::array();
            PublicMethod::setObject(Value(r.responseString()), kStoreKey);
        }
        articles = *list;
    } else {
        infoArray = Value::array();
        articles = storedArticles();
    }
    pageCount = reply && reply->isDictionary() ? pageCountOf((*reply)["PageInfo"]) : 0;
    for (const auto& item : net::records(articles)) infoArray.append(item);
    if (infoArray.count() == 0) toast("暂无数据");
    // Any count a reply gives, the least integer too, is compared without overflow.
    setCanLoadMore(currentPage + 1 < pageCount);
    footer->infoLabel()->setHidden(!canLoadMore());
    tableView()->reloadData();
}

void CustomTableView::requestFailed(net::HttpRequest&) {
    toast("网络连接不畅");
    if (!PublicMethod::getObjectForKey(kStoreKey).isText()) return;
    infoArray = Value::array();
    const Value stored = storedArticles();
    for (const auto& item : net::records(stored)) infoArray.append(item);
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
