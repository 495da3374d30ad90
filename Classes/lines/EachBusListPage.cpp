#include "lines/EachBusListPage.h"

#include <algorithm>
#include <cmath>

#include "foundation/Dispatch.h"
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
#include "net/ReplyReader.h"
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

// ---- The replies' models, made where a reply is read

bool EachBusListPage::LineRows::showsStations() const {
    for (const auto& s : segments) {
        if (!lines::stationList(*s).empty()) return true;
    }
    return false;
}

EachBusListPage::LineRows EachBusListPage::lineRows(Value reply, const std::string& showid) {
    LineRows rows;
    rows.list = reply.isArray();
    Value line = lines::routeStationData(std::move(reply));
    rows.hasLine = !line.isNil();
    rows.routeName = idText(line["RouteName"]);
    for (auto& segment : lines::takeSegments(line)) {
        rows.segments.push_back(std::make_shared<const Value>(std::move(segment)));
    }
    // The opener's station: in the up direction if it stands there, else in the down one.
    if (!showid.empty()) {
        for (std::size_t i = 0; i < rows.segments.size(); ++i) {
            if (int at = lines::stationPosition(*rows.segments[i], showid); at >= 0) {
                rows.openSegment = i;
                rows.openStation = at;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < rows.segments.size(); ++i) {
        std::optional<int> open;
        if (rows.openSegment == i) open = rows.openStation;
        rows.sections.push_back(QQList::build(stationsOf(rows.segments[i]), "StationName", open));
    }
    return rows;
}

EachBusListPage::CountRows EachBusListPage::countRows(Value reply, std::size_t stations) {
    CountRows rows;
    rows.endOfService = lines::isEndOfService(reply);
    rows.any = !lines::realTimeList(reply).empty();
    if (!rows.any) return rows;
    // The reply is ours alone: of its list the page keeps what its stations show.
    rows.shown = lines::shownCounts(std::move(reply.mutableDictionary()["RStaRealTInfoList"].mutableArray()), stations);
    rows.marks = QQSectionHeaderView::marksBySection(rows.shown);
    return rows;
}

void EachBusListPage::makeCountRows(net::HttpRequest& request) const {
    request.setRowMaker([stations = infoArray_.size()](std::optional<Value> reply) {
        return countRows(reply ? std::move(*reply) : Value(), stations);
    });
}

EachBusListPage::~EachBusListPage() {
    letGoOfLine();
    letGoOfCounts();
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
    // The line's directions and their sections are made where the reply is
    // read: a line of tens of thousands of stations costs the main thread
    // nothing per station.
    lineRequest_->setRowMaker([showid = showid_](std::optional<Value> reply) {
        return lineRows(reply ? std::move(*reply) : Value(), showid);
    });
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

namespace {

// Models of more records than this are freed on a reply reader, not one by
// one on the main thread; fewer are freed where they are let go of.
constexpr std::size_t kFreedOnReader = 1000;

template <class T>
void letGo(T& value, std::size_t records) {
    if (records > kFreedOnReader) {
        net::ReplyReader::shared().letGo(std::exchange(value, T{}));
    } else {
        value = T{};
    }
}

}  // namespace

void EachBusListPage::letGoOfLine() {
    // A line may have tens of thousands of stations.
    std::size_t sections = infoArray_.size();
    for (const auto& s : sectionsOf_) sections += s.size();
    letGo(sectionsOf_, sections);
    letGo(infoArray_, sections);
    auto up = std::exchange(upInfoDict_, emptyDirection());
    auto down = std::exchange(dowmInfoDict_, emptyDirection());
    letGo(up, sections);
    letGo(down, sections);
}

void EachBusListPage::letGoOfCounts() {
    letGo(realTimeArray_, realTimeArray_.size());
    letGo(countMarks_, countMarks_.size());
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
    auto rows = request.takeRows<LineRows>();
    // A request without the page's row maker (none such is sent) reads its reply here.
    if (!rows) rows = lineRows(request.takeResponseJson().value_or(Value()), showid_);
    takeLineRows(std::move(*rows), request.takeResponseText());
}

void EachBusListPage::takeLineReply(Value reply, std::string body) {
    takeLineRows(lineRows(std::move(reply), showid_), std::move(body));
}

void EachBusListPage::takeLineRows(LineRows rows, std::string body) {
    if (closed_) return;
    // A reply that cannot show the line (a body that is no JSON, or a line
    // without a single station) is no answer where the stored reply can
    // show it: that one stays, and stands in as for a failed request. A list
    // without the line is the server's answer that it does not know it.
    const bool unknownLine = rows.list && !rows.hasLine;
    if (!unknownLine && !rows.showsStations()) {
        // Such a reply holds no station: it is small, and waits here for the stored one.
        auto kept = std::make_shared<std::pair<LineRows, std::string>>(std::move(rows), std::move(body));
        withStoredLine([kept](EachBusListPage& page, LineRows stored) {
            if (stored.showsStations()) {
                page.showStoredLine(std::move(stored));
            } else {
                page.takeShownLine(std::move(kept->first), std::move(kept->second));
            }
        });
        return;
    }
    takeShownLine(std::move(rows), std::move(body));
}

void EachBusListPage::takeShownLine(LineRows rows, std::string body) {
    if (closed_) return;
    // A line without directions cannot be shown either: the server does not know it.
    if (rows.segments.empty()) {
        PublicMethod::setAlertInfo("该公交路线不存在", *view());
        removeOverlay();
        return;
    }
    PublicMethod::setObject(Value(std::move(body)), storeKey(routeID_));
    takeLine(std::move(rows));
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
            },
            [](net::HttpRequest& r, std::size_t stations) {
                r.setRowMaker([stations](std::optional<Value> reply) {
                    return countRows(reply ? std::move(*reply) : Value(), stations);
                });
            });
        refresh_->setSegmentID(segmentID_, infoArray_.size());
        refresh_->start();
    }
    shishishuaxin();
    removeOverlay();
}

