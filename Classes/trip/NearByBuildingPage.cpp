/*
 * Drives the nearby page: a map with the rider's position, a place field, a panel of category
 * searches and buttons for lists, history and zoom. Each search raises searchSerial_ and then runs
 * a server request, the shared place query, or both. Answers with a stale serial, or answers that
 * come after closing, are dropped. A place search waits for both answers (isSearchServiceReturn_
 * and isSearchLumapReturn_) before merging them into one list for SearchListPage; category
 * searches push that page or OtherNearByListPage. Geocoders, the tap check and callouts turn map
 * touches into named markers and into a bus plan from the rider's position.
 */
#include "trip/NearByBuildingPage.h"

#include <algorithm>
#include <utility>

#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/DemoPoiObject.h"
#include "lines/PositionSource.h"
#include "lines/MapZoomButton.h"
#include "net/Json.h"
#include "net/ReplyReader.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "trip/BusroutesPage.h"
#include "trip/NearbyItem.h"
#include "trip/RoadWayPage.h"
#include "trip/TripPoint.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/View.h"

using foundation::Value;
using mapkit::MapPoint;

namespace {

// The page's own view: a tap that no control, field or the map took lands here.
class TapCatchingView : public ui::View {
public:
    TapCatchingView(ui::Rect frame, std::weak_ptr<NearByBuildingPage> page) : ui::View(frame), page_(std::move(page)) {}
    // Any tap reaching the root view closes the panel; returning true keeps the tap from going
    // further.
    bool tapEnded(ui::Point) override {
        if (auto p = page_.lock()) p->backgroundTapped();
        return true;
    }

private:
    std::weak_ptr<NearByBuildingPage> page_;
};

// A panel button's title and the search kind it starts; zhouBianBtnPressed finds the entry by the
// pressed button's title.
struct PanelSearch {
    const char* title;
    std::int64_t kind;
};

// Kinds above kHireBikes are searched through the place query with their title as keyword; the
// others go through a server URL.
const PanelSearch kPanelSearches[] = {
    {"公交站点", NearByBuildingPage::kStations}, {"IC卡充值点", NearByBuildingPage::kCardOutlets},
    {"自行车租赁", NearByBuildingPage::kHireBikes}, {"美食", NearByBuildingPage::kFood},
    {"住宿", NearByBuildingPage::kLodging},       {"银行", NearByBuildingPage::kBanks},
    {"休闲娱乐", NearByBuildingPage::kLeisure},
};

// Ranges in metres offered by the range sheet; a sheet button's index is the index into this
// array.
const std::int64_t kRanges[] = {100, 200, 500, 1000, 1500, 2000, 2500};

// Map units reach the formatter as their decimal text, e.g. 116397 is passed as "116397".
std::string degreesOf(std::int32_t units) { return PublicMethod::formatLonLat(Value(std::to_string(units))); }

// The two trailing spaces are part of the button title, e.g. 500 gives "500米  ".
std::string rangeTitle(std::int64_t metres) { return foundation::format("%ld米  ", metres); }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "周边", which is 6 bytes,
// counts as 2.
std::size_t characterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// Blanks (spaces and tabs) off both ends.
std::string trimmed(const std::string& s) {
    // A string of only blanks gives an empty result. Otherwise the span runs from the first to the
    // last non-blank, e.g. "  ab " has first 2, last 3, length 2.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Tear-down does what viewDidClose does, except for the query's delegate. It cuts the request's
// callbacks, detaches the listeners and releases the results.
NearByBuildingPage::~NearByBuildingPage() {
    releaseFormRequest();
    stopListening();
    forgetResults();
}

// infoArray_ is reset to an empty shared array rather than null, because showSearchResult reads
// infoArray_->empty() without a check.
void NearByBuildingPage::forgetResults() {
    auto& reader = net::ReplyReader::shared();
    reader.letGo(std::exchange(infoArray_, std::make_shared<const Value>(Value::array())));
    reader.letGo(std::move(serverPlaces_));
    // Cleared after the move so the vector is known to be empty, not just moved from.
    serverPlaces_.clear();
    reader.letGo(std::move(placeList_));
    placeList_.reset();
}

void NearByBuildingPage::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *view()); }

// ---- Life cycle

void NearByBuildingPage::loadView() {
    // The root view is a TapCatchingView the size of the screen, so taps that no subview takes
    // reach backgroundTapped.
    auto root = std::make_shared<TapCatchingView>(ui::Rect({0, 0}, ui::Screen::main().bounds().size),
                                                  sharedAs<NearByBuildingPage>());
    root->setBackgroundColor(ui::Color::white());
    setView(root);
}

