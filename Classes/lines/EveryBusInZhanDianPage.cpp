/*
 * A station board: it lists the lines that pass one station as collapsible sections, and an opened
 * section shows a single row with that line's arrival forecasts. Loading sends two requests, one
 * for the station record and one for the list of lines. The list reply is turned into sections by
 * the request's row maker, and showLines swaps them in, handing the old ones to the reply reader.
 * Opening a section stores its index in the mutex-guarded OpenSection, which a repeating thread
 * timer reads; each tick hops to the main thread and resends the list request for that section.
 * Row heights and cells read a separate, synchronously fetched copy of the list by section index.
 */
#include "lines/EveryBusInZhanDianPage.h"

#include <cmath>

#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/EachBusListPage.h"
#include "lines/LineRecords.h"
#include "net/Json.h"
#include "net/ReplyReader.h"
#include "shell/AppDelegate.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "ui/BlockAlertView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using foundation::Value;
using lines::idText;

namespace {

constexpr const char* kOpenSectionKey = "EveryBusInZhanDianPage_OpenSection";
// The app-wide key under which fetchList stores the raw text of the list reply, or which it
// removes when that request fails.
constexpr const char* kListKey = "shebidanglangchenzi2";
constexpr const char* kNoLines = "暂无该站点公交信息";

// Gives null when there is no app delegate or it has no window; callers then skip their window
// work.
std::shared_ptr<ui::Window> appWindow() {
    if (auto app = AppDelegate::shared(); app && app->window) return app->window;
    return nullptr;
}

// The records of a list reply, the same for the live list and the stored
// one, so that a section's index finds its record in both.
Value::Array items(Value reply) { return net::records(std::move(reply)); }

// Sections of a board let go of (replaced by a newer list, or the board
// gone): freed on a reply reader, not one by one on the main thread.
void letGoOnReader(std::vector<std::shared_ptr<QQList>> sections) {
    // An empty vector is not handed over at all.
    if (sections.empty()) return;
    net::ReplyReader::shared().letGo(std::move(sections));
}

}  // namespace

// The board's open section, which its ticks read on the refresh thread.
struct EveryBusInZhanDianPage::OpenSection {
    // Guards text, which setOpenSection writes on the main thread while timer ticks read it on the
    // refresh thread.
    mutable std::mutex mutex;
    std::string text;
};

EveryBusInZhanDianPage::~EveryBusInZhanDianPage() {
    // The sections and the station record go to the reply reader to be freed; the timer is stopped
    // so it fires no more ticks.
    letGoOnReader(std::move(infoArray_));
    if (!dictStation_.isNil()) net::ReplyReader::shared().letGo(std::move(dictStation_));
    if (timer_) timer_->stop();
}

std::string EveryBusInZhanDianPage::openSection() const {
    // open_ is only made in viewDidLoad; before that the board has no open section and this gives
    // empty text.
    if (!open_) return {};
    std::lock_guard lock(open_->mutex);
    return open_->text;
}

void EveryBusInZhanDianPage::setOpenSection(const std::string& section) {
    {
        // The lock is released before the app-wide store is written, so a tick never waits on that
        // write.
        std::lock_guard lock(open_->mutex);
        open_->text = section;
    }
    // Still written for whatever reads the app-wide key; the board's own ticks read the member.
    PublicMethod::setObject(section, kOpenSectionKey);
}

// ---- Life cycle

void EveryBusInZhanDianPage::viewDidLoad() {
    // Must come first: setOpenSection further down dereferences open_ without a check.
    open_ = std::make_shared<OpenSection>();
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "");

    // The container and the table are 320 wide and as tall as the screen less 64.
    const double height = ui::Screen::main().bounds().height();
    container_ = std::make_shared<ui::View>(ui::Rect{0, 0, 320, height - 64});
    view()->addSubview(container_);
    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, height - 64}, ui::TableStyle::Plain);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setSeparatorStyle(ui::SeparatorStyle::None);
    table_->setClipsToBounds(true);
    // The board is the table's data source and delegate, through its shared pointer.
    auto self = sharedAs<EveryBusInZhanDianPage>();
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    container_->addSubview(table_);

    // Order: menu, no section open, station request, progress overlay, then the list request with
    // no section to open.
    goSet();
    setOpenSection("");
    getStationInfo();
    ui::ProgressOverlay::showIn(view(), "请稍后...");
    startListRequest("");
}

void EveryBusInZhanDianPage::viewWillAppear(bool) {
    // timer_ exists only once a section has been opened, so until then there is nothing to resume
    // or pause.
    if (timer_) timer_->resume();
}

