/*
 * Shows each plan on a page of a paging view, with a row of "方案N" tabs when there are two or more
 * plans. The plans arrive through setPlans as the list page's shared lists, and ownLists copies
 * them the first time an editable set is needed. viewForPage makes a step list for each page and
 * keeps it in stepLists_ by index, so planOf can tell which plan a tapped station or route button
 * belongs to. Changing page or tab recolours the tabs and recomputes isFav_, which drives the
 * favourite icon of the menu; the menu opens the map, sharing, the favourite toggle and feedback.
 */
#include "trip/BusroutesPageDetail.h"

#include "foundation/Format.h"
#include "info/TravellingRouteTableView.h"
#include "lines/EachBusListPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodStore.h"
#include "trip/PlanReply.h"
#include "trip/lineMap.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"

using foundation::Value;

namespace {

// Title colour of the selected tab; the other tabs are black.
const ui::Color kTabColour = ui::Color::rgb(111.0 / 255, 168.0 / 255, 115.0 / 255);

// Anything that is not an array becomes an empty array, so step lists and favourite records always
// get arrays.
Value listOr(const Value& v) { return v.isArray() ? v : Value::array(); }

}  // namespace

BusroutesPageDetail::~BusroutesPageDetail() {
    // own_ is reset first because lists_ may point to the same copy.
    own_.reset();
    plans::letGo(lists_);
}

void BusroutesPageDetail::setPlans(std::shared_ptr<const plans::PlanLists> lists) {
    own_.reset();
    plans::letGo(lists_);
    // A null argument leaves lists_ as letGo left it.
    if (lists) lists_ = std::move(lists);
}

plans::PlanLists& BusroutesPageDetail::ownLists() {
    if (!own_) {
        // Copy on first use: afterwards lists_ and own_ are the same object, and later calls
        // return that copy.
        own_ = std::make_shared<plans::PlanLists>(*lists_);
        lists_ = own_;
    }
    return *own_;
}

// Before viewDidLoad there is no paging view, so plan 0 is used.
std::size_t BusroutesPageDetail::currentPlan() const { return myPV_ ? std::size_t(myPV_->currentPage()) : 0; }

std::size_t BusroutesPageDetail::planOf(const ui::View& button) const {
    for (const auto& [index, steps] : stepLists_) {
        // Searches only step lists whose views are loaded; a button found in none of them falls
        // back to the current page.
        if (steps && steps->isViewLoaded() && button.isDescendantOf(steps->view().get())) return std::size_t(index);
    }
    return currentPlan();
}

std::shared_ptr<subView> BusroutesPageDetail::stepList(int index) const {
    const auto it = stepLists_.find(index);
    // Null for a page that viewForPage has not made yet.
    return it == stepLists_.end() ? nullptr : it->second;
}

std::string BusroutesPageDetail::planName() const {
    return foundation::format("%@ -> %@", beginPointName_, overPointName_);
}

Value BusroutesPageDetail::favouritePlan() const {
    const std::size_t k = currentPlan();
    // Starts from a copy of the plan's item record, or from an empty dictionary when it is not
    // one, then adds that plan's lists and both points.
    Value record = plans::entry(lists_->itemDict, k);
    if (!record.isDictionary()) record = Value::dictionary();
    record.set("walkArray", listOr(plans::entry(lists_->walkArray, k)));
    record.set("lineArray", listOr(plans::entry(lists_->lineArray, k)));
    record.set("linePointArray", listOr(plans::entry(lists_->linePointArray, k)));
    record.set("beginPoint", beginPoint_);
    record.set("overPoint", overPoint_);
    record.set("beginPointName", beginPointName_);
    record.set("overPointName", overPointName_);
    return record;
}

std::string BusroutesPageDetail::shareText() const {
    // The current plan's "detail" field is appended after the two names.
    return foundation::format("从%@->%@的线路方案:%@", beginPointName_, overPointName_,
                              plans::entry(lists_->itemDict, currentPlan())["detail"]);
}

// ---- Life cycle