void NearByBuildingPage::viewDidLoad() {
    NewsBarPage::viewDidLoad();  // the news timer, paused
    view()->setBackgroundColor(ui::Color::white());
    PublicMethod::setNavTitleBar(*this, "周边");

    // Start and stop points begin as empty dictionaries; openBusRoutesPage reads them through
    // TripPoint::text.
    sartPointDict_ = Value::dictionary();
    stopPointDict_ = Value::dictionary();
    forgetResults();
    zhoubian_poiFavorites_.clear();
    // selet_ 0 means the rider's own position has not been named yet. The first answer of
    // reverseGeocodeMgr_ marks that position and raises selet_.
    selet_ = 0;
    seletNum_ = 1;

    auto self = sharedAs<NearByBuildingPage>();
    const ui::Rect bounds = view()->bounds();
    // The map lies under the 40-point top strip and fills the rest. Inserting it at index 0 keeps
    // it beneath every control added later.
    mapView_ = std::make_shared<mapkit::MBMapView>(ui::Rect{0, 40, bounds.width(), bounds.height() - 40});
    mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->insertSubview(mapView_, 0);
    mapView_->setDelegate(std::static_pointer_cast<mapkit::MBMapViewDelegate>(self));
    mapView_->setZoomLevel(10.0);

    auto& query = mapkit::MBPoiQuery::sharedInstance();
    query.setParams(mapkit::MBPoiQueryParams::defaultParams());

    const auto geocoderDelegate = std::static_pointer_cast<mapkit::MBReverseGeocoderDelegate>(self);
    // Both geocoders report to this page. onReverseGeocodeSucceeded tells them apart by address:
    // reverseGeocodeMgr_ names the rider's position and tapGeocoder_ names tapped points.
    reverseGeocodeMgr_ = lines::makeGeocoder(geocoderDelegate);
    tapGeocoder_ = lines::makeGeocoder(geocoderDelegate);

    // The page takes the delegate here and again in viewWillAppear, because a pushed list page
    // takes it over.
    query.setDelegate(std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(self));

    gpsLocation_ = lines::startPositionSource(std::static_pointer_cast<mapkit::MBLocationServiceDelegate>(self));

    buildLayout();
}

std::shared_ptr<ui::Button> NearByBuildingPage::addSideButton(double x, double y, int tag, const std::string& image,
                                                              void (NearByBuildingPage::*action)(ui::Button&)) {
    // Side buttons are 45 by 44. A tag of 0 is left unset, so only the list and history buttons
    // carry tags.
    auto b = std::make_shared<ui::Button>(ui::Rect{x, y, 45, 44});
    if (tag) b->setTag(tag);
    b->setImage(image);
    b->setBackgroundImage("select_bg.png");
    b->setBackgroundImage("unselect_bg.png", ui::StateHighlighted);
    b->addTarget(sharedAs<NearByBuildingPage>(), action, ui::ControlEvent::TouchUpInside);
    view()->addSubview(b);
    return b;
}

