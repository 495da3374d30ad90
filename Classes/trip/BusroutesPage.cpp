/*
 * Builds the plan list page: on load it draws three sort tabs with a sliding indicator and a
 * table, then sends a synchronous POST to the transfer-plan service at the URL from requestURL.
 * The reply's XML becomes plans and row heights inside the request's row maker, so requestFinished
 * only swaps them into lists_ and heights_ and reloads the table, while a failure shows an alert.
 * Each tab press moves the indicator, lets go of the current plans, changes sortType_ and asks
 * again. Rows and the share text read lists_ by plan index, and a selected row hands that same
 * lists_ to a detail page.
 */
#include "trip/BusroutesPage.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/TravellingRouteTableView.h"
#include "net/ReplyReader.h"
#include "net/Xml.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodRequests.h"
#include "trip/BusroutesPageCell.h"
#include "trip/BusroutesPageDetail.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

using foundation::Value;

namespace {

constexpr const char* kCity = "柯岚市";

// A point as it goes into the query: each side of its first "," escaped,
// joined by a raw ",". Decimal coordinates come out unchanged.
std::string pointParameter(const std::string& point) {
    // Only the first comma splits: "1,2,3" becomes escape("1") + "," + escape("2,3"), so any later
    // comma stays escaped inside the second half.
    const auto comma = point.find(',');
    // A point with no comma is escaped whole, with no raw separator.
    if (comma == std::string::npos) return URLEncodedString(point);
    return URLEncodedString(std::string_view(point).substr(0, comma)) + "," +
           URLEncodedString(std::string_view(point).substr(comma + 1));
}

// The sort word of each tab, by tag.
const char* sortWord(int tag) {
    // Tag 2 (较快捷) and any unknown tag give "subway", the word that viewDidLoad also starts with,
    // so the first request and tab 2 ask for the same order.
    switch (tag) {
    case 3: return "nonstop";
    case 4: return "shortWalk";
    default: return "subway";
    }
}

// The plans of a reply and their rows' heights, made where it is read.
struct PlanRows {
    // Built inside the request's row maker so that requestFinished only has to move it.
    plans::PlanReply reply;
    // One entry per plan in reply.lists->itemDict, each BusroutesPageCell::kHeight.
    std::vector<double> heights;
};

}  // namespace

// The requests tracked by order_ are cancelled before the plans they would replace are let go;
// heights_ is moved out so the shared reply reader takes it.
BusroutesPage::~BusroutesPage() {
    order_.cancelAll();
    plans::letGo(lists_);
    net::ReplyReader::shared().letGo(std::move(heights_));
}

std::string BusroutesPage::requestURL(const std::string& beginPoint, const std::string& overPoint,
                                      const std::string& sortType) {
    // The base API string already carries its query, so the parameters are appended, each starting
    // with "&"; kCity and the sort word are escaped whole, the points through pointParameter.
    return PublicMethod::getChuXingGongJiaoApi() +
           foundation::format("&city=%@&orig=%@&dest=%@&sort=%@", URLEncodedString(kCity), pointParameter(beginPoint),
                              pointParameter(overPoint), URLEncodedString(sortType));
}

// ---- Life cycle

void BusroutesPage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "公交线路");
    // Matches tab 2 at x 10, which is where the indicator starts.
    sortType_ = "subway";
    plans::letGo(lists_);

    // Indicator at x 10 under the first tab; tabBtnPressed slides it to 110 or 210.
    indicator_ = std::make_shared<ui::ImageView>(ui::Rect{10, 34, 100, 2});
    indicator_->setImageNamed("btn_bg.png");
    indicator_->setTag(1);
    view()->addSubview(indicator_);
    addTab(2, 10, "较快捷");
    addTab(3, 110, "少换乘");
    addTab(4, 210, "少步行");

    const double height = ui::Screen::main().bounds().height();
    // Starts at y 55 under the tabs and is height - 154 tall, so it ends 99 points above the
    // screen's bottom.
    tableview_ = std::make_shared<ui::TableView>(ui::Rect{0, 55, 320, height - 154}, ui::TableStyle::Plain);
    tableview_->setBackgroundColor(ui::Color::clear());
    tableview_->setSeparatorStyle(ui::SeparatorStyle::None);
    tableview_->setClipsToBounds(true);
    // The page registers itself through shared pointers, so it must already be owned by one when
    // viewDidLoad runs.
    auto self = sharedAs<BusroutesPage>();
    tableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableview_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableview_);

    // The first request uses the default sort and the points set before the push.
    getCountiesFromUrlByProvinceId();

    // Item order matters: menuDidSelectItem treats index 0 as share and index 1 as feedback.
    menu_ = PublicMethod::initPopupMenu(*this, {"分享", "意见反馈"}, {"share_btn.png", "advice_btn.png"}, true);
}

