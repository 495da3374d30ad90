#include "lines/EachBusListPage.h"

#include <algorithm>
#include <cmath>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/EachBusMapPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/ImageViewController.h"
#include "lines/LineRecords.h"
#include "lines/RouteSchedulePage.h"
#include "lines/StationAdvertiseViewController.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "ui/NavigationController.h"
#include "ui/PageControl.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using foundation::Value;
using lines::idText;

namespace {

constexpr const char* kForecastKey = "shebidanglangchenzi";

std::string storeKey(const std::string& routeID) { return "eachList_" + routeID; }

std::shared_ptr<const Value> emptyDirection() { return std::make_shared<const Value>(Value::dictionary()); }

// The stations of a shared direction, shared with it.
std::shared_ptr<const Value::Array> stationsOf(const std::shared_ptr<const Value>& direction) {
    return {direction, &lines::stationList(*direction)};
}

}  // namespace

EachBusListPage::~EachBusListPage() {
    if (refresh_) refresh_->stop();
    if (lineRequest_) {
        lineRequest_->clearCallbacks();
        lineRequest_->cancel();
    }
    releaseFormRequest();
    releaseRealTimeRequest();
}

// ---- Life cycle

void EachBusListPage::viewDidLoad() {
    huanxing_ = false;
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "");
    buildScreen();
    infoArray_.clear();
    upInfoDict_ = emptyDirection();
    dowmInfoDict_ = emptyDirection();
    realTimeArray_.clear();
    countMarks_.clear();
    UP_down_.clear();
    goSet();
    ui::ProgressOverlay::showIn(view(), "请稍后...");

    const std::string url =
        foundation::format("%@RouteID=%@", PublicMethod::getGongJiaoListInfo(), URLEncodedString(routeID_));
    foundation::logURL(url);
    lineRequest_ = net::HttpRequest::make(url);
    lineRequest_->setTimeout(10);
    std::weak_ptr<EachBusListPage> weak = sharedAs<EachBusListPage>();
    lineRequest_->setOnFinish([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFinished(r);
    });
    lineRequest_->setOnFailure([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFailed(r);
    });
    lineRequest_->startAsynchronous();
}

void EachBusListPage::buildScreen() {
    const double height = ui::Screen::main().bounds().height();
    container_ = std::make_shared<ui::View>(ui::Rect{0, 0, 320, height - 64});
    view()->addSubview(container_);

    auto tabs = std::make_shared<ui::View>(ui::Rect{10, 10, 300, 30});
    container_->addSubview(tabs);
    auto makeTab = [&](int tag, ui::Rect frame) {
        auto b = std::make_shared<ui::Button>(frame);
        b->setTag(tag);
        b->setBackgroundColor(ui::Color::clear());
        b->setFont(ui::Font::system(14));
        b->setTitleColor(ui::Color::white(120.0 / 255));
        b->addTarget(sharedAs<EachBusListPage>(), &EachBusListPage::tabBtnPressed, ui::ControlEvent::TouchUpInside);
        tabs->addSubview(b);
        return b;
    };
    // Beneath the tabs: on a loop line it becomes the single tab's background.
    indicator_ = std::make_shared<ui::ImageView>(ui::Rect{0, 28, 150, 2});
    indicator_->setImageNamed("btn_bg.png");
    indicator_->setTag(1);
    tabs->addSubview(indicator_);
    tab1_ = makeTab(2, {0, 0, 150, 30});
    tab2_ = makeTab(3, {150, 0, 150, 30});

    auto makeLabel = [&](int tag, ui::Rect frame, const std::string& text) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setTag(tag);
        l->setText(text);
        l->setFont(ui::Font::system(14));
        l->setTextColor(ui::Color::white(117.0 / 255));
        l->setNumberOfLines(0);
        l->setBackgroundColor(ui::Color::clear());
        container_->addSubview(l);
        return l;
    };
    shiftLabel_ = makeLabel(21, {15, 54, 200, 35}, "早班：");
    fareLabel_ = makeLabel(23, {220, 54, 100, 35}, "票价：");

    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 89, 320, height - 153}, ui::TableStyle::Plain);
    table_->setSeparatorStyle(ui::SeparatorStyle::None);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setClipsToBounds(true);
    auto self = sharedAs<EachBusListPage>();
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    container_->addSubview(table_);
}

