/*
 * Route-query page where the rider sets a start and an end by typing (with station suggestions
 * fetched as the text changes), voice, map picking, favourite stations, kMyPlace or a QR code. A
 * picked point goes through setStartStopPoint, which stores the point dictionary (sartPointDict_
 * or stopPointDict_) and the field text together. The query either opens a search for a name
 * without coordinates or pushes BusroutesPage with both positions. Tabs below list favourite route
 * plans and the route history. formRequest_ is the single request that suggestions and QR look-ups
 * share, and the field observers live only from viewWillAppear until the page disappears or
 * closes.
 */
#include "trip/RoadWayPage.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/TextUtil.h"
#include "info/AdvertiseTableController.h"
#include "lines/BusShouCangCell.h"
#include "lines/DemoPoiObject.h"
#include "lines/ListTabs.h"
#include "lines/RouteSuggestions.h"
#include "lines/StationInput.h"
#include "net/Json.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "shell/ServerBase.h"
#include "trip/BusroutesPage.h"
#include "trip/BusroutesPageDetail.h"
#include "trip/TripPoint.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using foundation::Value;

namespace {

// The page's own view: a tap that no control, list or row took lands here.
class TapCatchingView : public ui::View {
public:
    // The page is held weakly, so this view never keeps the page alive.
    TapCatchingView(ui::Rect frame, std::weak_ptr<RoadWayPage> page) : ui::View(frame), page_(std::move(page)) {}
    bool tapEnded(ui::Point) override {
        if (auto p = page_.lock()) p->backgroundTapped();
        // The tap is reported as taken even when the page is already gone.
        return true;
    }

private:
    std::weak_ptr<RoadWayPage> page_;
};

// Anything that is not an array reads as an empty list, so stored data of another shape shows no
// rows.
Value::Array itemsOf(const Value& list) { return list.isArray() ? list.arrayItems() : Value::Array{}; }
// A non-dictionary becomes an empty dictionary, so a history entry missing a point reads as a
// point with no station and no coordinates.
Value dictionaryOf(const Value& v) { return v.isDictionary() ? v : Value::dictionary(); }

}  // namespace

// Clears the request's callbacks before cancelling it, so nothing it reports reaches this page
// once the page is being destroyed.
RoadWayPage::~RoadWayPage() { releaseFormRequest(); }

std::shared_ptr<ui::RowListView> RoadWayPage::autoList() const {
    // Before the view loads there is no list. Otherwise the list is found by kSuggestionTag among
    // the view's direct subviews, and the first match wins.
    if (!isViewLoaded()) return nullptr;
    for (const auto& v : const_cast<RoadWayPage*>(this)->view()->subviews()) {
        if (v->tag() == kSuggestionTag) return std::dynamic_pointer_cast<ui::RowListView>(v);
    }
    return nullptr;
}

void RoadWayPage::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *view()); }

// ---- Life cycle

void RoadWayPage::loadView() {
    // The root view fills the screen bounds and reports taps that nothing else took back to the
    // page.
    auto root = std::make_shared<TapCatchingView>(ui::Rect({0, 0}, ui::Screen::main().bounds().size),
                                                  sharedAs<RoadWayPage>());
    root->setBackgroundColor(ui::Color::white());
    setView(root);
}

