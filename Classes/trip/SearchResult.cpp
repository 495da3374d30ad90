/*
 * Runs the search result page, whose two tabs show a station search (MoHuSouSuo) and a map place
 * search (LuMapMoHu). Each child page is built the first time its tab opens, its view is tagged
 * and added below the tabs, and later presses only bring it to the front. A highlight image slides
 * under the chosen tab, and SelectTab_ records which tab is in front so that shareText shares that
 * tab's rows. A child's pick is passed on to the weakly held delegate, and then the page pops.
 */
#include "trip/SearchResult.h"

#include "foundation/Dispatch.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "trip/ResultListParts.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using foundation::Value;

namespace {

// An address as the share text writes it: the null value (or none) is "暂无信息".
std::string addressText(const Value& v) {
    // Text passes unchanged; nil, null, arrays and dictionaries become "暂无信息"; any other value
    // gives its description.
    if (v.isText()) return v.stringValue();
    if (v.isNil() || v.isNull() || v.isArray() || v.isDictionary()) return "暂无信息";
    return v.description();
}

std::string nameText(const Value& v) {
    // Unlike addressText, null, arrays and dictionaries give an empty name, and nil falls through
    // to its description.
    if (v.isText()) return v.stringValue();
    if (v.isNull() || v.isArray() || v.isDictionary()) return std::string();
    return v.description();
}

}  // namespace

void SearchResult::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "搜索结果");

    // The highlight starts as a 150×2 strip at y 28. Its first move resizes it to 150×30 at y 10.
    highlight_ = std::make_shared<ui::ImageView>(ui::Rect{10, 28, 150, 2});
    highlight_->setImageNamed("btn_bg.png");
    highlight_->setTag(1);
    view()->addSubview(highlight_);
    // Two tabs, each 156 wide, at x 3 and x 159.
    addTab(kStationTabTag, 3, "站点");
    addTab(kPlaceTabTag, 159, "地图");

    // Opening the station tab is queued on the main thread. The weak pointer and the isClosed
    // check make a page that is gone or closed by then skip it.
    std::weak_ptr<SearchResult> weak = sharedAs<SearchResult>();
    foundation::dispatchMain([weak] {
        auto page = weak.lock();
        if (page && !page->isClosed()) page->StationS();
    });

    addShareMenu();
}

void SearchResult::addTab(int tag, double x, const std::string& title) {
    auto tab = std::make_shared<ui::Button>(ui::Rect{x, 4, 156, 40});
    tab->setTag(tag);
    tab->setTitle(title);
    tab->setTitleColor(ui::Color::black());
    tab->setFont(ui::Font::system(16));
    tab->addTarget(sharedAs<SearchResult>(), &SearchResult::tabBtnPressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(tab);
}

void SearchResult::moveHighlight(double x) {
    auto highlight = highlight_;
    // Slides over 0.3 s, to x 10 for stations or to x 160 for places.
    ui::Animation::animate(0.3, [highlight, x] { highlight->setFrame({x, 10, 150, 30}); });
}

void SearchResult::StationS() {
    moveHighlight(10);
    initSouSuoView();
}

void SearchResult::tabBtnPressed(ui::Button& sender) {
    // A tag other than the two tab tags does nothing.
    if (sender.tag() == kPlaceTabTag) {
        moveHighlight(160);
        initLuMapView();
    } else if (sender.tag() == kStationTabTag) {
        moveHighlight(10);
        initSouSuoView();
    }
}

void SearchResult::initSouSuoView() {
    // A kept view is only raised, so the child and its search are not made again.
    if (auto kept = view()->viewWithTag(kStationPageTag)) {
        view()->bringSubviewToFront(kept);
    } else {
        SouSuoView_ = std::make_shared<MoHuSouSuo>();
        SouSuoView_->setStationName(StationName_);
        SouSuoView_->setNumuber(numuber_);
        SouSuoView_->setDelegate(std::static_pointer_cast<MoHuSouSuoDelegate>(sharedAs<SearchResult>()));
        SouSuoView_->setParent(shared_from_this());
        // Loading the page's view here starts its search.
        auto pageView = SouSuoView_->view();
        pageView->setTag(kStationPageTag);
        // Placed below the tabs, e.g. on a 568-high screen at y 54 with a height of 450.
        pageView->setFrame({0, 54, 320, ui::Screen::main().bounds().height() - 118});
        view()->addSubview(pageView);
    }
    SelectTab_ = 0;
}

void SearchResult::initLuMapView() {
    if (auto kept = view()->viewWithTag(kPlacePageTag)) {
        view()->bringSubviewToFront(kept);
    } else {
        LuMapView_ = std::make_shared<LuMapMoHu>();
        LuMapView_->setStationName(StationName_);
        LuMapView_->setNumuber(numuber_);
        LuMapView_->setDelegate(std::static_pointer_cast<LuMapMoHuDelegate>(sharedAs<SearchResult>()));
        LuMapView_->setParent(shared_from_this());
        auto pageView = LuMapView_->view();
        pageView->setTag(kPlacePageTag);
        pageView->setFrame({0, 54, 320, ui::Screen::main().bounds().height() - 118});
        view()->addSubview(pageView);
    }
    SelectTab_ = 1;
}

// Both children count as visible, including the one behind, so both receive appear and disappear.
std::vector<std::shared_ptr<ui::ViewController>> SearchResult::visibleChildren() const {
    return allChildren();
}

std::vector<std::shared_ptr<ui::ViewController>> SearchResult::allChildren() const {
    std::vector<std::shared_ptr<ui::ViewController>> children;
    if (SouSuoView_) children.push_back(SouSuoView_);
    if (LuMapView_) children.push_back(LuMapView_);
    return children;
}

// ---- Hand-backs

void SearchResult::setPoiToField(const Value& station, std::uint64_t number) {
    // If the delegate is gone, the pick is dropped, but the page still pops.
    if (auto d = delegate_.lock()) d->setPoiToField(station, number);
    popAfterPick();
}

void SearchResult::setPoinOnMap(const mapkit::MBPoiRecord& place, std::uint64_t number) {
    if (auto d = delegate_.lock()) d->setPoinOnMap(place, number);
    popAfterPick();
}

void SearchResult::popAfterPick() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

// ---- Sharing

std::string SearchResult::shareText() const {
    std::vector<std::pair<std::string, std::string>> entries;
    // SelectTab_ 1 shares the places, and any other value shares the stations. A tab whose child
    // was never built adds no entries.
    if (SelectTab_ == 1) {
        if (LuMapView_) {
            for (const auto& place : LuMapView_->poiList()) {
                entries.emplace_back(place.name, place.address.value_or("暂无信息"));
            }
        }
    } else if (SouSuoView_) {
        for (const auto& station : SouSuoView_->SearchArray()) {
            entries.emplace_back(nameText(station["StationName"]), addressText(station["StationMemo"]));
        }
    }
    return ResultList::numberedShareText("导乘站点查询：", entries);
}