void EachBusListPage::viewWillAppear(bool) {
    if (refresh_) refresh_->resume();
}

void EachBusListPage::viewWillDisappear(bool) {
    if (refresh_) refresh_->pause();
}

void EachBusListPage::viewDidClose() {
    closed_ = true;
    if (refresh_) refresh_->stop();
    if (lineRequest_) {
        lineRequest_->clearCallbacks();
        lineRequest_->cancel();
    }
    releaseFormRequest();
    releaseRealTimeRequest();
}

void EachBusListPage::releaseFormRequest() {
    if (!formRequest_) return;
    formRequest_->clearCallbacks();
    formRequest_->cancel();
    formRequest_.reset();
}

void EachBusListPage::releaseRealTimeRequest() {
    if (!realTimeRequest_) return;
    realTimeRequest_->clearCallbacks();
    realTimeRequest_->cancel();
    realTimeRequest_.reset();
}

void EachBusListPage::removeOverlay() {
    if (isViewLoaded()) ui::ProgressOverlay::hideIn(view());
}

// ---- The line

void EachBusListPage::requestFinished(net::HttpRequest& request) {
    takeLineReply(request.takeResponseJson().value_or(Value()), request.responseString());
}

void EachBusListPage::takeLineReply(Value reply, std::string body) {
    if (closed_) return;
    // The parsed reply is the page's alone: its directions move into the page.
    const bool replyIsList = reply.isArray();
    Value line = lines::routeStationData(std::move(reply));
    // A reply that cannot show the line (a body that is no JSON, or a line
    // without a single station) is no answer where the stored reply can
    // show it: that one stays, and stands in as for a failed request. A list
    // without the line is the server's answer that it does not know it.
    const bool unknownLine = replyIsList && line.isNil();
    if (!unknownLine && !lines::showsStations(line) && lines::showsStations(storedLine())) {
        showStoredLine();
        return;
    }
    auto segments = lines::takeSegments(line);
    // A line without directions cannot be shown either: the server does not know it.
    if (segments.empty()) {
        PublicMethod::setAlertInfo("该公交路线不存在", *view());
        removeOverlay();
        return;
    }
    PublicMethod::setObject(Value(std::move(body)), storeKey(routeID_));
    takeLine(line, std::move(segments));
    setSelectedSegment();
    if (!refresh_) {
        std::weak_ptr<EachBusListPage> weak = sharedAs<EachBusListPage>();
        refresh_ = std::make_shared<LiveCountRefresh>(
            routeID_,
            [weak](net::HttpRequest& r, const std::string& seg) {
                if (auto s = weak.lock()) s->requestRealTimeFinished(r, seg);
            },
            [weak](net::HttpRequest& r, const std::string&) {
                if (auto s = weak.lock()) s->requestFailed(r);
            });
        refresh_->setSegmentID(segmentID_);
        refresh_->start();
    }
    shishishuaxin();
    removeOverlay();
}

