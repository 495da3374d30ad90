/*
 * Runs the timetable page. viewDidLoad builds the header band and the table, then sends one
 * request for the RouteID, whose row maker moves the five schedule parts out of the reply.
 * requestFinished stores those parts, chooses which header labels to show and reloads the table.
 * The data source lays the up and down lists side by side, or, when there is no down list, puts
 * two up departures on each row. closed_, set by viewDidClose alongside order_.cancelAll, turns
 * any late callback into a no-op.
 */
#include "lines/RouteSchedulePage.h"

#include <algorithm>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/TravellingRouteTableView.h"
#include "lines/LineRecords.h"
#include "lines/RouteScheduleCell.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodRequests.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

using foundation::Value;

namespace {

// Nil and null both count as absent; an empty list still counts as present.
bool present(const Value& v) { return !v.isNil() && !v.isNull(); }

// Anything that is not an array counts as empty, so a missing or wrongly typed list gives no rows.
std::size_t countOf(const Value& list) { return list.isArray() ? list.count() : 0; }

std::optional<Value> itemAt(const Value& list, std::size_t index) {
    // An index past the end gives nullopt, which leaves that half of a cell blank.
    if (index >= countOf(list)) return std::nullopt;
    return list[index];
}

}  // namespace

RouteSchedulePage::~RouteSchedulePage() = default;

std::size_t RouteSchedulePage::upCount() const { return countOf(upList_); }
std::size_t RouteSchedulePage::downCount() const { return countOf(downList_); }

std::shared_ptr<ui::Label> RouteSchedulePage::headerLabel(int tag) const {
    // band_ is null until viewDidLoad, so any tag reads as null before then.
    return band_ ? band_->viewWithTag<ui::Label>(tag) : nullptr;
}

void RouteSchedulePage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "");
    const double height = ui::Screen::main().bounds().height();

    container_ = std::make_shared<ui::View>(ui::Rect{0, 0, 320, height - 64});
    view()->addSubview(container_);

    band_ = std::make_shared<ui::View>(ui::Rect{10, 10, 300, 40});
    band_->setTag(20);
    band_->setBackgroundColor(RouteScheduleCell::bandColor());
    container_->addSubview(band_);
    auto headLabel = [&](int tag, ui::Rect frame) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setTag(tag);
        l->setBackgroundColor(ui::Color::white());
        l->setFont(ui::Font::system(14));
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setTextColor(ui::Color::black());
        l->setNumberOfLines(2);
        l->setHidden(true);
        band_->addSubview(l);
    };
    // Tags 21 and 22 split the band into two halves for the two directions, while 23 spans it for
    // a single direction; all start hidden until requestFinished picks which to show.
    headLabel(21, {1, 1, 149, 38});
    headLabel(22, {151, 1, 148, 38});
    headLabel(23, {1, 1, 298, 38});

    // The table starts 50 points down, under the band at 10 to 50, and takes the rest of the
    // container: (height - 64) - 50 = height - 114.
    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 50, 320, height - 114}, ui::TableStyle::Plain);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setSeparatorStyle(ui::SeparatorStyle::None);
    table_->setRowHeight(40);
    auto self = sharedAs<RouteSchedulePage>();
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // Cells leave their one-point gap only at the bottom, so this line at the table's top closes
    // the grid above the first row.
    auto edge = std::make_shared<ui::View>(ui::Rect{10, 0, 300, 1});
    edge->setBackgroundColor(RouteScheduleCell::bandColor());
    table_->addSubview(edge);
    container_->addSubview(table_);

    goSet();
    ui::ProgressOverlay::showIn(view(), "加载中...");

    // A RouteID the rider typed may hold "&", "#" or blanks.
    const std::string url =
        foundation::format("%@RouteID=%@", PublicMethod::getRouteSchedule(), URLEncodedString(routeID_));
    foundation::logURL(url);
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setTimeout(10);
    // The parts of the reply are taken out of it where it is read.
    formRequest_->setRowMaker([](std::optional<Value> reply) {
        Schedule schedule;
        if (!reply || !reply->isDictionary() || reply->empty()) return schedule;
        schedule.usable = true;
        auto& parts = reply->mutableDictionary();
        auto take = [&](const char* key) {
            const auto it = parts.find(std::string_view(key));
            return it == parts.end() ? Value() : std::move(it->second);
        };
        schedule.lineMDescript = take("LineMDescript");
        schedule.upDescript = take("SegmomentUpDescript");
        schedule.upList = take("SegupmList");
        schedule.downDescript = take("SegmomentDownDescript");
        schedule.downList = take("SegdownmList");
        return schedule;
    });
    std::weak_ptr<RouteSchedulePage> weak = self;
    // The page is passed as a weak pointer, so tracking the request does not keep the page alive.
    order_.track(formRequest_, weak, &RouteSchedulePage::requestFinished, &RouteSchedulePage::requestFailed);
    formRequest_->startAsynchronous();
}