void EveryBusInZhanDianPage::viewWillDisappear(bool) {
    if (timer_) timer_->pause();
}

void EveryBusInZhanDianPage::viewDidClose() {
    // With closed_ set, every callback that still arrives returns at once; cancelAll then drops
    // the tracked requests.
    closed_ = true;
    if (timer_) timer_->stop();
    // Also replies whose transfer ended and that are still being read.
    station_.cancelAll();
    lists_.cancelAll();
}

void EveryBusInZhanDianPage::removeOverlay() {
    if (isViewLoaded()) ui::ProgressOverlay::hideIn(view());
}

// ---- Requests

void EveryBusInZhanDianPage::getStationInfo() {
    // Station ID percent-encoded; this request allows 10 seconds, the list requests 5.
    const std::string url = PublicMethod::getStationInfo(URLEncodedString(stationID_));
    foundation::logURL(url);
    auto r = net::HttpRequest::make(url);
    r->setTimeout(10);
    // The station's record, read where the reply is read (a record may come
    // with fields of any size the board never shows).
    r->setRowMaker([](std::optional<Value> reply) { return reply ? std::move(*reply) : Value(); });
    // The tracker holds only a weak pointer, so a running request does not keep the board alive.
    std::weak_ptr<EveryBusInZhanDianPage> weak = sharedAs<EveryBusInZhanDianPage>();
    station_.track(r, weak, &EveryBusInZhanDianPage::stationFinished, &EveryBusInZhanDianPage::requestFailed);
    r->startAsynchronous();
}

void EveryBusInZhanDianPage::stationFinished(net::HttpRequest& request) {
    if (closed_) return;
    // A missing or non-dictionary reply is let go and leaves the earlier record, name and memo as
    // they were.
    Value station = request.takeRows<Value>().value_or(Value());
    if (!station.isDictionary()) {
        net::ReplyReader::shared().letGo(std::move(station));
        return;
    }
    stationName_ = idText(station["StationName"]);
    stationMemo_ = station["StationMemo"];
    // Swaps the new record in and hands the previous one to the reader.
    net::ReplyReader::shared().letGo(std::exchange(dictStation_, std::move(station)));
}

void EveryBusInZhanDianPage::startListRequest(const std::string& section) {
    const std::string url =
        foundation::format("%@StationID=%@", PublicMethod::getGongJiaoListInfoByZhanDianId(), URLEncodedString(stationID_));
    foundation::logURL(url);
    auto r = net::HttpRequest::make(url);
    r->setTimeout(5);
    // The section text rides along as the username, which requestFinished logs.
    if (!section.empty()) r->setUsername(section);
    // The records of the reply move into the sections, made where the reply
    // is read: a station of tens of thousands of lines costs the main thread
    // nothing per line.
    r->setRowMaker([section](std::optional<Value> reply) {
        Value::Array list = reply ? items(std::move(*reply)) : Value::Array{};
        Lines made;
        // The name comes from the first record; an empty list gives an empty name, which showLines
        // ignores.
        made.name = list.empty() ? std::string() : idText(list[0]["StationName"]);
        std::optional<int> open;
        // For example, section "2" becomes 2 and is passed to build as the section to open, so a
        // refresh keeps the open section.
        if (!section.empty()) open = int(lines::intOf(Value(section)));
        made.sections = QQList::build(std::make_shared<const Value::Array>(std::move(list)), "EndStaInfo", open);
        return made;
    });
    std::weak_ptr<EveryBusInZhanDianPage> weak = sharedAs<EveryBusInZhanDianPage>();
    // An earlier list request still running is left to report as well,
    // unless a later one's reply has shown first.
    lists_.track(r, weak, &EveryBusInZhanDianPage::requestFinished, &EveryBusInZhanDianPage::requestFailed);
    // formRequest_ always points at the newest list request.
    formRequest_ = r;
    r->startAsynchronous();
}

void EveryBusInZhanDianPage::requestFinished(net::HttpRequest& request) {
    if (closed_) return;
    foundation::logf("---%@", request.username());
    // A reply with no rows gives Lines{} with no sections, so the no-lines alert appears.
    auto made = request.takeRows<Lines>().value_or(Lines{});
    showLines(std::move(made.sections), made.name);
}

void EveryBusInZhanDianPage::showLines(std::vector<std::shared_ptr<QQList>> sections, const std::string& name) {
    // With no sections the alert shows and the old sections stay, so an empty refresh leaves the
    // table as it was.
    if (sections.empty()) {
        PublicMethod::setAlertInfo(kNoLines, *view());
    } else {
        // A record without a name leaves the name and title the board has.
        if (!name.empty()) {
            stationName_ = name;
            setTitle(name);
            PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, name);
        }
        // The old sections go to the reader and the table reloads from the new ones.
        letGoOnReader(std::exchange(infoArray_, std::move(sections)));
        table_->reloadData();
    }
    // The overlay is hidden on both outcomes.
    removeOverlay();
}

