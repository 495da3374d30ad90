/*
 * Shows the favourites page, whose tab index xianluOrGongjiao_ (0, 1 or 2) chooses which stored
 * list fills infoArray_. rowText, didSelectRow and commitDelete all branch on that index, so
 * infoArray_ must always hold the current tab's list. The buttons carry tags 2 to 4, and a tap
 * maps its tag to the index, slides the underline and reloads. Each viewWillAppear reads the
 * current tab from the store again.
 */
#include "lines/MyShouCangList.h"

#include "foundation/Format.h"
#include "info/AdvertisingDetail.h"
#include "lines/BusShouCangCell.h"
#include "lines/EachBusListPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/LineRecords.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodStore.h"
#include "trip/BusroutesPageDetail.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using foundation::Value;
using lines::idText;

namespace {

// A stored value that is not an array reads as an empty list.
Value::Array itemsOf(const Value& list) { return list.isArray() ? list.arrayItems() : Value::Array{}; }

// A line favourite has a RouteName; a station favourite has none.
bool isLineFavourite(const Value& entry) { return entry.contains("RouteName"); }

}  // namespace

void MyShouCangList::viewDidLoad() {
    NewsBarPage::viewDidLoad();  // the news timer, paused
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBar(*this, "我的收藏");

    // Starts under the first button (x 9), as tab 0 is the one shown.
    underline_ = std::make_shared<ui::ImageView>(ui::Rect{10, 34, 100, 2});
    underline_->setTag(1);
    underline_->setImageNamed("btn_bg.png");
    view()->addSubview(underline_);
    const char* titles[] = {"导乘方案", "线路站点", "资讯消息"};
    auto self = sharedAs<MyShouCangList>();
    for (int i = 0; i < 3; ++i) {
        // Tags 2, 3 and 4 sit at x 9, 109 and 209; tabBtnPressed turns a tag back into the tab
        // index.
        auto b = std::make_shared<ui::Button>(ui::Rect{9.0 + 100 * i, 4, 100, 40});
        b->setTag(2 + i);
        b->setTitle(titles[i]);
        b->setTitleColor(ui::Color::black());
        b->setFont(ui::Font::system(16));
        b->addTarget(self, &MyShouCangList::tabBtnPressed, ui::ControlEvent::TouchUpInside);
        view()->addSubview(b);
    }

    infoArray_ = itemsOf(PublicMethod::getFavouriteRoadWayPlan());
    if (infoArray_.empty()) PublicMethod::setAlertInfo("暂无导乘收藏", *view());

    const double H = ui::Screen::main().bounds().height();
    // Starts at y 54 and leaves 54 points free at the bottom of the screen.
    tableview_ = std::make_shared<ui::TableView>(ui::Rect{0, 54, 320, H - 108}, ui::TableStyle::Plain);
    tableview_->setBackgroundColor(ui::Color::clear());
    tableview_->setSeparatorStyle(ui::SeparatorStyle::None);
    tableview_->setClipsToBounds(true);
    tableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableview_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableview_);
}

void MyShouCangList::viewWillAppear(bool animated) {
    // The list is read again before the base class's own appearance work.
    loadCurrentTab();
    tableview_->reloadData();
    NewsBarPage::viewWillAppear(animated);
}

void MyShouCangList::loadCurrentTab() {
    if (xianluOrGongjiao_ == 0) {
        infoArray_ = itemsOf(PublicMethod::getFavouriteRoadWayPlan());
    } else if (xianluOrGongjiao_ == 1) {
        loadFavoriteRouteAndStation();
    } else {
        infoArray_ = itemsOf(PublicMethod::getFavouriteNews());
    }
}

void MyShouCangList::loadFavoriteRouteAndStation() {
    infoArray_ = itemsOf(PublicMethod::getFavouriteStation());
    const auto lines = itemsOf(PublicMethod::getFavouriteRouteStation());
    // Favourite lines come first, then the stations.
    infoArray_.insert(infoArray_.begin(), lines.begin(), lines.end());
}

void MyShouCangList::tabBtnPressed(ui::Button& sender) {
    const int tag = sender.tag();
    // Taps from any other tag are ignored.
    if (tag < 2 || tag > 4) return;
    // Tag 3 gives x 110, tag 4 gives x 210.
    const double x = 10 + 100.0 * (tag - 2);
    ui::Animation::animate(0.3, [this, x] { underline_->setFrame({x, 34, 100, 2}); });
    static const char* toasts[] = {"暂无导乘方案收藏", "暂无公交线路站点收藏", "暂无资讯消息收藏"};
    xianluOrGongjiao_ = tag - 2;
    loadCurrentTab();
    // The empty-tab toast follows the reload, so it reflects the store as it is now.
    if (infoArray_.empty()) PublicMethod::setAlertInfo(toasts[tag - 2], *view());
    tableview_->reloadData();
}