void EachBusListPage::takeLine(const Value& line, std::vector<Value> segments) {
    routeName_ = idText(line["RouteName"]);
    if (routeName_.empty()) routeName_ = title();
    if (segments.size() == 1) {
        huanxing_ = true;
        upInfoDict_ = std::make_shared<const Value>(std::move(segments[0]));
        dowmInfoDict_ = emptyDirection();
        tab1_->setFrame({0, 0, 300, 30});
        tab1_->setTitle(foundation::format("开往→%@", idText((*upInfoDict_)["SegmentName"])));
        indicator_->setFrame({0, 0, 300, 30});
        indicator_->setImageNamed("tab_bg1.png");
        tab2_->setHidden(true);
    } else if (segments.size() == 2) {
        upInfoDict_ = std::make_shared<const Value>(std::move(segments[0]));
        dowmInfoDict_ = std::make_shared<const Value>(std::move(segments[1]));
        tab1_->setTitle(foundation::format("开往→%@", idText((*upInfoDict_)["SegmentName"])));
        tab2_->setTitle(foundation::format("开往→%@", idText((*dowmInfoDict_)["SegmentName"])));
    }
}

Value EachBusListPage::storedLine() const {
    return lines::routeStationData(lines::parseReply(PublicMethod::getObjectForKey(storeKey(routeID_)).stringValue()));
}

void EachBusListPage::requestFailed(net::HttpRequest&) { showStoredLine(); }

void EachBusListPage::showStoredLine() {
    if (closed_) return;
    PublicMethod::setAlertInfo("网络连接不畅", *view());
    Value line = storedLine();
    if (auto segments = lines::takeSegments(line); !segments.empty()) {
        takeLine(line, std::move(segments));
        setSelectedSegment();
    } else {
        PublicMethod::setAlertInfo("暂无缓存数据", *view());
    }
    removeOverlay();
}

void EachBusListPage::setSelectedSegment() {
    const std::string upID = idText((*upInfoDict_)["SegmentID"]);
    const bool preferUp = segmentID_.empty() || segmentID_ == upID;
    std::optional<int> open;
    bool up = preferUp;
    if (!showid_.empty()) {
        if (int i = lines::stationPosition(*upInfoDict_, showid_); i >= 0) {
            open = i;
            up = true;
        } else if (int j = lines::stationPosition(*dowmInfoDict_, showid_); j >= 0) {
            open = j;
            up = false;
        }
    }
    if (huanxing_) up = true;

    const std::shared_ptr<const Value>& shown = up ? upInfoDict_ : dowmInfoDict_;
    const Value& dir = *shown;
    UP_down_ = up ? "上行" : "下行";
    segmentID_ = idText(dir["SegmentID"]);
    segmentName_ = idText(dir["SegmentName"]);
    if (refresh_) refresh_->setSegmentID(segmentID_);
    if (!huanxing_) {
        auto indicator = indicator_;
        const ui::Rect target = up ? ui::Rect{0, 28, 150, 2} : ui::Rect{150, 28, 150, 2};
        ui::Animation::animate(0.3, [indicator, target] { indicator->setFrame(target); });
    }
    shiftLabel_->setText(idText(dir["FirtLastShiftInfo"]));
    fareLabel_->setText(idText(dir["RoutePrice"]));

    infoArray_ = QQList::build(stationsOf(shown), "StationName", open);
    table_->reloadData();
    if (open) scrollToStation(*open);
}

void EachBusListPage::scrollToStation(int section) {
    table_->scrollToRow({section, 0}, ui::ScrollPosition::Top, false);
    // The table does not pin section headers: the station's own header stays
    // in sight above its panel, not half cut off.
    const double headerTop = table_->rectForHeader(section).origin.y;
    const ui::Point offset = table_->contentOffset();
    if (offset.y > headerTop) table_->setContentOffset({offset.x, std::max(headerTop, table_->minimumOffset().y)});
}

void EachBusListPage::tabBtnPressed(ui::Button& sender) {
    showid_.clear();
    std::string next;
    if (sender.tag() == 3) {
        if (dowmInfoDict_->empty()) {
            PublicMethod::setAlertInfo("环行路线暂无下行", *view());
            return;
        }
        next = idText((*dowmInfoDict_)["SegmentID"]);
    } else {
        next = idText((*upInfoDict_)["SegmentID"]);
    }
    // The counts on screen belong to the direction they were asked for: a
    // real change of direction starts without them.
    if (next != segmentID_) {
        realTimeArray_.clear();
        countMarks_.clear();
    }
    segmentID_ = next;
    ui::ProgressOverlay::showIn(view(), "请稍后...");
    setSelectedSegment();
    shishishuaxin();
    removeOverlay();
}