void RouteSchedulePage::viewDidClose() {
    closed_ = true;
    // Also a reply whose transfer ended and that is still being read.
    order_.cancelAll();
}

void RouteSchedulePage::removeOverlay() { ui::ProgressOverlay::hideIn(view()); }

void RouteSchedulePage::goSet() {
    menu_ = PublicMethod::initPopupMenu(*this, {"分享", "意见反馈"}, {"share_btn.png", "advice_btn.png"});
}

// ---- The reply

void RouteSchedulePage::requestFinished(net::HttpRequest& request) {
    // Guards against a callback that still arrives after viewDidClose, which would otherwise touch
    // the view and overlay of a closed page.
    if (closed_) return;
    // A missing row result falls back to the default Schedule, which is unusable. The parts are
    // still assigned, so old lists are cleared and the table empties.
    Schedule schedule = request.takeRows<Schedule>().value_or(Schedule{});
    if (!schedule.usable) PublicMethod::setAlertInfo("暂无数据", *view());
    lineMDescript_ = std::move(schedule.lineMDescript);
    upDescript_ = std::move(schedule.upDescript);
    upList_ = std::move(schedule.upList);
    downDescript_ = std::move(schedule.downDescript);
    downList_ = std::move(schedule.downList);

    auto l21 = headerLabel(21), l22 = headerLabel(22), l23 = headerLabel(23);
    // A down description means two directions, shown in the two band halves; otherwise the up
    // description spans the whole band.
    if (present(downDescript_)) {
        l21->setText(lines::idText(upDescript_));
        l22->setText(lines::idText(downDescript_));
        l21->setHidden(false);
        l22->setHidden(false);
        l23->setHidden(true);
    } else {
        l23->setText(lines::idText(upDescript_));
        l23->setHidden(false);
        l21->setHidden(true);
        l22->setHidden(true);
    }
    table_->reloadData();
    removeOverlay();
}

void RouteSchedulePage::requestFailed(net::HttpRequest&) {
    if (closed_) return;
    PublicMethod::setAlertInfo("网络连接不畅", *view());
    removeOverlay();
}

// ---- The list

int RouteSchedulePage::numberOfRows(ui::TableView&, int) {
    // Example: 7 up and 5 down give 7 rows, the last two with an empty right half; 7 up and no
    // down give (7 + 1) / 2 = 4 rows, the last holding only departure 7.
    const std::size_t u = upCount(), d = downCount();
    if (d > 0) return int(std::max(u, d));
    return int((u + 1) / 2);
}

std::shared_ptr<ui::TableViewCell> RouteSchedulePage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<RouteScheduleCell>(
        table.dequeueReusableCell(RouteScheduleCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<RouteScheduleCell>();
    const std::size_t r = std::size_t(ip.row);
    if (downCount() > 0) {
        // Both halves carry the same number, pairing the r-th departure of each direction.
        cell->setCellInfo(itemAt(upList_, r), int(r) + 1, itemAt(downList_, r), int(r) + 1);
    } else {
        // Row 3 shows up entries 6 and 7, numbered 7 and 8.
        cell->setCellInfo(itemAt(upList_, 2 * r), int(2 * r) + 1, itemAt(upList_, 2 * r + 1), int(2 * r) + 2);
    }
    return cell;
}

// ---- Menu, sharing, feedback

void RouteSchedulePage::menuDidSelectItem(ui::FanOutMenu&, int index) {
    if (index == 0) goShare();
    if (index == 1) goAdvice();
}

void RouteSchedulePage::goShare() { PublicMethod::showShareChoice(sharedAs<RouteSchedulePage>()); }

void RouteSchedulePage::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // An empty optional skips sharing; otherwise *isText chooses between shareText() and an empty
    // text.
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) {
        PublicMethod::share(*isText ? shareText() : std::string(), *isText);
    }
}

std::string RouteSchedulePage::shareText() const {
    // Each direction becomes its description on its own line, then its send times joined by "-"
    // and a closing "。"; a list that is not an array gives the description with no times.
    auto section = [](const Value& descript, const Value& list) {
        std::string times;
        if (list.isArray()) {
            for (const auto& item : list.arrayItems()) {
                if (!times.empty()) times += "-";
                times += lines::idText(item["SendTime"]);
            }
        }
        return foundation::format("\r\n%@\r\n", lines::idText(descript)) + times + "。";
    };
    std::string text = foundation::format("%@ 线路时刻表：", title());
    // present() lets an empty array through, so it still adds its description with no times.
    if (present(upList_)) text += section(upDescript_, upList_);
    if (present(downList_)) text += section(downDescript_, downList_);
    return text;
}

void RouteSchedulePage::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    page->setText(foundation::format("#对%@线路时刻表的意见#:", title()));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void RouteSchedulePage::goClose() {
    // Removes views tagged 3000 and 3001 if they exist; a missing tag is skipped.
    for (int tag : {3000, 3001}) {
        if (auto v = view()->viewWithTag(tag)) v->removeFromSuperview();
    }
}