std::string MyShouCangList::rowText(const Value& entry) const {
    if (xianluOrGongjiao_ == 0) return idText(entry["name"]);
    if (xianluOrGongjiao_ == 1) {
        if (isLineFavourite(entry)) {
            // A line favourite reads as route name, name and station name joined by spaces.
            return foundation::format("%@ %@ %@", idText(entry["RouteName"]), idText(entry["name"]),
                                      idText(entry["StationName"]));
        }
        return idText(entry["name"]);
    }
    const std::string title = idText(entry["Title"]);
    // The title is cut at its first '?': "News?id=5" shows "News"; a title without '?' shows
    // whole.
    return title.substr(0, title.find('?'));
}

std::shared_ptr<ui::TableViewCell> MyShouCangList::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<BusShouCangCell>(table.dequeueReusableCell(BusShouCangCell::kReuseIdentifier));
    if (!cell) cell = BusShouCangCell::initWithStyle(ui::CellStyle::Default, BusShouCangCell::kReuseIdentifier);
    // Rows outside infoArray_ get no new title.
    if (ip.row >= 0 && std::size_t(ip.row) < infoArray_.size()) cell->setTitle(rowText(infoArray_[std::size_t(ip.row)]));
    return cell;
}

void MyShouCangList::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    // Out-of-range rows are only deselected.
    if (ip.row < 0 || std::size_t(ip.row) >= infoArray_.size()) return;
    const Value entry = infoArray_[std::size_t(ip.row)];
    std::shared_ptr<ui::ViewController> next;
    if (xianluOrGongjiao_ == 0) {
        auto detail = std::make_shared<BusroutesPageDetail>();
        // A stored plan opens as a one-plan detail: each part is wrapped in a one-item array, at
        // index 0.
        detail->setItemDict(Value::Array{entry});
        detail->setBusDict(entry["BusDict"]);
        detail->setWalkArray(Value::Array{entry["walkArray"]});
        detail->setLineArray(Value::Array{entry["lineArray"]});
        detail->setLinePointArray(Value::Array{entry["linePointArray"]});
        detail->setCurrentIndex(0);
        detail->setBeginPoint(idText(entry["beginPoint"]));
        detail->setOverPoint(idText(entry["overPoint"]));
        detail->setBeginPointName(idText(entry["beginPointName"]));
        detail->setOverPointName(idText(entry["overPointName"]));
        next = detail;
    } else if (xianluOrGongjiao_ == 1 && isLineFavourite(entry)) {
        auto line = std::make_shared<EachBusListPage>();
        line->setTitle(idText(entry["RouteName"]));
        line->setRouteID(idText(entry["RouteID"]));
        line->setSegmentID(idText(entry["SegmentID"]));
        line->setSegmentName(idText(entry["SegmentName"]));
        line->setShowid(idText(entry["StationID"]));
        line->setShowTitle(idText(entry["StationName"]));
        next = line;
    } else if (xianluOrGongjiao_ == 1) {
        auto board = std::make_shared<EveryBusInZhanDianPage>();
        board->setTitle(idText(entry["StationName"]));
        board->setStationID(idText(entry["StationID"]));
        next = board;
    } else {
        auto detail = std::make_shared<AdvertisingDetail>();
        detail->setContentDict(entry);
        // The detail gets the whole news list and the index of the row tapped.
        detail->setInfoArray(Value(infoArray_));
        detail->setCurrentIndex(std::size_t(ip.row));
        next = detail;
    }
    // Without a navigation controller nothing opens.
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void MyShouCangList::commitDelete(ui::TableView& table, ui::IndexPath ip) {
    if (ip.row < 0 || std::size_t(ip.row) >= infoArray_.size()) return;
    const Value entry = infoArray_[std::size_t(ip.row)];
    if (xianluOrGongjiao_ == 0) {
        // For plans and news the delete calls return the updated list; for lines and stations both
        // lists are read again.
        infoArray_ = itemsOf(
            PublicMethod::deleteFavouriteRoadWayPlan(idText(entry["name"]), idText(entry["detail"])));
    } else if (xianluOrGongjiao_ == 1) {
        if (isLineFavourite(entry)) {
            PublicMethod::deleteFavouriteRouteStation(idText(entry["RouteID"]), idText(entry["SegmentID"]),
                                                      idText(entry["StationID"]));
        } else {
            PublicMethod::deleteFavouriteStation(idText(entry["StationID"]));
        }
        loadFavoriteRouteAndStation();
    } else {
        infoArray_ = itemsOf(PublicMethod::deleteFavouriteNewsItem(entry));
    }
    // infoArray_ is already one row shorter here, so the table's row count matches after the
    // delete.
    table.deleteRows({ip}, ui::RowAnimation::Fade);
}
