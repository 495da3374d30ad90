/*
 * Shows the station search results for the page's keyword. viewDidLoad builds the table and sends
 * one request synchronously. The request's row maker turns the reply into station records and row
 * heights, and requestFinished swaps them into infoArray_ and reloads the table, or shows a
 * not-found alert when no station came back. The table callbacks read infoArray_, and a tap pushes
 * that station's board with its name and ID. Closing or destroying the page clears the request's
 * callbacks and cancels it.
 */
#include "lines/EachBusByZhanDianPage.h"

#include <utility>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/LineRecords.h"
#include "net/Json.h"
#include "net/ReplyReader.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

using foundation::Value;
using lines::idText;

// ---- Row

MlgbCell::MlgbCell(const std::string& reuseIdentifier) : ui::TableViewCell(ui::CellStyle::Default, reuseIdentifier) {
    // Tags 1 and 2 are how setTitle finds the title and memo labels again on a reused cell.
    auto title = std::make_shared<ui::Label>(ui::Rect{20, 0, 280, 20});
    title->setTag(1);
    title->setFont(ui::Font::boldSystem(14));
    title->setTextColor(ui::Color::black());
    title->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(title);
    auto memo = std::make_shared<ui::Label>(ui::Rect{20, 20, 280, 20});
    memo->setTag(2);
    memo->setFont(ui::Font::boldSystem(12));
    memo->setTextColor(ui::Color::rgb255(117, 117, 117));
    memo->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(memo);
    auto line = std::make_shared<ui::ImageView>(ui::Rect{0, 39, 320, 1});
    line->setImageNamed("list_line1.png");
    contentView()->addSubview(line);
}

void MlgbCell::setTitle(const std::string& title, const Value& memo) {
    if (auto l = contentView()->viewWithTag<ui::Label>(1)) l->setText(title);
    // Blanks and tabs only: a memo may hold other text that starts with them.
    std::string text = memo.isText() ? memo.stringValue() : std::string();
    const auto first = text.find_first_not_of(" \t");
    // Trims blanks and tabs at both ends: "  north gate\t" becomes "north gate". A memo of only
    // blanks, or one that is not text, ends up empty and shows the no-description text.
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (auto l = contentView()->viewWithTag<ui::Label>(2)) {
        l->setText(text.empty() ? std::string("描述：暂无描述") : foundation::format("描述：%@", text));
    }
}

// ---- Page

EachBusByZhanDianPage::~EachBusByZhanDianPage() {
    if (formRequest_) {
        // Clearing the callbacks before cancelling means no finish or failure handler runs against
        // this page from here on.
        formRequest_->clearCallbacks();
        formRequest_->cancel();
    }
    // A search may find tens of thousands of stations: freed on a reader.
    if (infoArray_.size() > 1000) net::ReplyReader::shared().letGo(std::move(infoArray_));
}

void EachBusByZhanDianPage::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    back->setImage("back.png", ui::StateNormal);
    back->setImage("back_h.png", ui::StateHighlighted);
    // The back action holds the page weakly, so the button in its bar does not keep the page
    // alive.
    std::weak_ptr<EachBusByZhanDianPage> weakPage = sharedAs<EachBusByZhanDianPage>();
    back->addAction(ui::ControlEvent::TouchUpInside, [weakPage](ui::Control&) {
        if (auto p = weakPage.lock()) p->goBackBtnPressed();
    });
    navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(back);
    PublicMethod::setWhiteBarTitle(*this);

    infoArray_.clear();
    const double height = ui::Screen::main().bounds().height();
    // The table spans the screen width of 320 and the screen height less 64.
    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, height - 64}, ui::TableStyle::Plain);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setSeparatorStyle(ui::SeparatorStyle::None);
    auto self = sharedAs<EachBusByZhanDianPage>();
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table_);

    // The overlay shown here is hidden again in both requestFinished and requestFailed.
    ui::ProgressOverlay::showIn(view(), "请稍后...");
    const std::string url = foundation::format("%@StationName=%@", PublicMethod::getGongJiaoListInfoByZhanDianName(),
                                               URLEncodedString(keyword_));
    foundation::logURL(url);
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setTimeout(5);
    // The stations and their rows are made where the reply is read.
    formRequest_->setRowMaker([](std::optional<Value> reply) {
        Rows rows;
        // A missing reply becomes an empty value, which yields no stations and so no rows.
        rows.stations = net::records(reply ? std::move(*reply) : Value());
        // Every row gets the same height, kRowHeight, one entry per station, matching what
        // rowHeights returns.
        rows.heights.assign(rows.stations.size(), kRowHeight);
        return rows;
    });
    std::weak_ptr<EachBusByZhanDianPage> weak = self;
    formRequest_->setOnFinish([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFinished(r);
    });
    formRequest_->setOnFailure([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFailed(r);
    });
    formRequest_->startSynchronous();
}

void EachBusByZhanDianPage::viewDidClose() {
    if (formRequest_) {
        formRequest_->clearCallbacks();
        formRequest_->cancel();
    }
}

void EachBusByZhanDianPage::goBackBtnPressed() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void EachBusByZhanDianPage::requestFinished(net::HttpRequest& request) {
    Rows rows = request.takeRows<Rows>().value_or(Rows{});
    if (!rows.stations.empty()) {
        // The new stations take infoArray_'s place, and the old array goes to the shared reader to
        // be released there.
        net::ReplyReader::shared().letGo(std::exchange(infoArray_, std::move(rows.stations)));
        heights_ = std::move(rows.heights);
        table_->reloadData();
    } else {
        PublicMethod::setAlertInfo("该站点不存在", *view());
    }
    ui::ProgressOverlay::hideIn(view());
}

void EachBusByZhanDianPage::requestFailed(net::HttpRequest&) {
    PublicMethod::setAlertInfo("网络连接不畅", *view());
    ui::ProgressOverlay::hideIn(view());
}

int EachBusByZhanDianPage::numberOfRows(ui::TableView&, int) { return int(infoArray_.size()); }

std::shared_ptr<ui::TableViewCell> EachBusByZhanDianPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<MlgbCell>(table.dequeueReusableCell("CellIdentifier"));
    if (!cell) cell = std::make_shared<MlgbCell>("CellIdentifier");
    // The row is checked against infoArray_ before any read; a row outside it returns the cell
    // without setting its text.
    if (ip.row >= 0 && std::size_t(ip.row) < infoArray_.size()) {
        const Value& station = infoArray_[std::size_t(ip.row)];
        cell->setTitle(idText(station["StationName"]), station["StationMemo"]);
    }
    return cell;
}

void EachBusByZhanDianPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    // A row outside infoArray_ opens nothing.
    if (ip.row < 0 || std::size_t(ip.row) >= infoArray_.size()) return;
    const Value& station = infoArray_[std::size_t(ip.row)];
    // The station board gets the station's name as its title and the station's ID to ask for.
    auto page = std::make_shared<EveryBusInZhanDianPage>();
    page->setTitle(idText(station["StationName"]));
    page->setStationID(idText(station["StationID"]));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