void NearByBuildingPage::buildLayout() {
    auto self = sharedAs<NearByBuildingPage>();
    // Side buttons are placed up from the screen's bottom. With H 568, the upper row is at y 342
    // and the lower at 391, 49 apart.
    const double H = ui::Screen::main().bounds().height();

    auto strip = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 40});
    strip->setImageNamed("icontitlebg");
    view()->addSubview(strip);

    auto fieldBackground = std::make_shared<ui::Button>(ui::Rect{10, 5, 240, 30});
    fieldBackground->setTag(kPlaceFieldBackground);
    fieldBackground->setBackgroundImage("input_bg.png");
    fieldBackground->setBackgroundImage("input_bg.png", ui::StateHighlighted);
    view()->addSubview(fieldBackground);

    // The field is 205 wide from x 15, so it ends at x 220, where the search button starts.
    placeField_ = std::make_shared<ui::TextField>(ui::Rect{15, 5, 205, 30});
    placeField_->setTag(kPlaceField);
    placeField_->setPlaceholder("请输入地名");
    placeField_->setFont(ui::Font::system(14));
    placeField_->setBackgroundColor(ui::Color::clear());
    placeField_->setReturnKeyType(ui::ReturnKey::Done);
    placeField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    view()->addSubview(placeField_);

    auto search = std::make_shared<ui::Button>(ui::Rect{220, 5, 30, 30});
    search->setImage("search");
    search->addTarget(self, &NearByBuildingPage::SearchPlace, ui::ControlEvent::TouchUpInside);
    view()->addSubview(search);

    // The two glyphs are drawn in the strip's own blue: a light ground keeps them in sight.
    auto own = std::make_shared<ui::Button>(ui::Rect{255, 0, 30, 40});
    own->setImage("position_btn.png");
    own->setBackgroundImage("select_bg.png");
    own->addTarget(self, &NearByBuildingPage::myLocation, ui::ControlEvent::TouchUpInside);
    view()->addSubview(own);

    auto trip = std::make_shared<ui::Button>(ui::Rect{285, 0, 30, 40});
    trip->setImage("export_btn.png");
    trip->setBackgroundImage("select_bg.png");
    trip->addTarget(self, &NearByBuildingPage::myExport, ui::ControlEvent::TouchUpInside);
    view()->addSubview(trip);

    // Both buttons start hidden. showSearchResult reveals the list button, and a plan opened from
    // a callout reveals the history button.
    listButton_ = addSideButton(8, H - 226, kListButton, "result_btn.png", &NearByBuildingPage::listOrMap);
    listButton_->setHidden(true);
    lastPlanButton_ = addSideButton(8, H - 177, kLastPlanButton, "history_btn.png", &NearByBuildingPage::gohistory);
    lastPlanButton_->setHidden(true);
    auto zoomIn = addSideButton(267, H - 226, 0, "zoom_in.png", &NearByBuildingPage::ZoomIn);
    zoomIn->setImage("zoom_in_h.png", ui::StateHighlighted);
    auto zoomOut = addSideButton(267, H - 177, 0, "zoom_out.png", &NearByBuildingPage::ZoomOut);
    zoomOut->setImage("zoom_out_h.png", ui::StateHighlighted);
}

void NearByBuildingPage::viewWillAppear(bool animated) {
    // The place list takes the shared query over while it shows.
    mapkit::MBPoiQuery::sharedInstance().setDelegate(
        std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(sharedAs<NearByBuildingPage>()));
    NewsBarPage::viewWillAppear(animated);  // the news bar, and its timer resumed
}

// The request and listeners are released before the results, so no callback lands after the
// results are gone.
void NearByBuildingPage::viewDidClose() {
    releaseFormRequest();
    stopListening();
    forgetResults();
    // Only while the query is still this page's: a page opened after it may hold it.
    auto me = std::static_pointer_cast<const void>(shared_from_this());
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(me);
    // With kitSearch_ at 0, acceptsKitReport refuses any report the query still sends.
    kitSearch_ = 0;
    NewsBarPage::viewDidClose();
}

// The position source, the geocoders and the map report to nobody any more
// (the query's reference to the page is weak and lapses with it).
void NearByBuildingPage::stopListening() {
    lines::stopPositionSource(gpsLocation_.get());
    if (reverseGeocodeMgr_) reverseGeocodeMgr_->setDelegate({});
    if (tapGeocoder_) tapGeocoder_->setDelegate({});
    if (mapView_) mapView_->setDelegate({});
}

void NearByBuildingPage::releaseFormRequest() {
    // Callbacks are cleared before cancelling, so the cancellation does not reach requestFailed;
    // reset drops the page's hold on the request.
    if (!formRequest_) return;
    formRequest_->clearCallbacks();
    formRequest_->cancel();
    formRequest_.reset();
}

// ---- Small pieces

void NearByBuildingPage::showOverlay() { ui::ProgressOverlay::showIn(view(), "请稍后..."); }

void NearByBuildingPage::removeOverlay() {
    // Hiding is skipped when the view was never loaded.
    if (isViewLoaded()) ui::ProgressOverlay::hideIn(view());
}

void NearByBuildingPage::setListButtonHidden(bool hidden) {
    if (listButton_) listButton_->setHidden(hidden);
}

void NearByBuildingPage::closePanelAnimated() {
    // The panel is removed when the animation block runs, and only if the page is still alive and
    // open then.
    std::weak_ptr<NearByBuildingPage> weak = sharedAs<NearByBuildingPage>();
    ui::Animation::animate(kPanelCloseSeconds, [weak] {
        auto page = weak.lock();
        if (page && !page->isClosed()) PublicMethod::removeMyPlace(*page);
    });
}

void NearByBuildingPage::backgroundTapped() {
    if (isClosed()) return;
    closePanelAnimated();
}

// ---- Searches

void NearByBuildingPage::beginSearch(std::int64_t kind) {
    // Every search gets a new serial. Callbacks of an older request compare the serial they
    // captured and drop out, so only the newest search can show a list.
    ++searchSerial_;
    releaseFormRequest();
    // Clearing kitSearch_ keeps a query still running from answering the new search;
    // startKitSearch sets it to the new serial.
    kitSearch_ = 0;
    busOrICOrCycle_ = kind;
}