// ---- Live counts

void EachBusListPage::shishishuaxin() {
    releaseRealTimeRequest();
    const std::string url = foundation::format("%@RouteID=%@&Segmentid=%@", PublicMethod::getRealTimequery(),
                                               URLEncodedString(routeID_), URLEncodedString(segmentID_));
    foundation::logURL(url);
    // Asked without waiting, with the tick's time-out: the page answers the
    // rider while a slow server takes its time.
    realTimeRequest_ = net::HttpRequest::make(url);
    realTimeRequest_->setTimeout(5);
    std::weak_ptr<EachBusListPage> weak = sharedAs<EachBusListPage>();
    const std::string segmentID = segmentID_;
    realTimeRequest_->setOnFinish([weak, segmentID](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->takeImmediateRefresh(r.takeResponseJson().value_or(Value()), segmentID);
    });
    // A failed refresh leaves no body: the bare name, the counts as they were, no message.
    realTimeRequest_->setOnFailure([weak, segmentID](net::HttpRequest&) {
        if (auto s = weak.lock()) s->takeImmediateRefresh({}, segmentID);
    });
    realTimeRequest_->startAsynchronous();
}

void EachBusListPage::takeImmediateRefresh(Value reply, const std::string& segmentID) {
    if (closed_ || segmentID != segmentID_) return;
    std::string title = routeName_;
    if (lines::isEndOfService(reply)) title += "（当日运营已结束）";
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, title);
    takeCounts(std::move(reply));
}

void EachBusListPage::requestRealTimeFinished(net::HttpRequest& request, const std::string& segmentID) {
    takeRealTimeReply(request.takeResponseJson().value_or(Value()), segmentID);
}

void EachBusListPage::takeRealTimeReply(Value reply, const std::string& segmentID) {
    if (closed_) return;
    // A tick asked before a change of direction brings the other direction's counts.
    if (segmentID != segmentID_) {
        foundation::logf("live counts of %@ dropped: %@ is shown", segmentID, segmentID_);
        return;
    }
    takeCounts(std::move(reply));
}

void EachBusListPage::takeCounts(Value reply) {
    if (lines::realTimeList(reply).empty()) return;
    // The reply is ours alone: of its list the page keeps what its stations show.
    realTimeArray_ = lines::shownCounts(std::move(reply.mutableDictionary()["RStaRealTInfoList"].mutableArray()),
                                        infoArray_.size());
    countMarks_ = QQSectionHeaderView::marksBySection(realTimeArray_);
    table_->reloadData();
    removeOverlay();
}

// ---- Table

int EachBusListPage::numberOfSections(ui::TableView&) { return int(infoArray_.size()); }

int EachBusListPage::numberOfRows(ui::TableView&, int section) {
    if (section < 0 || section >= int(infoArray_.size())) return 0;
    return infoArray_[section]->opened() ? 1 : 0;
}

double EachBusListPage::heightForHeader(ui::TableView&, int) { return 35; }

std::shared_ptr<ui::View> EachBusListPage::viewForHeader(ui::TableView& table, int section) {
    if (section < 0 || section >= int(infoArray_.size())) return nullptr;
    const auto& s = infoArray_[section];
    // Asked for every header in view on every reload: the page's own
    // pointer is worked out once.
    if (headerDelegate_.expired()) {
        headerDelegate_ = std::static_pointer_cast<QQSectionHeaderViewDelegate>(sharedAs<EachBusListPage>());
    }
    return QQSectionHeaderView::dequeueOrMake(table, {0, 0, table.frame().width(), 35}, s->m_strName(), section,
                                              s->opened(), headerDelegate_, countMarks_);
}