void EveryBusInZhanDianPage::requestFailed(net::HttpRequest&) {
    if (closed_) return;
    PublicMethod::setAlertInfo("网络连接不畅", *view());
    removeOverlay();
}

// ---- Sections

void EveryBusInZhanDianPage::sectionHeaderViewSectionOpened(DZZPSectionHeaderView& header, int section) {
    if (closed_ || section < 0 || section >= int(infoArray_.size())) return;
    if (auto window = appWindow()) {
        // The spinner sits 10 across and 25 below the header's top edge in window coordinates.
        const double y = std::floor(header.convertRectToWindow(header.bounds()).origin.y);
        ui::ProgressOverlay::showSpinnerIn(window, {10, y + 25});
    }
    // Every opened section is closed and its rows deleted, so after the toggle below only the
    // tapped section is open.
    for (const auto& s : infoArray_) {
        if (!s->opened()) continue;
        s->setOpened(false);
        table_->deleteRows(s->indexPaths(), ui::RowAnimation::None);
    }
    infoArray_[section]->setOpened(!infoArray_[section]->opened());
    table_->reloadData();
    // Brings the opened section's row to the top of the table without animation.
    table_->scrollToRow({section, 0}, ui::ScrollPosition::Top, false);
    // The index as decimal text, for example 3 becomes "3"; ticks pass it on to startListRequest.
    setOpenSection(foundation::format("%d", section));
    // Each open restarts the refresh timer.
    refreshSectionThread();
}

void EveryBusInZhanDianPage::sectionHeaderViewSectionClosed(DZZPSectionHeaderView&, int section) {
    if (closed_ || section < 0 || section >= int(infoArray_.size())) return;
    // With empty text every tick returns without a request until a section opens again.
    setOpenSection("");
    infoArray_[section]->setOpened(!infoArray_[section]->opened());
    // The table reloads only when the section was showing a row.
    if (table_->numberOfRows(section) > 0) table_->reloadData();
}

void EveryBusInZhanDianPage::refreshSectionThread() {
    // Only the newest thread stays alive.
    if (timer_) timer_->stop();
    auto period = PublicMethod::getSetData("RefreshInterval").intValue();
    // A stored period the settings page never offers (0, negative) would spin.
    if (period < 1) period = 30;
    // Ticks hold weak pointers and stop doing anything once the board or its OpenSection is gone.
    std::weak_ptr<OpenSection> open = open_;
    std::weak_ptr<EveryBusInZhanDianPage> weak = sharedAs<EveryBusInZhanDianPage>();
    timer_ = ThreadTimer::start(
        double(period),
        [open, weak] {
            auto o = open.lock();
            if (!o) return;
            std::string text;
            {
                std::lock_guard lock(o->mutex);
                text = o->text;
            }
            if (text.empty()) return;
            // The request is sent on the main thread, and only while the board is alive and not
            // closed.
            foundation::dispatchMain([weak, text] {
                if (auto s = weak.lock(); s && !s->closed_) s->shuaXin(text);
            });
        },
        "station board");
}

void EveryBusInZhanDianPage::shuaXin(const std::string& section) {
    if (closed_) return;
    // The overlay is shown for each refresh and hidden again by showLines or requestFailed.
    ui::ProgressOverlay::showIn(view(), "请稍后...");
    startListRequest(section);
}

// ---- Table

int EveryBusInZhanDianPage::numberOfSections(ui::TableView&) { return int(infoArray_.size()); }

int EveryBusInZhanDianPage::numberOfRows(ui::TableView&, int section) {
    if (section < 0 || section >= int(infoArray_.size())) return 0;
    // An opened section has exactly one row; a closed one has none.
    return infoArray_[section]->opened() ? 1 : 0;
}

double EveryBusInZhanDianPage::heightForHeader(ui::TableView&, int) { return 35; }

std::shared_ptr<ui::View> EveryBusInZhanDianPage::viewForHeader(ui::TableView& table, int section) {
    if (section < 0 || section >= int(infoArray_.size())) return nullptr;
    const auto& s = infoArray_[section];
    // The header takes the section's name, its index, its opened state and the RouteName of its
    // record.
    return DZZPSectionHeaderView::initWithFrame(
        {0, 0, table.frame().width(), 35}, s->m_strName(), section, s->opened(),
        std::static_pointer_cast<DZZPSectionHeaderViewDelegate>(sharedAs<EveryBusInZhanDianPage>()),
        idText(s->busInfoArray()["RouteName"]));
}