void NearByBuildingPage::startKitSearch(const std::string& keyword, MapPoint center) {
    // acceptsKitReport compares this value. With searchSerial_ at 5, for example, reports are
    // taken only while the serial is still 5.
    kitSearch_ = searchSerial_;
    auto& query = mapkit::MBPoiQuery::sharedInstance();
    query.setMode(0);
    query.queryNearbyKeyword(keyword, center);
}

void NearByBuildingPage::startRequest(const std::string& url) {
    foundation::logURL(url);
    releaseFormRequest();
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setTimeout(kRequestTimeout);
    // Anything but an array of objects is an empty list; non-objects are
    // skipped. The keyword search's places leave room for a page of the kit's.
    const bool places = busOrICOrCycle_ == kPlaceSearch;
    // A negative page size counts as no room.
    const auto room = std::size_t(std::max(0, mapkit::MBPoiQuery::sharedInstance().params().pageSize));
    formRequest_->setRowMaker([places, room](std::optional<Value> reply) {
        return NearbyItem::rowsOf(reply ? std::move(*reply) : Value(), places, room);
    });
    std::weak_ptr<NearByBuildingPage> weak = sharedAs<NearByBuildingPage>();
    // The serial is captured by value, so each callback checks it against whatever searchSerial_
    // is when it fires.
    const std::uint64_t serial = searchSerial_;
    formRequest_->setOnFinish([weak, serial](net::HttpRequest& r) {
        auto page = weak.lock();
        if (page && !page->isClosed() && page->searchSerial_ == serial) page->requestFinished(r);
    });
    formRequest_->setOnFailure([weak, serial](net::HttpRequest& r) {
        auto page = weak.lock();
        if (page && !page->isClosed() && page->searchSerial_ == serial) page->requestFailed(r);
    });
    formRequest_->startAsynchronous();
}

bool NearByBuildingPage::acceptsKitReport() const {
    // Accepts a report only for the newest search sent to the query, and only while that search is
    // unanswered. kitSearch_ falls to 0 once the search is answered or superseded.
    return !isClosed() && kitSearch_ != 0 && kitSearch_ == searchSerial_;
}

void NearByBuildingPage::zhouBianBtnPressed(ui::Button& sender) {
    if (isClosed()) return;
    const std::string title = sender.currentTitle();
    // The centre is the [x, y] pair stored under "zhoubian" by a callout's left button.
    const Value centre = PublicMethod::getObjectForKey("zhoubian");
    const MapPoint around{std::int32_t(centre[0].intValue()), std::int32_t(centre[1].intValue())};

    // The panel's search button searches its field's text through the query; any other title is
    // looked up in kPanelSearches.
    if (title == "搜索") {
        auto field = view()->viewWithTag<ui::TextField>(kPanelField);
        const std::string text = field ? field->text() : std::string();
        if (text.empty()) {
            toast("请输入关键字");
            return;
        }
        // Unlike the category searches below, the keyword search shows no overlay and leaves the
        // list button as it is.
        beginSearch(kKeyword);
        searchKeyword_ = text;
        startKitSearch(text, around);
        return;
    }

    const PanelSearch* search = nullptr;
    // The loop keeps the last match; the titles are all different, so at most one matches.
    for (const auto& s : kPanelSearches) {
        if (title == s.title) search = &s;
    }
    if (!search) return;

    beginSearch(search->kind);
    setListButtonHidden(true);
    showOverlay();
    // These kinds search the query with the button's title as keyword, e.g. "美食".
    if (search->kind > kHireBikes) {
        searchKeyword_ = title;
        startKitSearch(title, around);
        return;
    }
    std::string base;
    switch (search->kind) {
        case kStations: base = PublicMethod::getZhouBianGongjiaoListInfo(); break;
        case kCardOutlets: base = PublicMethod::getZhouBianICListInfo(); break;
        // Any other server kind gets the bicycle URL.
        default: base = PublicMethod::getZhouBianZiXingCheListInfo(); break;
    }
    // The centre's units are written as degrees, and the range is the one last chosen in the sheet
    // (searchRange_).
    startRequest(foundation::format("%@Longitude=%@&Latitude=%@&Range=%ld", base, degreesOf(around.x),
                                    degreesOf(around.y), searchRange_));
}