void EachBusListPage::fetchForecasts(const std::string& stationID) {
    releaseFormRequest();
    const std::string url = foundation::format("%@RouteID=%@&StationID=%@", PublicMethod::getEachZhanDianInfo(),
                                               URLEncodedString(routeID_), URLEncodedString(stationID));
    foundation::logURL(url);
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setTimeout(5);
    formRequest_->startSynchronous();
    // The panel is made from this page's own copy: another line detail on
    // the stack stores the forecasts of its station under the same key.
    if (formRequest_->error()) {
        forecastReply_.clear();
        PublicMethod::removeObjectForKey(kForecastKey);
    } else {
        forecastReply_ = formRequest_->responseString();
        PublicMethod::setObject(forecastReply_, kForecastKey);
    }
}

double EachBusListPage::heightForRow(ui::TableView&, ui::IndexPath ip) {
    if (ip.section < 0 || ip.section >= int(infoArray_.size())) return 140;
    fetchForecasts(idText(infoArray_[ip.section]->busInfoArray()["StationID"]));
    return lines::panelHeight(lines::forecasts(lines::parseReply(forecastReply_)).size());
}

std::shared_ptr<ui::TableViewCell> EachBusListPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCell("cate_cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Subtitle, "cate_cell");
    cell->setSelectionStyle(ui::CellSelectionStyle::None);
    cell->contentView()->removeAllSubviews();
    if (ip.section < 0 || ip.section >= int(infoArray_.size())) return cell;

    const Value& station = infoArray_[ip.section]->busInfoArray();
    auto panel = std::make_shared<SubCateViewController>();
    panel->up_down = UP_down_;
    panel->cateVC = sharedAs<EachBusListPage>();
    panel->subCates = station;
    panel->routeID = routeID_;
    panel->setTitle(title());
    const Value& dir = UP_down_ == "上行" ? *upInfoDict_ : *dowmInfoDict_;
    panel->stopStation = idText(dir["SegmentName"]);
    panel->delegate = std::static_pointer_cast<lookImageDelegate>(sharedAs<EachBusListPage>());
    panel->sub_responseString = forecastReply_;
    subVc_ = panel;
    panelStationName_ = idText(station["StationName"]);
    panelStationID_ = idText(station["StationID"]);
    cell->contentView()->addSubview(panel->view());
    return cell;
}

void EachBusListPage::sectionHeaderViewSectionOpened(QQSectionHeaderView& header, int section) {
    if (section < 0 || section >= int(infoArray_.size())) return;
    // The small spinner on the window while the station's panel is made.
    if (auto* window = view()->window()) {
        const double top = header.convertRectToWindow(header.bounds()).origin.y;
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::White);
        spinner->setTag(ui::ProgressOverlay::kTag);
        spinner->setCenter({23.5, std::floor(15.5 + top)});
        spinner->startAnimating();
        window->addSubview(spinner);
    }
    for (const auto& s : infoArray_) {
        if (!s->opened()) continue;
        s->setOpened(false);
        table_->deleteRows(s->indexPaths(), ui::RowAnimation::Top);
    }
    infoArray_[section]->setOpened(!infoArray_[section]->opened());
    table_->reloadData();
    scrollToStation(section);
}

void EachBusListPage::sectionHeaderViewSectionClosed(QQSectionHeaderView&, int section) {
    if (section < 0 || section >= int(infoArray_.size())) return;
    infoArray_[section]->setOpened(!infoArray_[section]->opened());
    if (table_->numberOfRows(section) > 0) table_->reloadData();
}

// ---- Panel