void RoadWayPage::viewDidLoad() {
    NewsBarPage::viewDidLoad();  // the news timer, paused
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBar(*this, "导乘");

    // The locator's view goes in at index 0, beneath every control added after it.
    locator_ = std::make_shared<MapLocationViewController>();
    view()->insertSubview(locator_->view(), 0);

    // Both points start empty, so neither star shows until a station is chosen, because
    // checkIsFavouriteStation hides the star for an empty StationID.
    sartPointDict_ = Value::dictionary();
    stopPointDict_ = Value::dictionary();
    autoArray_.clear();

    auto self = sharedAs<RoadWayPage>();
    // The start row sits at y 20 and the end row at y 60. The swap button at y 35 sits between
    // them.
    addPointRow(20, true);
    addPointRow(60, false);

    auto swapButton = std::make_shared<ui::Button>(ui::Rect{270, 35, 40, 40});
    swapButton->setTag(kSwap);
    swapButton->setImage("qiehuan.png");
    swapButton->setImage("qiehuan_h.png", ui::StateHighlighted);
    swapButton->addTarget(self, &RoadWayPage::Button_Pressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(swapButton);

    auto queryButton = std::make_shared<ui::Button>(ui::Rect{68, 100, 184, 36});
    queryButton->setTag(kQuery);
    queryButton->setBackgroundImage("btn_bg.png");
    queryButton->setTitle("查   询");
    queryButton->setFont(ui::Font::system(22));
    queryButton->addTarget(self, &RoadWayPage::Button_Pressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(queryButton);

    const double H = ui::Screen::main().bounds().height();
    // The lists fill the height below y 204 with 20 and 44 points taken off. On a 568-point screen
    // that gives 568 − 20 − 44 − 204 = 300 points.
    lists_.buildFor(self, 150, ui::Rect{0, 204, 320, H - 20 - 44 - 204});

    // These checks run after addPointRow has made the stars, since each check returns early while
    // its star is null.
    checkIsFavouriteStation(true);
    checkIsFavouriteStation(false);
}

// Builds one point row: a locator button that opens the pick sheet, the input background, a voice
// button, the text field and a star over the field's right end. start decides which tags the
// controls get and which members hold the field and the star.
void RoadWayPage::addPointRow(double y, bool start) {
    auto self = sharedAs<RoadWayPage>();
    auto locatorButton = std::make_shared<ui::Button>(ui::Rect{10, y, 30, 30});
    locatorButton->setTag(start ? kStartLocator : kEndLocator);
    locatorButton->setImage("daocheng_dingwei.png");
    locatorButton->addTarget(self, &RoadWayPage::ActionSheetbuttonPressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(locatorButton);

    auto background = std::make_shared<ui::ImageView>(ui::Rect{40, y, 220, 30});
    background->setImageNamed("inputBg.png");
    view()->addSubview(background);

    auto voice = std::make_shared<ui::Button>(ui::Rect{40, y, 30, 30});
    voice->setTag(start ? kStartVoice : kEndVoice);
    voice->setImage("voice_btn.png");
    voice->addTarget(self, &RoadWayPage::goVoice, ui::ControlEvent::TouchUpInside);
    view()->addSubview(voice);

    auto field = std::make_shared<ui::TextField>(ui::Rect{70, y, 190, 30});
    field->setTag(start ? kStartField : kEndField);
    field->setPlaceholder("左侧图标选点");
    field->setBackgroundColor(ui::Color::clear());
    field->setFont(ui::Font::system(16));
    field->setReturnKeyType(ui::ReturnKey::Done);
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    // Only the start row begins with kMyPlace, which query reads as the located position.
    if (start) field->setText(kMyPlace);
    view()->addSubview(field);
    (start ? startField_ : endField_) = field;

    auto star = std::make_shared<ui::Button>(ui::Rect{230, y, 30, 30});
    star->setTag(start ? kStartStar : kEndStar);
    star->setImage("favorites_gray.png");
    star->addTarget(self, &RoadWayPage::Button_Pressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(star);
    (start ? startStar_ : endStar_) = star;
}

// Maps a field tag to its field. Any other tag, including a textFieldTag_ that editing or voice
// never set, gives null.
std::shared_ptr<ui::TextField> RoadWayPage::fieldTagged(unsigned tag) const {
    if (tag == kStartField) return startField_;
    if (tag == kEndField) return endField_;
    return nullptr;
}

void RoadWayPage::viewWillAppear(bool animated) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
    // observing_ stops a second appearance from adding a second pair of observers. stopObserving
    // resets it when the page disappears or closes.
    if (!observing_) {
        // The rider's edits of the two fields; texts set in code post nothing.
        observing_ = true;
        std::weak_ptr<RoadWayPage> weak = sharedAs<RoadWayPage>();
        // Each observer holds the page and its field weakly and is tied to that field as sender,
        // so an edit in one field never reaches the other field's handler.
        auto observe = [&](const std::shared_ptr<ui::TextField>& field) {
            std::weak_ptr<ui::TextField> weakField = field;
            return foundation::NotificationCenter::defaultCenter().addObserver(
                ui::TextField::textDidChangeNotification, weak,
                [weak, weakField](const foundation::Notification&) {
                    auto s = weak.lock();
                    auto f = weakField.lock();
                    if (s && f) s->textFieldChange(*f);
                },
                field.get());
        };
        startObserver_ = observe(startField_);
        endObserver_ = observe(endField_);
    }
    // A place stored elsewhere under "set_myplace" goes into the start field once. The stored
    // value is then emptied so the next appearance does not take it again.
    const Value myPlace = PublicMethod::getSetData("set_myplace");
    if (myPlace.isText() && !myPlace.stringValue().empty()) {
        startField_->setText(myPlace.stringValue());
        PublicMethod::setObject(Value(""), "set_myplace");
    }
    // Favourites may have changed on another page, so both stars and whichever list tab is showing
    // are refreshed on each appearance.
    checkIsFavouriteStation(true);
    checkIsFavouriteStation(false);
    if (!lists_.favourite->isHidden()) loadFavouriteData();
    if (!lists_.history->isHidden()) loadHistoryData();
    NewsBarPage::viewWillAppear(animated);  // the news bar, and its timer resumed
}

// Does nothing when no observers are registered, so both disappearance and close can call it.
void RoadWayPage::stopObserving() {
    if (!observing_) return;
    foundation::NotificationCenter::defaultCenter().removeObserver(startObserver_);
    foundation::NotificationCenter::defaultCenter().removeObserver(endObserver_);
    observing_ = false;
}

void RoadWayPage::viewDidDisappear(bool animated) {
    stopObserving();
    // Suggestions that come back after the rider went on to another page are
    // no longer wanted.
    releaseFormRequest();
    NewsBarPage::viewDidDisappear(animated);
}

// Close also cancels a voice recognition that is still running before the dialog is dropped.
void RoadWayPage::viewDidClose() {
    stopObserving();
    releaseFormRequest();
    if (recognizerViewController_ && recognizerViewController_->isRecognizing()) recognizerViewController_->cancel();
    recognizerViewController_.reset();
    NewsBarPage::viewDidClose();
}

// Callbacks are cleared before cancel, so nothing the cancelled request reports reaches the page's
// handlers.
void RoadWayPage::releaseFormRequest() {
    if (!formRequest_) return;
    formRequest_->clearCallbacks();
    formRequest_->cancel();
    formRequest_.reset();
}

void RoadWayPage::hideKeyboards() {
    if (startField_) startField_->resignFirstResponder();
    if (endField_) endField_->resignFirstResponder();
}

// ---- Points and fields

void RoadWayPage::setStartStopPoint(bool start, const Value& hasPoint, const Value& stationID,
                                    const Value& stationName, const Value& stationMemo, const Value& longitude,
                                    const Value& latitude) {
    // pointOf(start) is the start or the end dictionary. Setting the text in code posts no change
    // notification, so textFieldChange does not wipe the point just stored.
    pointOf(start) = TripPoint::make(hasPoint, stationID, stationName, stationMemo, longitude, latitude);
    auto field = fieldOf(start);
    field->resignFirstResponder();
    field->setText(stationName.description());
}

void RoadWayPage::fillFromRecord(bool start, const Value& record) {
    // A record from a station list, the favourites or a QR reply always counts as a point ("1").
    // Its star is then checked against the new StationID.
    setStartStopPoint(start, Value("1"), record["StationID"], record["StationName"], record["StationMemo"],
                      record["Longitude"], record["Latitude"]);
    checkIsFavouriteStation(start);
}

void RoadWayPage::checkIsFavouriteStation(bool start) {
    auto star = start ? startStar_ : endStar_;
    if (!star) return;
    const Value& point = pointOf(start);
    // A point without a StationID hides the star. That covers typed text, a cleared point and a
    // map pick, whose ID is empty.
    const std::string id = point.contains("StationID") ? TripPoint::text(point, "StationID") : "";
    if (id.empty()) {
        star->setHidden(true);
        return;
    }
    star->setImage(PublicMethod::isFavouriteStation(id) ? "favorites_red.png" : "favorites_gray.png");
    star->setHidden(false);
}

void RoadWayPage::ActionSheetbuttonPressed(ui::Button& sender) {
    // isStart_ remembers which row opened the sheet. actionSheet, the picking pages' hand-backs
    // and the QR reply read it later.
    isStart_ = sender.tag() == kStartLocator;
    auto sheet = std::make_shared<ui::ActionSheet>("", sharedAs<RoadWayPage>(), "取消", "地图选点",
                                                   std::vector<std::string>{kMyPlace, "收藏选点", "二维码"});
    sheet->showInView(view());
}

void RoadWayPage::actionSheet(ui::ActionSheet& sheet, int buttonIndex) {
    // Indexes outside the titles and the cancel button do nothing. After that check the item is
    // chosen by its title, not its index.
    if (buttonIndex < 0 || std::size_t(buttonIndex) >= sheet.buttonTitles().size() ||
        buttonIndex == sheet.cancelButtonIndex())
        return;
    const std::string item = sheet.buttonTitles()[std::size_t(buttonIndex)];
    auto nav = navigationController();
    if (item == "地图选点") {
        auto picker = std::make_shared<ChoosePointPage>();
        picker->setDelegate(std::static_pointer_cast<ChoosePointPageDelegate>(sharedAs<RoadWayPage>()));
        if (nav) nav->pushViewController(picker, true);
    } else if (item == kMyPlace) {
        // Only the text is set. query reads kMyPlace in a field as the located position, whatever
        // point is stored.
        fieldOf(isStart_)->setText(kMyPlace);
    } else if (item == "收藏选点") {
        // With no favourite stations, a toast says so and no page is pushed.
        const Value::Array favourites = itemsOf(PublicMethod::getFavouriteStation());
        if (favourites.empty()) {
            toast("暂无收藏");
            return;
        }
        auto picker = std::make_shared<ChoosePointByListPage>();
        picker->setDelegate(std::static_pointer_cast<ChoosePointByListPageDelegate>(sharedAs<RoadWayPage>()));
        picker->setInfoArray(favourites);
        if (nav) nav->pushViewController(picker, true);
    } else if (item == "二维码") {
        erweima();
    }
}

void RoadWayPage::textFieldChange(ui::TextField& field) {
    // Any edit by the rider drops the stored point, because the text may no longer name it, and
    // the star is hidden.
    const bool start = field.tag() == kStartField;
    pointOf(start) = Value::dictionary();
    checkIsFavouriteStation(start);
    // An emptied field closes the suggestions. Any other text asks the server for stations
    // matching it.
    if (field.text().empty()) {
        removeAutoList();
    } else {
        shaiXuanZhanDian(field.text());
    }
}

void RoadWayPage::textFieldDidBeginEditing(ui::TextField& field) {
    // textFieldTag_ records the field being edited. Suggestions hang under that field, and a
    // tapped suggestion fills its point.
    textFieldTag_ = unsigned(field.tag());
    if (field.text() == "当前位置") field.setText("");
    removeAutoList();
}

bool RoadWayPage::textFieldShouldReturn(ui::TextField& field) {
    removeAutoList();
    field.resignFirstResponder();
    return true;
}

void RoadWayPage::backgroundTapped() {
    // Only the field last recorded as edited loses focus. The suggestion list closes in every
    // case.
    if (auto field = fieldTagged(textFieldTag_)) field->resignFirstResponder();
    removeAutoList();
}

void RoadWayPage::Button_Pressed(ui::Button& sender) {
    switch (sender.tag()) {
    case kSwap: swap(); break;
    case kQuery: query(); break;
    case kStartStar: toggleStar(true); break;
    case kEndStar: toggleStar(false); break;
    default: break;
    }
}

// Texts and points are swapped together, so each field keeps naming the point behind it. Texts set
// in code post no change, so the swapped points are not cleared.
void RoadWayPage::swap() {
    const std::string startText = startField_->text();
    startField_->setText(endField_->text());
    endField_->setText(startText);
    // Both points are copied before either is overwritten.
    const Value oldStart = sartPointDict_, oldEnd = stopPointDict_;
    sartPointDict_ = oldEnd;
    stopPointDict_ = oldStart;
    checkIsFavouriteStation(true);
    checkIsFavouriteStation(false);
}

void RoadWayPage::toggleStar(bool start) {
    const Value point = pointOf(start);
    const std::string id = TripPoint::text(point, "StationID");
    std::string message;
    // The same star either removes a favourite station or saves this point under its StationName.
    // Both stars are refreshed because the start and the end may be the same station.
    if (PublicMethod::isFavouriteStation(id)) {
        PublicMethod::deleteFavouriteStation(id);
        message = "取消收藏成功";
    } else {
        PublicMethod::saveFavouriteStation(TripPoint::text(point, "StationName"), point);
        message = "收藏成功";
    }
    checkIsFavouriteStation(true);
    checkIsFavouriteStation(false);
    toast(message);
}

// ---- Hand-backs of the picking pages

void RoadWayPage::setPoiToField(const mapkit::MBAnnotation& marker) {
    // A map pick has no station ID, so its star stays hidden. The marker's title becomes the name
    // and its subtitle the memo.
    setStartStopPoint(isStart_, Value("1"), Value(""), Value(marker.title()), Value(marker.subTitle()),
                      Value(foundation::format("%d", marker.position().x)),
                      Value(foundation::format("%d", marker.position().y)));
    checkIsFavouriteStation(isStart_);
}

void RoadWayPage::setShouCangPoiToField(const Value& entry) { fillFromRecord(isStart_, entry); }

// A number of 1 fills the start. Any other number fills the end.
void RoadWayPage::setPoiToField(const Value& station, std::uint64_t number) { fillFromRecord(number == 1, station); }

void RoadWayPage::setPoinOnMap(const MapPlace& place, std::uint64_t number) {
    const bool start = number == 1;
    // A place without an address stores an empty memo.
    setStartStopPoint(start, Value("1"), Value(""), Value(place.name), Value(place.address.value_or("")),
                      Value(foundation::format("%d", place.position.x)),
                      Value(foundation::format("%d", place.position.y)));
    checkIsFavouriteStation(start);
}

// ---- The query and the route history

void RoadWayPage::openSearch(std::uint64_t number, const std::string& text) {
    auto search = std::make_shared<SearchResult>();
    // The number 1 means the start and 2 means the end, the same convention setPoiToField and
    // setPoinOnMap use when they read a number back.
    search->setNumuber(number);
    search->setStationName(text);
    search->setDelegate(std::static_pointer_cast<SearchResultDelegate>(sharedAs<RoadWayPage>()));
    hideKeyboards();
    if (auto nav = navigationController()) nav->pushViewController(search, true);
}

void RoadWayPage::query() {
    // Texts are trimmed, so a field holding only spaces counts as empty.
    const std::string S = foundation::trimWhitespace(startField_->text());
    const std::string E = foundation::trimWhitespace(endField_->text());
    // An end counts as chosen only with coordinates that are numbers: a
    // favourite kept by name alone has none and is looked up by its text.
    const auto startPosition = TripPoint::hasPoint(sartPointDict_) ? TripPoint::positionText(sartPointDict_)
                                                                   : std::nullopt;
    const auto endPosition = TripPoint::hasPoint(stopPointDict_) ? TripPoint::positionText(stopPointDict_)
                                                                 : std::nullopt;
    // The start is settled before the end is looked at, so when both are unresolved the rider goes
    // through the start's search first.
    if (S.empty()) {
        toast("请输入起点");
        return;
    }
    // A start text with no coordinates, other than kMyPlace, is handed to a search by name, and
    // the query stops there.
    if (!startPosition && S != kMyPlace) {
        openSearch(1, S);
        return;
    }
    if (E.empty()) {
        toast("请输入终点");
        return;
    }
    if (!endPosition && E != kMyPlace) {
        openSearch(2, E);
        return;
    }
    hideKeyboards();
    // Compared by text, so two different stations with the same name also stop here.
    if (S == E) {
        toast("请输入正确的起点终点");
        return;
    }
    // Only routes between two chosen points go into the history. A route with kMyPlace at either
    // end is not kept.
    if (S != kMyPlace && E != kMyPlace) {
        PublicMethod::saveRoadWayHistory(
            sartPointDict_, stopPointDict_,
            foundation::format("%@ -> %@", sartPointDict_["StationName"], stopPointDict_["StationName"]));
    }
    const mapkit::MapPoint located = DemoPoiObject::sharedDemoPoiObject().pos();
    // An x that formats to "0" is taken as no location yet. Either end using kMyPlace then stops
    // with the same toast.
    const bool locatedYet = foundation::format("%d", located.x) != "0";
    auto plans = std::make_shared<BusroutesPage>();
    if (S == kMyPlace) {
        if (!locatedYet) {
            toast("请您先进入地图开启定位");
            return;
        }
        plans->setBeginPoint(TripPoint::locatedPositionText(located));
        plans->setBeginPointName(kMyPlace);
    } else {
        // startPosition is present here, because without it and without kMyPlace the search branch
        // above already returned.
        plans->setBeginPoint(*startPosition);
        plans->setBeginPointName(S);
    }
    if (E == kMyPlace) {
        if (!locatedYet) {
            toast("请您先进入地图开启定位");
            return;
        }
        plans->setOverPoint(TripPoint::locatedPositionText(located));
        plans->setOverPointName(kMyPlace);
    } else {
        // endPosition is present here for the same reason as the start.
        plans->setOverPoint(*endPosition);
        plans->setOverPointName(E);
    }
    if (auto nav = navigationController()) nav->pushViewController(plans, true);
}

void RoadWayPage::historyQuery(const Value& entry) {
    // The stored points replace both current points, and their names fill the fields. Texts set in
    // code post no change, so the points are not cleared.
    sartPointDict_ = dictionaryOf(entry["startPoint"]);
    stopPointDict_ = dictionaryOf(entry["stopPoint"]);
    startField_->setText(TripPoint::text(sartPointDict_, "StationName"));
    endField_->setText(TripPoint::text(stopPointDict_, "StationName"));
    checkIsFavouriteStation(true);
    checkIsFavouriteStation(false);
    const auto begin = TripPoint::positionText(sartPointDict_);
    const auto over = TripPoint::positionText(stopPointDict_);
    // A stored end without coordinates is looked up by its name, as the query does.
    if (!begin) {
        openSearch(1, TripPoint::text(sartPointDict_, "StationName"));
        return;
    }
    if (!over) {
        openSearch(2, TripPoint::text(stopPointDict_, "StationName"));
        return;
    }
    // Reached only when both stored points have coordinates. The names come from the points, not
    // from the fields.
    auto plans = std::make_shared<BusroutesPage>();
    plans->setBeginPoint(*begin);
    plans->setOverPoint(*over);
    plans->setBeginPointName(TripPoint::text(sartPointDict_, "StationName"));
    plans->setOverPointName(TripPoint::text(stopPointDict_, "StationName"));
    if (auto nav = navigationController()) nav->pushViewController(plans, true);
}

// ---- Tabs and lists

std::vector<std::shared_ptr<ui::ViewController>> RoadWayPage::visibleChildren() const { return lists_.children(); }

std::vector<std::shared_ptr<ui::ViewController>> RoadWayPage::allChildren() const { return lists_.children(); }

// The tab is shown before reloading, so the table that reloads is the visible one.
void RoadWayPage::showFavouriteList() {
    lists_.show(lines::ListTabs::Favourite);
    loadFavouriteData();
}

void RoadWayPage::showHistoryList() {
    lists_.show(lines::ListTabs::History);
    loadHistoryData();
}

void RoadWayPage::showAdvertiseList() { lists_.show(lines::ListTabs::Adverts); }

void RoadWayPage::loadFavouriteData() {
    // The stored plans are read again on each load. A non-array reads as no rows.
    aryFavorite_ = itemsOf(PublicMethod::getFavouriteRoadWayPlan());
    lists_.favourite->reloadData();
}

void RoadWayPage::loadHistoryData() {
    aryHistory_ = itemsOf(PublicMethod::getRoadWayHistory());
    lists_.history->reloadData();
}

int RoadWayPage::numberOfRows(ui::TableView& table, int) {
    // Rows come from the page's copies, which loadFavouriteData and loadHistoryData refresh. Any
    // other table has no rows.
    if (&table == lists_.favourite.get()) return int(aryFavorite_.size());
    if (&table == lists_.history.get()) return int(aryHistory_.size());
    return 0;
}

std::shared_ptr<ui::TableViewCell> RoadWayPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    // Both tables share one cell kind and reuse identifier. The title is the entry's "name".
    auto cell = std::dynamic_pointer_cast<BusShouCangCell>(table.dequeueReusableCell(BusShouCangCell::kReuseIdentifier));
    if (!cell) cell = BusShouCangCell::initWithStyle(ui::CellStyle::Default, BusShouCangCell::kReuseIdentifier);
    const auto& list = &table == lists_.favourite.get() ? aryFavorite_ : aryHistory_;
    if (ip.row >= 0 && std::size_t(ip.row) < list.size()) cell->setTitle(list[std::size_t(ip.row)]["name"].description());
    return cell;
}

bool RoadWayPage::canEditRow(ui::TableView& table, ui::IndexPath) {
    return &table == lists_.favourite.get() || &table == lists_.history.get();
}

// The store returns the list left after the delete, and that list replaces the page's copy before
// the row is removed. This keeps the row count and the table in agreement when deleteRows runs.
void RoadWayPage::commitDelete(ui::TableView& table, ui::IndexPath ip) {
    const bool favourites = &table == lists_.favourite.get();
    if (!favourites && &table != lists_.history.get()) return;
    auto& list = favourites ? aryFavorite_ : aryHistory_;
    if (ip.row < 0 || std::size_t(ip.row) >= list.size()) return;
    const Value entry = list[std::size_t(ip.row)];
    if (favourites) {
        // Favourite plans are deleted by name and detail. History rows are deleted by their row
        // index.
        list = itemsOf(PublicMethod::deleteFavouriteRoadWayPlan(entry["name"].description(),
                                                                 entry["detail"].description()));
    } else {
        list = itemsOf(PublicMethod::deleteRoadWayHistory(ip.row));
    }
    table.deleteRows({ip}, ui::RowAnimation::Fade);
}

void RoadWayPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    const bool favourites = &table == lists_.favourite.get();
    const auto& list = favourites ? aryFavorite_ : aryHistory_;
    if (ip.row < 0 || std::size_t(ip.row) >= list.size()) return;
    const Value entry = list[std::size_t(ip.row)];
    // A history row reruns its query, while a favourite plan opens its saved detail without asking
    // the server again.
    if (!favourites) {
        historyQuery(entry);
        return;
    }
    auto detail = std::make_shared<BusroutesPageDetail>();
    // The detail page gets one-element lists, so the saved plan is its only plan, at index 0.
    detail->setItemDict({entry});
    if (entry["BusDict"].isDictionary()) detail->setBusDict(entry["BusDict"]);
    detail->setWalkArray({entry["walkArray"]});
    detail->setLineArray({entry["lineArray"]});
    detail->setLinePointArray({entry["linePointArray"]});
    detail->setCurrentIndex(0);
    detail->setBeginPoint(entry["beginPoint"].stringValue());
    detail->setOverPoint(entry["overPoint"].stringValue());
    detail->setBeginPointName(entry["beginPointName"].stringValue());
    detail->setOverPointName(entry["overPointName"].stringValue());
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// ---- Suggestions

void RoadWayPage::prepareRequest(const std::string& url, double timeout,
                                 void (RoadWayPage::*finished)(net::HttpRequest&),
                                 void (RoadWayPage::*failed)(net::HttpRequest&)) {
    // Any earlier request is released first, so at most one request, suggestion or QR, is alive
    // and only the newest one can answer.
    releaseFormRequest();
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setTimeout(timeout);
    // The handlers reach the page weakly, so a request that outlives the page calls nothing.
    std::weak_ptr<RoadWayPage> weak = sharedAs<RoadWayPage>();
    formRequest_->setOnFinish([weak, finished](net::HttpRequest& r) {
        // Calls whichever member handler was passed in, on the live page.
        if (auto s = weak.lock()) (s.get()->*finished)(r);
    });
    formRequest_->setOnFailure([weak, failed](net::HttpRequest& r) {
        if (auto s = weak.lock()) (s.get()->*failed)(r);
    });
}

void RoadWayPage::shaiXuanZhanDian(const std::string& text) {
    // The typed name is one query value: escaped as such, so that "&", "="
    // or "?" in it cannot change the query.
    const std::string url = foundation::format("%@BusService/Query_StaByStationName/?StationName=%@",
                                               ServerBase::mainAPI(), URLEncodedString(text));
    foundation::logURL(url);
    // Only the reply for the newest text can still be shown: the one before
    // goes, read or not.
    prepareRequest(url, kSuggestionTimeout, &RoadWayPage::zhaiDianRequestFinished, &RoadWayPage::zhaiDianRequestFailed);
    formRequest_->setUsername(text);  // the text asked for comes back with the reply
    lines::makeStationRows(*formRequest_);
    // Asked while the rider types on: the page keeps answering meanwhile.
    formRequest_->startAsynchronous();
}

void RoadWayPage::zhaiDianRequestFinished(net::HttpRequest& request) {
    // The field that has the suggestions now shows another text: these
    // stations belong to a text no longer there.
    if (request.username() != suggestionAnchor()->text()) return;
    // The records are stored in autoArray_ before the list is built, since both the rows and a tap
    // on one read from there.
    lines::showStationRows(request, [this](Value::Array records) {
        autoArray_ = std::move(records);
        initAutoList(autoArray_, "StationID", "StationName");
    });
}

// A failed lookup leaves the current suggestions as they are and shows nothing.
void RoadWayPage::zhaiDianRequestFailed(net::HttpRequest&) {}

std::shared_ptr<ui::TextField> RoadWayPage::suggestionAnchor() const {
    auto anchor = fieldTagged(textFieldTag_);
    // With no field recorded as edited, the list hangs under the end field.
    return anchor ? anchor : endField_;
}

void RoadWayPage::initAutoList(const Value::Array& records, const std::string&, const std::string& titleKey) {
    if (auto shown = autoList()) shown->removeFromSuperview();
    // The rows read the page's records, as a tap on one does.
    if (&records != &autoArray_) autoArray_ = records;
    const auto anchor = suggestionAnchor();
    const double count = double(autoArray_.size());
    // The list is as tall as its rows while their total is at most 159, and 160 otherwise. The
    // content height stays the full count, so the remaining rows scroll.
    const double h = kSuggestionRow * count <= 159 ? kSuggestionRow * count : 160;
    const ui::Rect a = anchor->frame();
    // The list is placed just under the anchor field, with the input background's x of 40 and
    // width of 220.
    auto scroll = std::make_shared<ui::RowListView>(ui::Rect{40, a.y() + a.height(), 220, h}, kSuggestionRow);
    scroll->setTag(kSuggestionTag);
    scroll->setBackgroundColor(ui::Color::clear());
    scroll->setClipsToBounds(true);
    scroll->setContentSize({a.width() + 20, kSuggestionRow * count});
    // A reply may list tens of thousands: only the rows near what the list
    // shows have buttons, made as the rider scrolls to them.
    std::weak_ptr<RoadWayPage> weak = sharedAs<RoadWayPage>();
    // The row maker holds the page weakly, so a row asked for after the page is gone comes back
    // null.
    scroll->setRows(autoArray_.size(), [weak, titleKey](std::size_t i) -> std::shared_ptr<ui::View> {
        auto page = weak.lock();
        return page ? page->makeSuggestionRow(i, titleKey) : nullptr;
    });
    view()->addSubview(scroll);
}

std::shared_ptr<ui::View> RoadWayPage::makeSuggestionRow(std::size_t i, const std::string& titleKey) {
    // An index past the records gives no row. gongjiaobtn reads the index back from the button's
    // tag less kFirstSuggestionTag.
    if (i >= autoArray_.size()) return nullptr;
    auto b = lines::suggestionButton(i, autoArray_[i][titleKey].description());
    b->addTarget(sharedAs<RoadWayPage>(), &RoadWayPage::gongjiaobtn, ui::ControlEvent::TouchUpInside);
    return b;
}

void RoadWayPage::removeAutoList() {
    // A reply still on its way would bring back the list the rider closed.
    releaseFormRequest();
    if (auto scroll = autoList()) scroll->removeFromSuperview();
}

void RoadWayPage::gongjiaobtn(ui::Button& sender) {
    // For example, a tag of kFirstSuggestionTag + 3 picks record 3. The list is removed first, and
    // an index outside the records then does nothing.
    const int index = sender.tag() - kFirstSuggestionTag;
    removeAutoList();
    if (index < 0 || std::size_t(index) >= autoArray_.size()) return;
    const Value record = autoArray_[std::size_t(index)];
    // The suggestion fills whichever field the rider was last editing, and fills the start only
    // when that was the start field.
    fillFromRecord(textFieldTag_ == kStartField, record);
}

// ---- Voice

void RoadWayPage::goVoice(ui::Button& sender) {
    // The voice button sets the same tag that typing sets, so the recognised text and its
    // suggestions go to that button's field.
    textFieldTag_ = sender.tag() == kStartVoice ? kStartField : kEndField;
    recognizerViewController_ = std::make_shared<services::SpeechDialog>(
        lines::stationSpeechSettings(), std::static_pointer_cast<services::SpeechDialogDelegate>(sharedAs<RoadWayPage>()));
    recognizerViewController_->startWithParams();
}

void RoadWayPage::onRecognitionEnded(services::SpeechDialog&, const Value& results) {
    auto field = fieldTagged(textFieldTag_);
    if (!field) return;
    field->setText("");
    const std::string text =
        results.isArray() && !results.empty() ? results[std::size_t(0)].description() : std::string();
    field->setText(text);
    // The field no longer names the point it held: the point goes, as with typing.
    const bool start = field.get() == startField_.get();
    pointOf(start) = Value::dictionary();
    checkIsFavouriteStation(start);
    // A recognised name asks for suggestions, as typing does. An empty result asks nothing.
    if (!text.empty()) shaiXuanZhanDian(text);
}

// ---- QR code

void RoadWayPage::erweima() {
    // The scanner is kept in scanner_ while it is presented, and dropped on read or cancel.
    scanner_ = std::make_shared<services::QRScannerViewController>(
        lines::stationScannerSettings(), std::static_pointer_cast<services::QRScannerDelegate>(sharedAs<RoadWayPage>()));
    presentViewController(scanner_, true);
}

void RoadWayPage::qrScannerDidRead(services::QRScannerViewController&, const std::string& text) {
    foundation::log("QR code: " + text);
    // The scanner is dismissed before the lookup, so the page is back on screen when the toast or
    // the filled field appears.
    dismissViewController(true);
    scanner_.reset();
    // The station code taken from the scan is escaped as one query value.
    const std::string url = foundation::format("%@StationCode=%@", PublicMethod::getdaochengerweima(),
                                               URLEncodedString(lines::stationCodeOf(text)));
    // This shares the single request slot, so a pending suggestion request is dropped.
    prepareRequest(url, 5, &RoadWayPage::requestFinished, &RoadWayPage::requestFailed);
    // The station's record, taken out of the reply where it is read.
    formRequest_->setRowMaker([](std::optional<Value> reply) {
        return reply && reply->isDictionary() && !reply->empty() ? std::move(*reply) : Value();
    });
    auto request = formRequest_;  // kept while it runs, whatever the callbacks do
    request->startSynchronous();
}

void RoadWayPage::qrScannerDidCancel(services::QRScannerViewController&) {
    dismissViewController(true);
    scanner_.reset();
}

void RoadWayPage::requestFinished(net::HttpRequest& request) {
    // A reply that was not a non-empty dictionary leaves no record and shows the no-information
    // toast.
    const Value record = request.takeRows<Value>().value_or(Value());
    if (!record.isDictionary()) {
        toast("暂无信息");
        return;
    }
    // The record fills the row whose locator opened the sheet, as held in isStart_.
    fillFromRecord(isStart_, record);
}

// Any failure of the QR lookup shows the same network toast.
void RoadWayPage::requestFailed(net::HttpRequest&) { toast("网络连接不畅"); }