void NearByBuildingPage::SearchPlace(ui::Button&) {
    if (isClosed()) return;
    setListButtonHidden(true);
    // Blanks are trimmed, so a field of spaces counts as empty.
    const std::string text = trimmed(placeField_->text());
    if (text.empty()) {
        toast("请输入需要搜索的地点");
        return;
    }
    placeField_->resignFirstResponder();
    beginSearch(kPlaceSearch);
    showOverlay();
    // Both flags start false, and each answer sets its own. The merged list opens only once both
    // are true.
    isSearchServiceReturn_ = false;
    isSearchLumapReturn_ = false;
    forgetResults();
    zhoubian_poiFavorites_.clear();

    // Both searches go around the position kept in DemoPoiObject, which the page sets when it
    // first names the rider's position. The two answers may arrive in either order.
    const MapPoint here = DemoPoiObject::sharedDemoPoiObject().pos();
    startRequest(PublicMethod::getQueryNearInfoUrl(URLEncodedString(text), degreesOf(here.x), degreesOf(here.y),
                                                   kPlaceSearchRange));
    searchKeyword_ = text;
    startKitSearch(text, here);
}

void NearByBuildingPage::requestFinished(net::HttpRequest& request) {
    // A request without rows counts as empty. For a place search, rows.places carries the server's
    // places for the merged list.
    auto rows = request.takeRows<NearbyItem::Rows>().value_or(NearbyItem::Rows{});
    closePanelAnimated();
    // This drops any merged list built before, so showSearchResult builds it afresh with these
    // places.
    forgetResults();
    infoArray_ = std::move(rows.items);
    serverPlaces_ = std::move(rows.places);
    isSearchServiceReturn_ = true;
    showSearchResult();
}

void NearByBuildingPage::requestFailed(net::HttpRequest&) {
    toast("网络连接不畅");
    forgetResults();
    // A failed place request still counts as answered, so the query's places can show alone; for
    // other kinds the overlay just goes.
    if (busOrICOrCycle_ == kPlaceSearch) {
        isSearchServiceReturn_ = true;
        showSearchResult();
    } else {
        removeOverlay();
    }
}

void NearByBuildingPage::onPoiSearchStarted(mapkit::MBPoiQuery&) {
    if (acceptsKitReport()) foundation::log("nearby place search started");
}

void NearByBuildingPage::onPoiSearchFailed(mapkit::MBPoiQuery&) {
    if (!acceptsKitReport()) return;
    // kitSearch_ 0 marks the query's search as answered, so any further report for it is ignored.
    kitSearch_ = 0;
    toast("网络连接不畅");
    zhoubian_poiFavorites_.clear();
    if (busOrICOrCycle_ == kPlaceSearch) {
        isSearchLumapReturn_ = true;
        showSearchResult();
    } else {
        removeOverlay();
    }
}

// No result counts as an answer for every kind. A place search may still list the server's places,
// and a category shows its empty message.
void NearByBuildingPage::onPoiSearchNoResult(mapkit::MBPoiQuery&) {
    if (!acceptsKitReport()) return;
    kitSearch_ = 0;
    zhoubian_poiFavorites_.clear();
    isSearchLumapReturn_ = true;
    showSearchResult();
}

void NearByBuildingPage::onPoiSearchResult(mapkit::MBPoiQuery&, const std::vector<mapkit::MBPoiRecord>& page) {
    if (!acceptsKitReport()) return;
    if (page.empty()) {
        // The search stays unanswered: a top-bar search opens no list.
        toast("请稍等或位置改变后重新定位!");
        removeOverlay();
        return;
    }
    kitSearch_ = 0;
    closePanelAnimated();
    // Results reset the zoom and remove earlier result markers, keeping the position marker.
    mapView_->setZoomLevel(10.0);
    removeMarkersButPosition();
    // The page of records is copied here; for a place search it joins the server's places when the
    // list is merged.
    zhoubian_poiFavorites_ = page;
    isSearchLumapReturn_ = true;
    showSearchResult();
}

// The list page shares the vector, so showing the same result again pushes the same list without
// copying it.
void NearByBuildingPage::pushPlaceList(std::shared_ptr<const std::vector<mapkit::MBPoiRecord>> list) {
    auto nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<SearchListPage>();
    page->setSearchKeyword(searchKeyword_);
    page->setDelegate(std::static_pointer_cast<SearchListPageDelegate>(sharedAs<NearByBuildingPage>()));
    page->sharePoiList(std::move(list));
    nav->pushViewController(page, true);
}