void EachBusListPage::takeLine(LineRows rows) {
    routeName_ = rows.routeName;
    if (routeName_.empty()) routeName_ = title();
    // The models before (a stored line shown while the reply was on its way) go on a reader.
    letGoOfLine();
    if (rows.segments.size() == 1) {
        huanxing_ = true;
        upInfoDict_ = std::move(rows.segments[0]);
        dowmInfoDict_ = emptyDirection();
        tab1_->setFrame({0, 0, 300, 30});
        tab1_->setTitle(foundation::format("开往→%@", idText((*upInfoDict_)["SegmentName"])));
        indicator_->setFrame({0, 0, 300, 30});
        indicator_->setImageNamed("tab_bg1.png");
        tab2_->setHidden(true);
    } else if (rows.segments.size() == 2) {
        upInfoDict_ = std::move(rows.segments[0]);
        dowmInfoDict_ = std::move(rows.segments[1]);
        tab1_->setTitle(foundation::format("开往→%@", idText((*upInfoDict_)["SegmentName"])));
        tab2_->setTitle(foundation::format("开往→%@", idText((*dowmInfoDict_)["SegmentName"])));
    }
    sectionsOf_ = std::move(rows.sections);
    openSegment_.reset();
    if (rows.openSegment) openSegment_.emplace(*rows.openSegment, rows.openStation);
}

void EachBusListPage::withStoredLine(std::function<void(EachBusListPage&, LineRows)> then) {
    std::string text = PublicMethod::getObjectForKey(storeKey(routeID_)).stringValue();
    const std::string showid = showid_;
    if (text.size() <= net::HttpRequest::kReadAtOnce) {
        then(*this, lineRows(lines::parseReply(text), showid));
        return;
    }
    // A big stored reply is read where replies are read, as the reply was.
    std::weak_ptr<EachBusListPage> weak = sharedAs<EachBusListPage>();
    auto job = [weak, then, showid, text = std::move(text)]() mutable {
        auto rows = std::make_shared<LineRows>(lineRows(lines::parseReply(text), showid));
        std::string().swap(text);
        foundation::dispatchMain([weak, then, rows] {
            auto page = weak.lock();
            if (page && !page->closed_) {
                then(*page, std::move(*rows));
            } else {
                net::ReplyReader::shared().letGo(std::move(*rows));
            }
        });
    };
    if (!net::ReplyReader::shared().work(weak, std::move(job))) {
        // Too much waits to be read: the page goes on as without a stored reply.
        then(*this, LineRows{});
    }
}

void EachBusListPage::requestFailed(net::HttpRequest&) { showStoredLine(); }

void EachBusListPage::showStoredLine() {
    if (closed_) return;
    withStoredLine([](EachBusListPage& page, LineRows stored) { page.showStoredLine(std::move(stored)); });
}