void EachBusListPage::subCateBtnAction(ui::Button& sender) {
    // The station of this page's own panel: with two line details on the
    // stack, the shared "dianzizhanpai" names the other page's station.
    const std::string name = panelStationName_;
    const std::string stationID = panelStationID_;
    auto nav = navigationController();
    switch (sender.tag()) {
    case 31: {
        auto page = std::make_shared<EveryBusInZhanDianPage>();
        page->setTitle(name);
        page->setStationID(stationID);
        if (nav) nav->pushViewController(page, true);
        break;
    }
    case 35: {
        auto page = std::make_shared<StationAdvertiseViewController>();
        page->setTitle(name);
        page->setStationID(stationID);
        if (nav) nav->pushViewController(page, true);
        break;
    }
    case 33:
        // The reload's row height asks this station's forecasts again: one
        // wait of the main thread, not two.
        table_->reloadData();
        break;
    default: break;
    }
}

void EachBusListPage::lookImageActionWithDic(const Value& forecast, const std::string& segmentID) {
    auto page = std::make_shared<ImageViewController>();
    page->setBusid(idText(forecast["BusID"]));
    page->setStaionId(idText(forecast["StationID"]));
    page->setRouteID(routeID_);
    page->setSegmentid(segmentID);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- Menu

void EachBusListPage::goSet() {
    menu_ = PublicMethod::initPopupMenu(
        *this, {"地图", "线路公告", "时刻表", "分享", "收藏", "意见反馈"},
        {"map_btn.png", "lineannouncement_btn.png", "lineschedule_btn.png", "share_btn.png",
         PublicMethod::isFavouriteRoute(routeID_) ? "favorites_btn_red.png" : "favorites_btn.png", "advice_btn.png"});
}

void EachBusListPage::menuDidSelectItem(ui::FanOutMenu& menu, int index) {
    switch (index) {
    case 0: goMap(); break;
    case 1: goZiXun(); break;
    case 2: goSchedule(); break;
    case 3: goShare(); break;
    case 4: saveFavourite(menu, index); break;
    case 5: goAdvice(); break;
    default: break;
    }
}

void EachBusListPage::goMap() {
    auto page = std::make_shared<EachBusMapPage>();
    page->setTitle(title());
    page->setUpInfoDict(upInfoDict_);
    page->setDowmInfoDict(dowmInfoDict_);
    page->setRouteID(routeID_);
    page->setDownUp(UP_down_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void EachBusListPage::goZiXun() {
    auto page = std::make_shared<ZiXunXinXi>();
    page->setRouteID(routeID_);
    page->setStationID("");
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void EachBusListPage::goSchedule() {
    auto page = std::make_shared<RouteSchedulePage>();
    page->setTitle(title());
    page->setRouteID(routeID_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void EachBusListPage::goShare() { PublicMethod::showShareChoice(sharedAs<EachBusListPage>()); }

std::string EachBusListPage::shareText() const {
    auto names = [](const Value& segment) {
        std::string joined;
        for (const auto& s : lines::stationList(segment)) {
            if (!joined.empty()) joined += "-";
            joined += idText(s["StationName"]);
        }
        return joined;
    };
    std::string text = routeName_ + " 经过站点：" + names(*upInfoDict_);
    if ((*dowmInfoDict_)["StationList"].isArray()) text += "；" + names(*dowmInfoDict_);
    return text + "。";
}

void EachBusListPage::alertViewDidDismiss(ui::AlertView& alert, int index) {
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) {
        PublicMethod::share(*isText ? shareText() : std::string(), *isText);
    }
}

void EachBusListPage::saveFavourite(ui::FanOutMenu& menu, int index) {
    bool favourite;
    if (PublicMethod::isFavouriteRoute(routeID_)) {
        PublicMethod::deleteFavouriteRoute(routeID_);
        favourite = false;
    } else {
        PublicMethod::saveFavouriteRoute(routeID_, routeName_, segmentID_, segmentName_);
        favourite = true;
    }
    PublicMethod::setPopupMenuItemImage(menu, index, favourite);
    PublicMethod::setAlertInfo(favourite ? "收藏成功" : "取消收藏成功", *view());
}

void EachBusListPage::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    page->setText(foundation::format("#对%@车的意见#:", routeName_));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
