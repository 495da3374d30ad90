/*
 * Shows the charter vehicle types as a table the page itself feeds. viewDidLoad builds the table
 * and starts one request whose callbacks hold the page only weakly, so a reply after the page is
 * gone does nothing; requestFinished swaps in the types read from the reply and reloads. Picking a
 * row pushes the request form with that type's id and name. The request is cancelled, callbacks
 * first, on close and on destruction.
 */
#include "info/CheLiangTypeViewController.h"

#include "info/BancheCommitViewController.h"
#include "info/CheLiangTypeCell.h"
#include "shell/PublicMethodChrome.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

CheLiangTypeViewController::~CheLiangTypeViewController() { cancelRequest(); }

void CheLiangTypeViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double top = ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight;
    // The view is the screen less the status and navigation bars.
    setView(std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - top}));
}

void CheLiangTypeViewController::viewDidLoad() {
    auto page = view();
    PublicMethod::setBgImage(*page);
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "车辆类型");
    dataArr.clear();

    aTableView = std::make_shared<ui::TableView>(page->bounds());
    aTableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    aTableView->setBackgroundColor(ui::Color::clear());
    // An empty footer: no separator lines below the last row.
    aTableView->setTableFooterView(std::make_shared<ui::View>());
    auto self = sharedAs<CheLiangTypeViewController>();
    aTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    aTableView->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    page->addSubview(aTableView);

    formRequest = net::HttpRequest::make(CharterBusType::contractBusTypeURL());
    formRequest->setTimeout(CharterBusType::kTimeout);
    // The types are made where the reply is read.
    formRequest->setRowMaker(&CharterBusType::listOf);
    std::weak_ptr<CheLiangTypeViewController> weak = self;
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        if (auto page = weak.lock()) page->requestFinished(r);
    });
    formRequest->setOnFailure([weak](net::HttpRequest& r) {
        if (auto page = weak.lock()) page->requestFailed(r);
    });
    formRequest->startAsynchronous();
}

void CheLiangTypeViewController::viewDidClose() { cancelRequest(); }

void CheLiangTypeViewController::cancelRequest() {
    if (!formRequest) return;
    // Callbacks are cleared before the cancel, so neither requestFinished nor requestFailed runs
    // for this request afterwards.
    formRequest->clearCallbacks();
    formRequest->cancel();
}

void CheLiangTypeViewController::requestFinished(net::HttpRequest& request) {
    // A reply with no rows made yields an empty list, which empties the table rather than keeping
    // old rows.
    dataArr = request.takeRows<std::vector<CharterBusType>>().value_or(std::vector<CharterBusType>{});
    aTableView->reloadData();
}

// A failure changes nothing: the list stays as it was, empty until a reply has come.
void CheLiangTypeViewController::requestFailed(net::HttpRequest&) {}

int CheLiangTypeViewController::numberOfRows(ui::TableView&, int) { return int(dataArr.size()); }

double CheLiangTypeViewController::heightForRow(ui::TableView&, ui::IndexPath) { return CheLiangTypeCell::kHeight; }

std::shared_ptr<ui::TableViewCell> CheLiangTypeViewController::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<CheLiangTypeCell>(table.dequeueReusableCell(CheLiangTypeCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<CheLiangTypeCell>();
    cell->initWithDic(dataArr[std::size_t(ip.row)]);
    return cell;
}

void CheLiangTypeViewController::didSelectRow(ui::TableView&, ui::IndexPath ip) {
    // Rows outside dataArr are ignored rather than read.
    if (ip.row < 0 || ip.row >= int(dataArr.size())) return;
    const auto& type = dataArr[std::size_t(ip.row)];
    auto form = std::make_shared<BancheCommitViewController>();
    form->setBustypeid(type.Bustypeid);
    form->setBusvoltype(type.Busvoltype);
    // Without a navigation stack the form is built but never shown.
    if (auto nav = navigationController()) nav->pushViewController(form, true);
}