void EachBusListPage::showStoredLine(LineRows stored) {
    if (closed_) return;
    PublicMethod::setAlertInfo("网络连接不畅", *view());
    if (!stored.segments.empty()) {
        takeLine(std::move(stored));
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
    // The opener's station, found where the line was read.
    if (!showid_.empty() && openSegment_) {
        open = openSegment_->second;
        up = openSegment_->first == 0;
    }
    if (huanxing_) up = true;

    const std::shared_ptr<const Value>& shown = up ? upInfoDict_ : dowmInfoDict_;
    const Value& dir = *shown;
    UP_down_ = up ? "上行" : "下行";
    segmentID_ = idText(dir["SegmentID"]);
    segmentName_ = idText(dir["SegmentName"]);
    if (!huanxing_) {
        auto indicator = indicator_;
        const ui::Rect target = up ? ui::Rect{0, 28, 150, 2} : ui::Rect{150, 28, 150, 2};
        ui::Animation::animate(0.3, [indicator, target] { indicator->setFrame(target); });
    }
    shiftLabel_->setText(idText(dir["FirtLastShiftInfo"]));
    fareLabel_->setText(idText(dir["RoutePrice"]));

    // The direction's sections were made with the line; shown again, they
    // open only the opener's station.
    const std::size_t d = up ? 0 : 1;
    if (d < sectionsOf_.size()) {
        infoArray_ = sectionsOf_[d];
        for (const auto& s : infoArray_) s->setOpened(false);
        if (open && *open >= 0 && std::size_t(*open) < infoArray_.size()) infoArray_[std::size_t(*open)]->setOpened(true);
    } else {
        infoArray_.clear();
    }
    if (refresh_) refresh_->setSegmentID(segmentID_, infoArray_.size());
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
    makeCountRows(*realTimeRequest_);
    std::weak_ptr<EachBusListPage> weak = sharedAs<EachBusListPage>();
    const std::string segmentID = segmentID_;
    realTimeRequest_->setOnFinish([weak, segmentID](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->takeImmediateRefresh(r.takeRows<CountRows>().value_or(CountRows{}), segmentID);
    });
    // A failed refresh leaves no body: the bare name, the counts as they were, no message.
    realTimeRequest_->setOnFailure([weak, segmentID](net::HttpRequest&) {
        if (auto s = weak.lock()) s->takeImmediateRefresh({}, segmentID);
    });
    realTimeRequest_->startAsynchronous();
}

void EachBusListPage::takeImmediateRefresh(CountRows rows, const std::string& segmentID) {
    if (closed_ || segmentID != segmentID_) return;
    std::string title = routeName_;
    if (rows.endOfService) title += "（当日运营已结束）";
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, title);
    takeCounts(std::move(rows));
}

void EachBusListPage::requestRealTimeFinished(net::HttpRequest& request, const std::string& segmentID) {
    if (closed_) return;
    if (segmentID != segmentID_) {
        foundation::logf("live counts of %@ dropped: %@ is shown", segmentID, segmentID_);
        return;
    }
    auto rows = request.takeRows<CountRows>();
    // A request without the page's row maker (none such is sent) reads its reply here.
    if (!rows) rows = countRows(request.takeResponseJson().value_or(Value()), infoArray_.size());
    takeRealTimeRows(std::move(*rows), segmentID);
}

void EachBusListPage::takeRealTimeReply(Value reply, const std::string& segmentID) {
    takeRealTimeRows(countRows(std::move(reply), infoArray_.size()), segmentID);
}

void EachBusListPage::takeRealTimeRows(CountRows rows, const std::string& segmentID) {
    if (closed_) return;
    // A tick asked before a change of direction brings the other direction's counts.
    if (segmentID != segmentID_) {
        foundation::logf("live counts of %@ dropped: %@ is shown", segmentID, segmentID_);
        return;
    }
    takeCounts(std::move(rows));
}

void EachBusListPage::takeCounts(CountRows rows) {
    if (!rows.any) return;
    // The counts before go on a reader: a reply may bring one for every station.
    letGoOfCounts();
    realTimeArray_ = std::move(rows.shown);
    countMarks_ = std::move(rows.marks);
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
    // The forecasts are taken out of the reply where it is read, once: the
    // row's height and the panel both use them.
    formRequest_->setRowMaker([](std::optional<Value> reply) {
        return SubCateViewController::Forecasts::of(reply ? std::move(*reply) : Value());
    });
    formRequest_->startSynchronous();
    // The panel is made from this page's own forecasts: another line detail
    // on the stack stores the forecasts of its station under the same key.
    // Only the first two forecasts are kept: nothing big to let go of.
    forecasts_.reset();
    if (formRequest_->error()) {
        PublicMethod::removeObjectForKey(kForecastKey);
    } else {
        if (auto made = formRequest_->takeRows<SubCateViewController::Forecasts>()) {
            forecasts_ = std::make_shared<const SubCateViewController::Forecasts>(std::move(*made));
        }
        PublicMethod::setObject(formRequest_->takeResponseText(), kForecastKey);
    }
}

double EachBusListPage::heightForRow(ui::TableView&, ui::IndexPath ip) {
    if (ip.section < 0 || ip.section >= int(infoArray_.size())) return 140;
    fetchForecasts(idText(infoArray_[ip.section]->busInfoArray()["StationID"]));
    return lines::panelHeight(forecasts_ ? forecasts_->count : 0);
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
    panel->sub_forecasts = forecasts_;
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