// Blocks the calling thread until the reply arrives or 5 seconds pass; heightForRow calls it for
// every height.
void EveryBusInZhanDianPage::fetchList() {
    const std::string url =
        foundation::format("%@StationID=%@", PublicMethod::getGongJiaoListInfoByZhanDianId(), URLEncodedString(stationID_));
    foundation::logURL(url);
    // Synchronous and reporting to nobody; an earlier list request still running goes on.
    auto r = net::HttpRequest::make(url);
    r->setTimeout(5);
    r->setRowMaker([](std::optional<Value> reply) { return reply ? items(std::move(*reply)) : Value::Array{}; });
    formRequest_ = r;
    r->startSynchronous();
    // The row is made from this board's own copy: another board on the stack
    // stores the lines of its station under the same key.
    if (r->error()) {
        // On error the copy is emptied and the key removed, so the rows get empty records.
        listReply_.clear();
        PublicMethod::removeObjectForKey(kListKey);
    } else {
        // The old copy goes to the reader; the raw reply text is stored under kListKey.
        net::ReplyReader::shared().letGo(std::exchange(listReply_, r->takeRows<Value::Array>().value_or(Value::Array{})));
        PublicMethod::setObject(r->takeResponseText(), kListKey);
    }
}

Value EveryBusInZhanDianPage::storedRecord(int section) const {
    // A section outside the copy gives an empty Value, which yields a panel with no forecasts.
    if (section < 0 || std::size_t(section) >= listReply_.size()) return {};
    return listReply_[std::size_t(section)];
}

double EveryBusInZhanDianPage::heightForRow(ui::TableView&, ui::IndexPath ip) {
    // Height and cell both size the panel from the number of RealtimeInfoList entries: a record
    // with 3 gives panelHeight(3), and a non-array gives panelHeight(0).
    fetchList();
    const Value record = storedRecord(ip.section);
    const Value& forecasts = record["RealtimeInfoList"];
    return lines::panelHeight(forecasts.isArray() ? forecasts.arrayItems().size() : 0);
}

std::shared_ptr<ui::TableViewCell> EveryBusInZhanDianPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCell("CellIdentifier");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "CellIdentifier");
    cell->setSelectionStyle(ui::CellSelectionStyle::None);
    // A reused cell still holds its previous panel, which has to be removed.
    cell->contentView()->removeAllSubviews();
    const Value record = storedRecord(ip.section);
    const Value& forecasts = record["RealtimeInfoList"];
    const double height = lines::panelHeight(forecasts.isArray() ? forecasts.arrayItems().size() : 0);
    auto panel = std::make_shared<DZTXDetailView>(ui::Rect{0, 0, 320, height});
    // The panel reports to the board as its delegate.
    panel->delegate = std::static_pointer_cast<DZTXDetailViewDelegate>(sharedAs<EveryBusInZhanDianPage>());
    panel->setview(record, ip.section);
    cell->contentView()->addSubview(panel);
    return cell;
}

void EveryBusInZhanDianPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) { table.deselectRow(ip, true); }

// ---- Route panel

void EveryBusInZhanDianPage::daoZhanTiXing(const std::string& routeID, const std::string& routeName,
                                           const std::string& stationID) {
    // A panel without a record names no line: there is nothing to watch.
    if (routeID.empty() || stationID.empty()) return;
    // With no "Alert" stored the sheet opens at once; otherwise the rider is asked first.
    if (PublicMethod::getObjectForKey("Alert").isNil()) {
        PublicMethod::removeObjectForKey("Alert");
        showStationAlert(routeID, routeName, stationID);
        return;
    }
    std::weak_ptr<EveryBusInZhanDianPage> weak = sharedAs<EveryBusInZhanDianPage>();
    auto alert = std::make_shared<ui::BlockAlertView>(
        "温馨提示", "您是否关闭已设置的到站提醒", "是",
        [weak, routeID, routeName, stationID] {
            // Choosing "是" stops and removes the sheet found by its tag, clears the key, then
            // opens a new sheet; "取消" does nothing.
            if (auto window = appWindow()) {
                if (auto sheet = std::dynamic_pointer_cast<SXView>(window->viewWithTag(SXView::kTag))) {
                    sheet->stop();
                    sheet->removeFromSuperview();
                }
            }
            PublicMethod::removeObjectForKey("Alert");
            // The board may be gone by the time the rider answers.
            if (auto self = weak.lock()) self->showStationAlert(routeID, routeName, stationID);
        },
        "取消", nullptr);
    alert->show();
}