void NearByBuildingPage::showSearchResult() {
    if (isClosed()) return;
    placeField_->resignFirstResponder();
    const std::int64_t kind = busOrICOrCycle_;
    if (kind == kPlaceSearch) {
        // Returns until both answers are in, so whichever answer arrives second builds and shows
        // the list.
        if (!isSearchServiceReturn_ || !isSearchLumapReturn_) return;
        if (!placeList_) {
            // The server's places first, in reply order, then the kit's page
            // in the room left after them: made once, however often shown.
            std::vector<mapkit::MBPoiRecord> list = std::move(serverPlaces_);
            serverPlaces_.clear();
            list.insert(list.end(), zhoubian_poiFavorites_.begin(), zhoubian_poiFavorites_.end());
            placeList_ = std::make_shared<const std::vector<mapkit::MBPoiRecord>>(std::move(list));
        }
        if (placeList_->empty()) {
            toast("未查询到符合条件的结果");
        } else {
            pushPlaceList(placeList_);
        }
    } else if (kind >= kFood) {
        if (zhoubian_poiFavorites_.empty()) {
            toast("未查询到符合条件的结果");
        } else {
            pushPlaceList(std::make_shared<const std::vector<mapkit::MBPoiRecord>>(zhoubian_poiFavorites_));
        }
    } else if (infoArray_->empty()) {
        toast("未查询到符合条件的结果");
    } else if (auto nav = navigationController()) {
        auto page = std::make_shared<OtherNearByListPage>();
        page->setDelegate(std::static_pointer_cast<OtherNearByListPageDelegate>(sharedAs<NearByBuildingPage>()));
        page->sharePoiList(infoArray_);
        page->setBusOrICOrCycle(kind);
        nav->pushViewController(page, true);
    }
    // The list button appears after any answer, empty or not, so the list can be reopened; the
    // overlay goes either way.
    setListButtonHidden(false);
    removeOverlay();
}

// Shows the last search's result again, pushing its list anew.
void NearByBuildingPage::listOrMap(ui::Button&) { showSearchResult(); }

// One sheet button per kRanges entry, in the same order, so the index in actionSheetDidDismiss
// maps straight back to the array.
void NearByBuildingPage::myPlaceFanweiPressed() {
    if (isClosed()) return;
    std::vector<std::string> titles;
    for (auto metres : kRanges) titles.push_back(foundation::format("%ld米", metres));
    auto sheet = std::make_shared<ui::ActionSheet>("", sharedAs<NearByBuildingPage>(), "取消", "", titles);
    sheet->showInView(view());
}

void NearByBuildingPage::actionSheetDidDismiss(ui::ActionSheet& sheet, int index) {
    // Cancel leaves the range unchanged, and an index outside kRanges is ignored.
    if (isClosed() || index == sheet.cancelButtonIndex()) return;
    if (index < 0 || index >= int(std::size(kRanges))) return;
    searchRange_ = kRanges[index];
    if (auto range = view()->viewWithTag<ui::Button>(kRangeButton)) range->setTitle(rangeTitle(searchRange_));
}

// ---- Text fields

bool NearByBuildingPage::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

bool NearByBuildingPage::shouldChangeCharacters(ui::TextField& field, std::size_t, std::size_t length,
                                                const std::string&) {
    // The check counts the field's current text. A change of a one-character range is still let
    // through at the limit, so the last character can be deleted or replaced.
    return characterCount(field.text()) < kMaxFieldCharacters || length == 1;
}

// ---- Map side: buttons

void NearByBuildingPage::myLocation(ui::Button&) {
    if (isClosed()) return;
    // A point of (0, 0) means no fix yet. selet_ is reset so that the coming answer marks and
    // stores the rider's own position again.
    if (point_.x != 0 || point_.y != 0) {
        selet_ = 0;
        reverseGeocodeMgr_->reverseGeocode(point_);
    } else {
        toast("请稍等或位置改变后重新定位!");
    }
}

void NearByBuildingPage::myExport(ui::Button&) {
    PublicMethod::setSetData("set_myplace", Value(kOwnTitle));
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<RoadWayPage>(), true);
}

// Each press zooms by one level.
void NearByBuildingPage::ZoomIn(ui::Button&) { lines::zoomBy(mapView_.get(), 1.0); }
void NearByBuildingPage::ZoomOut(ui::Button&) { lines::zoomBy(mapView_.get(), -1.0); }

void NearByBuildingPage::gohistory(ui::Button&) { openBusRoutesPage(); }

// The start or stop point is rebuilt whole from the given values.
void NearByBuildingPage::setStartStopPoint(bool isStart, const Value& hasPoint, const Value& stationID,
                                           const Value& stationName, const Value& stationMemo,
                                           const Value& longitude, const Value& latitude) {
    (isStart ? sartPointDict_ : stopPointDict_) =
        TripPoint::make(hasPoint, stationID, stationName, stationMemo, longitude, latitude);
}