void BusroutesPage::addTab(int tag, double x, const std::string& title) {
    auto tab = std::make_shared<ui::Button>(ui::Rect{x, 4, 100, 40});
    tab->setTag(tag);
    tab->setTitle(title);
    tab->setTitleColor(ui::Color::black());
    tab->setFont(ui::Font::system(16));
    // Every tab goes to tabBtnPressed, which derives both the sort word and the indicator's x from
    // the tag.
    tab->addTarget(sharedAs<BusroutesPage>(), &BusroutesPage::tabBtnPressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(tab);
}

// ---- The request

void BusroutesPage::getCountiesFromUrlByProvinceId() {
    // Built from sortType_ as it is now, so a tab press must set it before calling.
    const std::string url = requestURL(beginPoint_, overPoint_, sortType_);
    foundation::logURL(url);
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setPost(true);
    formRequest_->setTimeout(5);
    // XML, which names its own encoding; the plans are read where it is read.
    formRequest_->setXmlRowMaker([](std::unique_ptr<net::XmlDocument> document) {
        // Runs where the reply is read; with 3 plans the heights become {50, 50, 50}.
        PlanRows rows{plans::makePlanReply(document.get()), {}};
        rows.heights.assign(rows.reply.lists->itemDict.size(), BusroutesPageCell::kHeight);
        return rows;
    });
    std::weak_ptr<BusroutesPage> weak = sharedAs<BusroutesPage>();
    // A request of another tab replaces this one's, read or not.
    order_.track(formRequest_, weak, &BusroutesPage::requestFinished, &BusroutesPage::requestFailed);
    auto request = formRequest_;  // kept while it runs, whatever the callbacks do
    request->startSynchronous();
}

void BusroutesPage::requestFinished(net::HttpRequest& request) {
    // A request with no rows gives a default PlanRows, so heights_ becomes empty.
    auto rows = request.takeRows<PlanRows>().value_or(PlanRows{});
    // std::exchange installs the new heights and gives the old ones to the reply reader in one
    // step, before parseDire replaces lists_.
    net::ReplyReader::shared().letGo(std::exchange(heights_, std::move(rows.heights)));
    parseDire(std::move(rows.reply));
}

void BusroutesPage::requestFailed(net::HttpRequest& request) {
    // An error page from the service holds no plans; no answer at all is the network.
    PublicMethod::setAlertInfo(request.failedWithStatus() ? "暂无线路信息" : "网络连接不畅", *view());
    // The overlay is hidden and the table reloads from lists_ as it stands.
    ui::ProgressOverlay::hideIn(view());
    redraw();
}

void BusroutesPage::parseDire(plans::PlanReply reply) {
    // Lists without lines still replace the old ones after the alert.
    if (!reply.hasLines) PublicMethod::setAlertInfo("暂无线路信息", *view());
    plans::letGo(lists_);
    lists_ = std::move(reply.lists);
    redraw();
}

void BusroutesPage::redraw() {
    // tableview_ is null until viewDidLoad has run.
    if (tableview_) tableview_->reloadData();
}

void BusroutesPage::tabBtnPressed(ui::Button& sender) {
    sender.setBackgroundImage(std::string());
    // Tag 3 gives x 110, tag 4 gives 210, and anything else gives 10, the same x values as in
    // addTab.
    const double x = sender.tag() == 3 ? 110 : sender.tag() == 4 ? 210 : 10;
    auto indicator = indicator_;
    // The block holds its own copy of the shared pointer, not this.
    ui::Animation::animate(0.3, [indicator, x] { indicator->setFrame({x, 34, 100, 2}); });
    // The old plans are let go before the synchronous request, which returns only after its reply
    // or failure has been handled.
    plans::letGo(lists_);
    sortType_ = sortWord(sender.tag());
    getCountiesFromUrlByProvinceId();
}

// ---- Table

int BusroutesPage::numberOfRows(ui::TableView&, int) {
    // No rows when both the walk and the line lists are empty, even if itemDict is not; otherwise
    // one row per item. lists_ starts as an empty PlanLists.
    if (lists_->walkArray.empty() && lists_->lineArray.empty()) return 0;
    return int(lists_->itemDict.size());
}

double BusroutesPage::heightForRow(ui::TableView&, ui::IndexPath) { return BusroutesPageCell::kHeight; }

// Points at the member, which holds one height per plan until the next reply replaces it.
const std::vector<double>* BusroutesPage::rowHeights(ui::TableView&, int) { return &heights_; }

std::shared_ptr<ui::TableViewCell> BusroutesPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<BusroutesPageCell>(table.dequeueReusableCell(BusroutesPageCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<BusroutesPageCell>();
    // One index k reads the same plan from all three lists.
    const auto k = std::size_t(ip.row);
    cell->setTitle(ip.row, plans::entry(lists_->itemDict, k), plans::entry(lists_->walkArray, k),
                   plans::entry(lists_->lineArray, k));
    return cell;
}

void BusroutesPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    // Rows outside itemDict open nothing.
    if (ip.row < 0 || std::size_t(ip.row) >= lists_->itemDict.size()) return;
    auto page = std::make_shared<BusroutesPageDetail>();
    // The detail page shares these lists rather than copying them, and opens at this row's plan.
    page->setPlans(lists_);
    page->setCurrentIndex(std::uint64_t(ip.row));
    page->setBeginPoint(beginPoint_);
    page->setOverPoint(overPoint_);
    page->setBeginPointName(beginPointName_);
    page->setOverPointName(overPointName_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- Menu, sharing, feedback

void BusroutesPage::menuDidSelectItem(ui::FanOutMenu&, int index) {
    // Index 0 shares and index 1 gives feedback; any other index does nothing.
    if (index == 0) goShare();
    if (index == 1) goAdvice();
}

void BusroutesPage::goShare() { PublicMethod::showShareChoice(sharedAs<BusroutesPage>()); }

void BusroutesPage::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // An empty choice means the alert was dismissed without choosing, so nothing is shared.
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) goShare(*isText);
}

// A non-text share passes empty text.
void BusroutesPage::goShare(bool text) { PublicMethod::share(text ? shareText() : std::string(), text); }

std::string BusroutesPage::shareText() const {
    // Gives "A->B的导乘方案：" followed, for each plan, by "方案 1:legs，乘坐公交车N站，步行M米，总长X公里。", numbered
    // from 1.
    std::string text = foundation::format("%@->%@的导乘方案：", beginPointName_, overPointName_);
    for (std::size_t k = 0; k < lists_->itemDict.size(); ++k) {
        const Value& item = lists_->itemDict[k];
        text += foundation::format("方案 %d:", k + 1);
        text += foundation::format("%@，", plans::legsText(item, true));
        text += foundation::format("乘坐公交车%d站，", plans::stationCount(item));
        text += foundation::format("步行%d米，", plans::walkMetres(plans::entry(lists_->walkArray, k)));
        text += foundation::format("总长%@公里。", plans::distanceText(item));
    }
    return text;
}

void BusroutesPage::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    // The feedback page opens with the two point names already filled in.
    page->setText(foundation::format("#对%@到%@的意见#:", beginPointName_, overPointName_));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