void BusroutesPageDetail::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "线路");

    const std::size_t planCount = lists_->itemDict.size();
    // One plan gets no tab row, and its paging view starts at the top.
    const bool tabs = planCount >= 2;
    tabs_.clear();
    if (tabs) {
        auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 40});
        background->setImageNamed("tab_bg_buslist.png");
        view()->addSubview(background);
        // A tab a pixel wide at least: more would be no wider than nothing.
        const int n = planCount > std::size_t(kMostTabs) ? 0 : int(planCount);
        // With 3 plans w is 106, so the tabs start at x 0, 106 and 212.
        const int w = n ? 320 / n : 0;
        for (int i = 0; i < n; ++i) {
            auto tab = std::make_shared<ui::Button>(ui::Rect{double(i * w), 10, double(w), 25});
            // fangan subtracts 200 to get the plan index back.
            tab->setTag(200 + i);
            tab->setTitle(foundation::format("方案%d", i + 1));
            tab->setTitleColor(ui::Color::black());
            tab->setFont(ui::Font::system(12));
            tab->addTarget(sharedAs<BusroutesPageDetail>(), &BusroutesPageDetail::fangan,
                           ui::ControlEvent::TouchUpInside);
            view()->addSubview(tab);
            tabs_.push_back(tab);
        }
    }

    // The paging view begins under the 40-point tab row when there is one.
    const double top = tabs ? 40 : 0;
    const ui::Rect bounds = view()->bounds();
    myPV_ = std::make_shared<ui::PagingView>(ui::Rect{0, top, bounds.width(), bounds.height() - top});
    myPV_->setBackgroundColor(ui::Color::clear());
    auto self = sharedAs<BusroutesPageDetail>();
    myPV_->setDataSource(std::static_pointer_cast<ui::PagingViewDataSource>(self));
    myPV_->setPagingDelegate(std::static_pointer_cast<ui::PagingViewDelegate>(self));
    view()->addSubview(myPV_);
    myPV_->reloadData();
    // A first page past the plans (a stale index) starts at the first plan.
    const int first = currentIndex_ < planCount ? int(currentIndex_) : 0;
    myPV_->setCurrentPage(first);
    // Sets isFav_ before the menu is built, so the menu shows the right favourite icon.
    showCurrent(first);

    // The item order matches menuDidSelectItem: 0 map, 1 share, 2 favourite, 3 feedback.
    menu_ = PublicMethod::initPopupMenu(
        *this, {"地图", "分享", "收藏", "意见反馈"},
        {"map_btn.png", "share_btn.png", isFav_ ? "favorites_btn_red.png" : "favorites_btn.png", "advice_btn.png"},
        true);
}

// ---- Tabs and pages

void BusroutesPageDetail::showCurrent(int index) {
    // Colours the tab whose position equals index; an index with no tab colours none.
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setTitleColor(int(i) == index ? kTabColour : ui::Color::black());
    // Reads the paging view's current page through currentPlan, not the index argument.
    isFav_ = PublicMethod::isFavouriteRoadWayPlan(planName(), plans::detailText(plans::entry(lists_->itemDict, currentPlan())));
}

void BusroutesPageDetail::fangan(ui::Button& sender) {
    // Tag 200 gives plan 0.
    const int index = sender.tag() - 200;
    // Reloading first makes the pages again through viewForPage before the jump.
    myPV_->reloadData();
    myPV_->setCurrentPage(index);
    showCurrent(index);
}

int BusroutesPageDetail::numberOfPages(ui::PagingView&) { return int(lists_->itemDict.size()); }

std::shared_ptr<ui::View> BusroutesPageDetail::viewForPage(ui::PagingView&, int index) {
    const auto k = std::size_t(index);
    // A new step list on each call, replacing any earlier one kept for the same index.
    auto steps = std::make_shared<subView>();
    steps->setIn_foArray(listOr(plans::entry(lists_->walkArray, k)));
    steps->setIn_foItemDict(plans::entry(lists_->itemDict, k));
    steps->setBusDict(lists_->BusDict);
    steps->setInfo_HuanchengArray(listOr(plans::entry(lists_->lineArray, k)));
    steps->setBeginPointName(beginPointName_);
    steps->setOverPointName(overPointName_);
    steps->setDelegate(sharedAs<BusroutesPageDetail>());
    // The step list shows its tab header only when there is more than one plan.
    steps->setIsShowTabHeader(lists_->itemDict.size() > 1);
    stepLists_[index] = steps;
    return steps->view();
}

void BusroutesPageDetail::pagingViewDidChangePage(ui::PagingView&, int index) {
    currentPageDidChangeInPagingView(index);
}

void BusroutesPageDetail::currentPageDidChangeInPagingView(int index) { showCurrent(index); }

// ---- Menu