void NearByBuildingPage::openBusRoutesPage() {
    auto nav = navigationController();
    if (!nav) return;
    // A point's longitude and latitude text is formatted and joined as "lon,lat".
    auto lonLat = [](const Value& point) {
        return foundation::format("%@,%@", PublicMethod::formatLonLat(Value(TripPoint::text(point, "Longitude"))),
                                  PublicMethod::formatLonLat(Value(TripPoint::text(point, "Latitude"))));
    };
    auto page = std::make_shared<BusroutesPage>();
    page->setBeginPoint(lonLat(sartPointDict_));
    page->setBeginPointName(TripPoint::text(sartPointDict_, "StationName"));
    page->setOverPoint(lonLat(stopPointDict_));
    page->setOverPointName(TripPoint::text(stopPointDict_, "StationName"));
    nav->pushViewController(page, true);
}

// ---- Map side: markers

void NearByBuildingPage::placePositionMarker(MapPoint pos, int icon, const std::string& title, bool withButtons) {
    // There is only one position marker: the old one is removed before the new one is added.
    if (annotationTitle_) mapView_->removeAnnotation(annotationTitle_);
    annotationTitle_ = std::make_shared<mapkit::MBAnnotation>(1, pos, icon, ui::Point{0.5, 0.5});
    auto style = annotationTitle_->calloutStyle();
    // Only named positions get the callout buttons; a raw fix from onLocationUpdated is marked
    // without them.
    if (withButtons) {
        style.leftButtonIconId = kSearchAroundButton;
        style.rightButtonIconId = mapkit::MBIcon::kDisclosure;
    }
    style.anchor = ui::Point{0.5, 0.0};
    annotationTitle_->setCalloutStyle(style);
    annotationTitle_->setTitle(title);
    mapView_->addAnnotation(annotationTitle_);
    annotationTitle_->showCallout(true);
}

void NearByBuildingPage::removeMarkersButPosition() {
    // Every marker except the position marker is removed.
    for (const auto& a : mapView_->annotations()) {
        if (a != annotationTitle_) mapView_->removeAnnotation(a);
    }
}

// Finds the result marker by its icon, skipping the position marker; with no map the result is
// null.
std::shared_ptr<mapkit::MBAnnotation> NearByBuildingPage::resultMarker() const {
    if (!mapView_) return nullptr;
    for (const auto& a : mapView_->annotations()) {
        if (a != annotationTitle_ && a->iconId() == kResultIcon) return a;
    }
    return nullptr;
}

void NearByBuildingPage::placeResult(MapPoint pos, const std::string& title, const std::string& subTitle) {
    removeMarkersButPosition();
    // Result markers are anchored near their bottom (0.9) so the pin's tip marks the place. They
    // get the same callout buttons as the named position.
    auto marker = std::make_shared<mapkit::MBAnnotation>(2, pos, kResultIcon, ui::Point{0.5, 0.9});
    auto style = marker->calloutStyle();
    style.leftButtonIconId = kSearchAroundButton;
    style.rightButtonIconId = mapkit::MBIcon::kDisclosure;
    style.anchor = ui::Point{0.5, 0.0};
    marker->setCalloutStyle(style);
    marker->setTitle(title);
    marker->setSubTitle(subTitle);
    mapView_->addAnnotation(marker);
    mapView_->setWorldCenter(pos, false);
    marker->showCallout(true);
}

void NearByBuildingPage::setPoinOnMap(const mapkit::MBPoiRecord& place) {
    if (isClosed() || !mapView_) return;
    placeResult(place.position, place.name, place.address.value_or(""));
}

void NearByBuildingPage::setOtherPoinOnMap(const Value& item) {
    if (isClosed() || !mapView_) return;
    // The item's keys depend on the last search's kind. An unknown kind or an item that is not a
    // dictionary only clears the result markers.
    const auto* keys = NearbyItem::keysOf(busOrICOrCycle_);
    if (!keys || !item.isDictionary()) {
        removeMarkersButPosition();
        return;
    }
    // A missing name shows as empty, and a missing address shows kNoMemo.
    placeResult(NearbyItem::positionOf(item, keys->position), NearbyItem::textOf(item, keys->name).value_or(""),
                NearbyItem::textOf(item, keys->address).value_or(NearbyItem::kNoMemo));
}

// ---- Map side: position and names