void EveryBusInZhanDianPage::showStationAlert(const std::string& routeID, const std::string& routeName,
                                              const std::string& stationID) {
    auto window = appWindow();
    // Without a window no sheet is shown.
    if (!window) return;
    auto sheet = std::make_shared<SXView>(ui::Rect{0, 0, 320, ui::Screen::main().bounds().height()});
    sheet->delegate = std::static_pointer_cast<SXViewDelegate>(sharedAs<EveryBusInZhanDianPage>());
    sheet->RouteID = routeID;
    sheet->RouteName = routeName;
    sheet->StationID = stationID;
    SXView::show(sheet, *window);
}

void EveryBusInZhanDianPage::ChaKanXianLu(const std::string& routeID, const std::string& showTitle,
                                          const std::string& showid, const std::string& title) {
    // No route ID, no page to push.
    if (routeID.empty()) return;
    auto page = std::make_shared<EachBusListPage>();
    page->setShowTitle(showTitle);
    page->setShowid(showid);
    page->setTitle(title);
    page->setRouteID(routeID);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- Menu

void EveryBusInZhanDianPage::goSet() {
    // The favourites icon shows whether the station is already stored: red when it is.
    menu_ = PublicMethod::initPopupMenu(
        *this, {"站点公告", "分享", "收藏", "意见反馈"},
        {"lineannouncement_btn.png", "share_btn.png",
         PublicMethod::isFavouriteStation(stationID_) ? "favorites_btn_red.png" : "favorites_btn.png",
         "advice_btn.png"});
}

void EveryBusInZhanDianPage::menuDidSelectItem(ui::FanOutMenu& menu, int index) {
    // The indexes follow the order of the items in goSet.
    switch (index) {
    case 0: goZiXun(); break;
    case 1: goShare(); break;
    case 2: saveFavourite(menu, index); break;
    case 3: goAdvice(); break;
    default: break;
    }
}

void EveryBusInZhanDianPage::goZiXun() {
    auto page = std::make_shared<ZiXunXinXi>();
    page->setRouteID("");
    page->setStationID(stationID_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void EveryBusInZhanDianPage::goShare() { PublicMethod::showShareChoice(sharedAs<EveryBusInZhanDianPage>()); }

std::string EveryBusInZhanDianPage::shareText() const {
    // For example, station "X" with one section named "East" on line "1路" gives
    // "X属于以下线路：1路(East)。".
    std::string text = stationName_ + "属于以下线路：";
    for (std::size_t i = 0; i < infoArray_.size(); ++i) {
        if (i) text += ";";
        text += idText(infoArray_[i]->busInfoArray()["RouteName"]) +
                foundation::format("(%@)", infoArray_[i]->m_strName());
    }
    return text + "。";
}

void EveryBusInZhanDianPage::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // Gives nothing for other dismissals; true shares shareText, false shares empty text.
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) {
        PublicMethod::share(*isText ? shareText() : std::string(), *isText);
    }
}

void EveryBusInZhanDianPage::saveFavourite(ui::FanOutMenu& menu, int index) {
    bool favourite;
    // Toggles the favourite: removes it when stored, stores it otherwise.
    if (PublicMethod::isFavouriteStation(stationID_)) {
        PublicMethod::deleteFavouriteStation(stationID_);
        favourite = false;
    } else {
        // The title stands in when the station reply has not supplied a name.
        const std::string name = stationName_.empty() ? title() : stationName_;
        std::string entryName = name;
        // The memo is appended in full-width parentheses only when it is non-empty text.
        if (stationMemo_.isText() && !stationMemo_.stringValue().empty()) {
            entryName += foundation::format("（%@）", stationMemo_.stringValue());
        }
        Value record = dictStation_;
        if (!record.isDictionary()) {
            // The station request has not succeeded: the board's own station,
            // so that the entry can be found, opened and removed.
            record = Value::dictionary({{"StationID", stationID_},
                                        {"StationName", name},
                                        {"StationMemo", ""},
                                        {"Longitude", ""},
                                        {"Latitude", ""}});
        }
        PublicMethod::saveFavouriteStation(entryName, record);
        favourite = true;
    }
    // Both the menu icon and the alert follow the new state.
    PublicMethod::setPopupMenuItemImage(menu, index, favourite);
    PublicMethod::setAlertInfo(favourite ? "收藏成功" : "取消收藏成功", *view());
}

void EveryBusInZhanDianPage::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    // The feedback text is prefilled with the station name, or the title when there is no name.
    page->setText(foundation::format("#对%@站点的意见#:", stationName_.empty() ? title() : stationName_));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