void BusroutesPageDetail::menuWillAnimateOpen(ui::FanOutMenu& menu) {
    // Item 2's image follows isFav_ each time the menu opens.
    PublicMethod::setPopupMenuItemImage(menu, 2, isFav_);
}

void BusroutesPageDetail::menuDidSelectItem(ui::FanOutMenu& menu, int index) {
    switch (index) {
    case 0: gotoMapDetail(); break;
    case 1: goShare(); break;
    // The menu and index are passed on so the item's image can change after the toggle.
    case 2: saveFavourite(menu, index); break;
    case 3: goAdvice(); break;
    default: break;
    }
}

void BusroutesPageDetail::gotoMapDetail() {
    const std::size_t k = currentPlan();
    auto page = std::make_shared<lineMap>();
    // The map page shares the lists and gets the plan index; the four point values are stored in a
    // single array under "beiginOverpoint".
    page->setPlan(lists_, k);
    PublicMethod::setObject(Value::array({beginPoint_, overPoint_, beginPointName_, overPointName_}),
                            "beiginOverpoint");
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void BusroutesPageDetail::goShare() { PublicMethod::showShareChoice(sharedAs<BusroutesPageDetail>()); }

void BusroutesPageDetail::alertViewDidDismiss(ui::AlertView& alert, int index) {
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) goShare(*isText);
}

void BusroutesPageDetail::goShare(bool text) { PublicMethod::share(text ? shareText() : std::string(), text); }

void BusroutesPageDetail::saveFavourite(ui::FanOutMenu& menu, int index) {
    const std::string name = planName();
    const std::string detail = plans::detailText(plans::entry(lists_->itemDict, currentPlan()));
    // A favourite is found by plan name and detail text, so the same text under the other name
    // counts as a separate entry.
    if (PublicMethod::isFavouriteRoadWayPlan(name, detail)) {
        PublicMethod::deleteFavouriteRoadWayPlan(name, detail);
        isFav_ = false;
        PublicMethod::setAlertInfo("取消收藏成功", *view());
    } else {
        // The stored record is favouritePlan: the item fields plus its lists and both points.
        PublicMethod::saveFavouriteRoadWayPlan(name, favouritePlan());
        isFav_ = true;
        PublicMethod::setAlertInfo("收藏成功", *view());
    }
    PublicMethod::setPopupMenuItemImage(menu, index, isFav_);
}

void BusroutesPageDetail::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    page->setText(foundation::format("#对%@到%@的意见#:", beginPointName_, overPointName_));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- The step list's buttons

void BusroutesPageDetail::btnStation_Pressed(ui::Button& sender) {
    const int t = sender.tag();
    if (t < 1000) return;
    // Tags 1000–1099 and 1100–1199 give a leg's first station, 1200 and up its last: 1002 gives
    // leg 2, 1105 leg 5, and 1203 leg 3 with its last station.
    const bool last = t >= 1200;
    const std::size_t leg = std::size_t(t >= 1200 ? t - 1200 : t >= 1100 ? t - 1100 : t - 1000);
    // The plan is the one whose step list holds the button, not necessarily the current page.
    const auto station = plans::legStation(plans::entry(lists_->itemDict, planOf(sender)), leg, last);
    if (!station) return;  // a malformed plan: nothing to open
    gotoZhanPaiDetail(station->stationID, station->name);
}

void BusroutesPageDetail::btnRoute_Pressed(ui::Button& sender) {
    const int t = sender.tag();
    if (t < 1300) return;
    const Value& line = plans::entry(plans::entry(lists_->lineArray, planOf(sender)).arrayItems(), std::size_t(t - 1300));
    const std::string routeID = line["lineid"].stringValue();
    if (routeID.empty()) return;  // a leg beyond the line list, or without its line
    // The line's short name becomes the title of the line page.
    gotoBus(routeID, line["shortname"].stringValue());
}

void BusroutesPageDetail::gotoZhanPaiDetail(const std::string& stationID, const std::string& stationName) {
    auto page = std::make_shared<EveryBusInZhanDianPage>();
    page->setTitle(stationName);
    // The station page gets its title and its station ID before the push.
    page->setStationID(stationID);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void BusroutesPageDetail::gotoBus(const std::string& routeID, const std::string& lineName) {
    auto page = std::make_shared<EachBusListPage>();
    page->setTitle(lineName);
    page->setRouteID(routeID);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