void NearByBuildingPage::onLocationUpdated(mapkit::MBLocationService& source, MapPoint position) {
    if (isClosed()) return;
    // followFix updates point_ and seletNum_ from the fix. The name lookup and the marker then use
    // point_, not the raw position.
    lines::followFix(source, point_, seletNum_, position);
    reverseGeocodeMgr_->reverseGeocode(point_);
    placePositionMarker(point_, mapkit::MBIcon::kRiderPosition, kOwnTitle, false);
}

void NearByBuildingPage::onReverseGeocodeSucceeded(mapkit::MBReverseGeocoder& geocoder, MapPoint position,
                                                   const std::string& name) {
    if (isClosed()) return;
    mapView_->setWorldCenter(position);
    // Only an answer from reverseGeocodeMgr_ while selet_ is 0 names and stores the rider's place.
    // Any later answer, and every tapped point, gets a marker titled with the found name.
    if (&geocoder == reverseGeocodeMgr_.get() && selet_ == 0) {
        // The rider's own position: marked, and kept for the whole app.
        placePositionMarker(position, mapkit::MBIcon::kDisclosure, kOwnTitle, true);
        DemoPoiObject::sharedDemoPoiObject().setPos(position);
        ++selet_;
    } else {
        placePositionMarker(position, mapkit::MBIcon::kRiderPosition, name, true);
    }
}

void NearByBuildingPage::onReverseGeocodeFailed(mapkit::MBReverseGeocoder&, MapPoint) {
    if (isClosed()) return;
    toast("获取位置失败");
}

// ---- Map side: taps and callouts

void NearByBuildingPage::onTapped(mapkit::MBMapView&, int tapCount, MapPoint pos) {
    if (isClosed()) return;
    // The tap is only recorded here. mapViewTap runs kDelaySeconds later, once a double tap or a
    // marker click would be known.
    tapCheck_.tapped(*this, tapCount, pos, &NearByBuildingPage::mapViewTap);
}

void NearByBuildingPage::mapViewTap() {
    // A single tap with no click is named through the tap geocoder; anything else names nothing.
    if (const auto point = tapCheck_.pointToName()) tapGeocoder_->reverseGeocode(*point);
}

void NearByBuildingPage::onAnnotationClicked(mapkit::MBMapView&, mapkit::MBAnnotation& annotation, int area) {
    if (isClosed()) return;
    // The click is marked first, so the delayed check of this same touch names nothing.
    tapCheck_.markAnnotationClick();
    annotation.showCallout(true);
    foundation::logf("nearby callout area %d at x %d", area, annotation.position().x);
    // A marker at x 0 is refused with the failure message.
    if (annotation.position().x == 0) {
        toast("获取位置失败");
        return;
    }
    if (area == mapkit::MBClickArea::kCallout) {
        // The rider's own place cannot be the destination of a plan.
        if (annotation.title() == kOwnTitle) {
            toast("请选择目的地");
            return;
        }
        const MapPoint here = DemoPoiObject::sharedDemoPoiObject().pos();
        if (here.x == 0) {
            // A plan needs the rider's located position to start from.
            toast("请您先进入地图开启定位");
            return;
        }
        // The plan starts at the kept position under the name "当前位置" and ends at the marker. The
        // marker's title and subtitle become the stop's name and note.
        setStartStopPoint(true, Value("1"), Value(""), Value("当前位置"), Value(""), Value(std::to_string(here.x)),
                          Value(std::to_string(here.y)));
        setStartStopPoint(false, Value("1"), Value(""), Value(annotation.title()), Value(annotation.subTitle()),
                          Value(std::to_string(annotation.position().x)),
                          Value(std::to_string(annotation.position().y)));
        openBusRoutesPage();
        // From then on the history button reopens this plan through gohistory.
        lastPlanButton_->setHidden(false);
    } else if (area == mapkit::MBClickArea::kCalloutLeftButton) {
        // The left button makes this marker the centre of the panel searches; zhouBianBtnPressed
        // reads it back from "zhoubian".
        PublicMethod::setObject(Value::array({Value(std::to_string(annotation.position().x)),
                                              Value(std::to_string(annotation.position().y))}),
                                "zhoubian");
        // The panel is rebuilt, and the range is taken from the stored "set_faiwei" setting.
        PublicMethod::removeMyPlace(*this);
        PublicMethod::initMyPlace(*this);
        searchRange_ = PublicMethod::getSetData("set_faiwei").intValue();
        if (auto range = view()->viewWithTag<ui::Button>(kRangeButton)) range->setTitle(rangeTitle(searchRange_));
    }
}
