/*
 * Runs a search page in one of three modes set by xianLuOrZhanDian_: 0 for lines, 1 for stations,
 * 2 for vehicles. Typing in the field posts text-change notifications to textFieldChange, which
 * matches stored routes in line mode or asks the server for stations in station mode. The results
 * fill a suggestion list under the field, and tapping a suggestion saves history and pushes the
 * line or station page. The search button pushes a page for the trimmed text, and rows of the
 * favourite and history tabs reopen their records. suggestions_ holds the single station request
 * under way and is cancelled when the page disappears or closes, when the list is removed, or when
 * voice input replaces the text.
 */
#include "lines/BusPage.h"

#include <cstdlib>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/TextUtil.h"
#include "info/AdvertiseTableController.h"
#include "lines/BusShouCangCell.h"
#include "lines/EachBusByZhanDianPage.h"
#include "lines/EachBusInfo.h"
#include "lines/EachBusListPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/LineRecords.h"
#include "lines/ListTabs.h"
#include "lines/StationInput.h"
#include "net/Json.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using foundation::Value;
using lines::idText;

namespace {

// These tables are indexed by mode. initWindow and btnSearch_Pressed clamp the mode to 0..2 before
// reading them. kSearchX moves the search button from 280 to 250 in the two modes where the QR
// button takes x = 280.
constexpr const char* kTitles[] = {"线路查询", "站点查询", "车辆查询"};
constexpr const char* kPlaceholders[] = {"线路名称", "站点名称", "车辆名称"};
constexpr const char* kStartTexts[] = {"", "", "柯A"};
constexpr const char* kEmptyToasts[] = {"请输入公交线路", "请输入站点名称", "请输入车辆名称"};
constexpr double kSearchX[] = {280, 250, 250};

// The page's own view: a tap that no control, list or row took lands here.
class TapCatchingView : public ui::View {
public:
    // The page is held weakly, so the root view that the page owns does not keep the page alive.
    TapCatchingView(ui::Rect frame, std::weak_ptr<BusPage> page) : ui::View(frame), page_(std::move(page)) {}
    bool tapEnded(ui::Point) override {
        if (auto p = page_.lock()) p->backgroundTapped();
        return true;
    }

private:
    std::weak_ptr<BusPage> page_;
};

}  // namespace

// Cancels any suggestion request still tracked, so no reply can reach a destroyed page.
BusPage::~BusPage() { releaseFormRequest(); }

// The mode is set before the view loads, because viewDidLoad calls initWindow, which reads it.
std::shared_ptr<BusPage> BusPage::initWithStartPage(int mode) {
    auto page = std::make_shared<BusPage>();
    page->setXianLuOrZhanDian(mode);
    return page;
}

// Looks only at the root view's direct subviews. The result is null before the view loads and
// after removeAutoList takes the list out, and initAutoList then builds a new list.
std::shared_ptr<ui::RowListView> BusPage::autoList() const {
    if (!isViewLoaded()) return nullptr;
    for (const auto& v : const_cast<BusPage*>(this)->view()->subviews()) {
        if (v->tag() == kSuggestionTag) return std::dynamic_pointer_cast<ui::RowListView>(v);
    }
    return nullptr;
}

// ---- Life cycle

void BusPage::loadView() {
    // The full-screen root view turns taps outside any control into backgroundTapped, which closes
    // the suggestions and the keyboard.
    auto root = std::make_shared<TapCatchingView>(ui::Rect({0, 0}, ui::Screen::main().bounds().size),
                                                  sharedAs<BusPage>());
    root->setBackgroundColor(ui::Color::white());
    setView(root);
}

void BusPage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    NewsBarPage::viewDidLoad();  // the news timer, paused

    locator_ = std::make_shared<MapLocationViewController>();
    // The locator's view goes in at index 0, so it lies behind every control added after it.
    view()->insertSubview(locator_->view(), 0);

    auto self = sharedAs<BusPage>();
    fieldBackground_ = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 300, 30});
    fieldBackground_->setTag(105);
    fieldBackground_->setImageNamed("input_bg.png");
    view()->addSubview(fieldBackground_);

    field_ = std::make_shared<ui::TextField>(ui::Rect{40, 10, 240, 30});
    field_->setTag(5);
    field_->setFont(ui::Font::system(16));
    field_->setBackgroundColor(ui::Color::clear());
    field_->setReturnKeyType(ui::ReturnKey::Done);
    field_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    view()->addSubview(field_);

    // The voice button (tag 120) sits left of the field at x = 10 and every other button at x =
    // 280. initWindow then moves the search button aside when the QR button shows.
    auto makeButton = [&](int tag, const std::string& image, void (BusPage::*action)(ui::Button&)) {
        auto b = std::make_shared<ui::Button>(ui::Rect{tag == 120 ? 10.0 : 280.0, 10, 30, 30});
        b->setTag(tag);
        b->setImage(image);
        b->addTarget(self, action, ui::ControlEvent::TouchUpInside);
        view()->addSubview(b);
        return b;
    };
    searchButton_ = makeButton(9, "search", &BusPage::btnSearch_Pressed);
    voiceButton_ = makeButton(120, "voice_btn.png", &BusPage::goVoice);
    qrButton_ = makeButton(10, "erweima.png", &BusPage::erweimaPressed);
    // Hidden here; initWindow shows it in every mode except 0.
    qrButton_->setHidden(true);

    const double H = ui::Screen::main().bounds().height();
    // The tab lists run from y = 114 to 64 points above the screen bottom. For example, on a
    // 568-point screen they are 390 high.
    lists_.buildFor(self, 60, ui::Rect{0, 114, 320, H - 178});

    // Runs last, because it reads qrButton_, searchButton_ and field_.
    initWindow();
}

void BusPage::initWindow() {
    // Clamping keeps the text tables from being read past their three entries; an unknown mode
    // looks like line search.
    const int mode = xianLuOrZhanDian_ >= 0 && xianLuOrZhanDian_ <= 2 ? xianLuOrZhanDian_ : 0;
    PublicMethod::setNavTitleBar(*this, kTitles[mode]);
    qrButton_->setHidden(mode == 0);
    auto f = searchButton_->frame();
    searchButton_->setFrame({kSearchX[mode], f.y(), f.width(), f.height()});
    field_->setPlaceholder(kPlaceholders[mode]);
    field_->setText(kStartTexts[mode]);
    // Line names are typed on the numbers-and-punctuation keyboard.
    field_->setKeyboardType(mode == 0 ? ui::KeyboardType::NumbersAndPunctuation : ui::KeyboardType::Default);
    hideKeyboard();
    // Each setup of the window starts on the favourites tab.
    showFavouriteList();
}

void BusPage::viewWillAppear(bool animated) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
    // observing_ keeps a single observer across repeated appearances. The observer listens only to
    // field_ and holds the page weakly. viewDidDisappear and viewDidClose remove it and clear the
    // flag.
    if (!observing_) {
        observing_ = true;
        std::weak_ptr<BusPage> weak = sharedAs<BusPage>();
        textObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
            ui::TextField::textDidChangeNotification, weak,
            [weak](const foundation::Notification&) {
                if (auto s = weak.lock()) s->textFieldChange();
            },
            field_.get());
    }
    hideKeyboard();
    // Only the visible tab reloads. It reads from the store because gongjiaobtn, for example,
    // saves history just before another page covers this one.
    if (!lists_.favourite->isHidden()) loadFavouriteData();
    if (!lists_.history->isHidden()) loadHistoryData();
    NewsBarPage::viewWillAppear(animated);  // the news bar, and its timer resumed
}

void BusPage::viewDidDisappear(bool animated) {
    if (observing_) {
        foundation::NotificationCenter::defaultCenter().removeObserver(textObserver_);
        observing_ = false;
    }
    // Suggestions that come back after the rider went on to another page are
    // no longer wanted.
    releaseFormRequest();
    NewsBarPage::viewDidDisappear(animated);
}

// Does the same cleanup as viewDidDisappear for a page that closes. The observing_ guard means the
// observer is removed at most once.
void BusPage::viewDidClose() {
    if (observing_) {
        foundation::NotificationCenter::defaultCenter().removeObserver(textObserver_);
        observing_ = false;
    }
    releaseFormRequest();
    NewsBarPage::viewDidClose();
}

void BusPage::releaseFormRequest() { suggestions_.cancelAll(); }

void BusPage::hideKeyboard() {
    if (field_) field_->resignFirstResponder();
}

// ---- Suggestions

void BusPage::textFieldChange() {
    // Vehicle mode offers no suggestions.
    if (xianLuOrZhanDian_ == 2) return;
    const std::string text = field_->text();
    // Empty text closes the list and, through removeAutoList, cancels any pending station request.
    if (text.empty()) {
        removeAutoList();
    } else if (xianLuOrZhanDian_ == 0) {
        shaiXuanBus(text);
    } else if (xianLuOrZhanDian_ == 1) {
        shaiXuanZhanDian(text);
    }
}

void BusPage::shaiXuanBus(const std::string& text) {
    std::weak_ptr<BusPage> weak = sharedAs<BusPage>();
    // A newly stored list is read on a reply reader first: the list shows once it is read,
    // for what the field holds then.
    auto matches = lines::storedRoutesMatching(text, [weak] {
        if (auto page = weak.lock()) page->textFieldChange();
    });
    // No value means the stored routes are still being read. The callback above then reruns the
    // matching once they are in.
    if (!matches) return;
    initAutoList(std::move(*matches), "Route", "RouteName");
}

void BusPage::shaiXuanZhanDian(const std::string& text) {
    // The typed name is one query value: escaped as such, so that "&", "="
    // or "?" in it cannot change the query.
    const std::string url =
        foundation::format("%@StationName=%@", PublicMethod::getGongJiaoListInfoByZhanDianName(), URLEncodedString(text));
    foundation::logURL(url);
    auto request = net::HttpRequest::make(url);
    request->setTimeout(kSuggestionTimeout);
    lines::makeStationRows(*request);
    std::weak_ptr<BusPage> weak = sharedAs<BusPage>();
    // Only the reply for the newest text can still be shown: the one before
    // goes, read or not.
    suggestions_.track(request, weak, &BusPage::zhaiDianRequestFinished, &BusPage::zhaiDianRequestFailed);
    // Asked while the rider types on: the page keeps answering meanwhile.
    request->startAsynchronous();
}

void BusPage::zhaiDianRequestFinished(net::HttpRequest& request) {
    lines::showStationRows(request, [this](Value::Array stations) {
        initAutoList(lines::SuggestionRecords(std::move(stations)), "Station", "StationName");
    });
}

// A failed request leaves the suggestion list as it was.
void BusPage::zhaiDianRequestFailed(net::HttpRequest&) {}

void BusPage::initAutoList(lines::SuggestionRecords list, const std::string& tag, const std::string& titleKey) {
    // Kept as a member so that makeSuggestionRow and gongjiaobtn index the same records the rows
    // were built from.
    aryAutoList_ = std::move(list);
    auto scroll = autoList();
    if (!scroll) {
        // Created zero high at y = 40; the frame below sets its real place and height.
        scroll = std::make_shared<ui::RowListView>(ui::Rect{10, 40, 300, 0}, kSuggestionRow);
        scroll->setTag(kSuggestionTag);
        scroll->setBackgroundColor(ui::Color::white());
        scroll->setClipsToBounds(true);
        view()->addSubview(scroll);
    } else {
        view()->bringSubviewToFront(scroll);
        scroll->setRows(0, {});  // the rows of the list before go at once
    }
    // No match shows one row that opens nothing (for display only).
    const std::size_t rowCount = aryAutoList_.empty() ? 1 : aryAutoList_.size();
    const double rows = double(rowCount);
    scroll->setContentSize({300, kSuggestionRow * rows});
    scroll->setContentOffset({0, 0});
    const double bottom = fieldBackground_->frame().y() + fieldBackground_->frame().height();
    // The list starts at the bottom of the field's background (10 + 30 = 40). Up to three rows
    // show at full height, for example two rows are 2 × kSuggestionRow high. More rows are capped
    // at kSuggestionMostHeight and scroll within the content size set above.
    scroll->setFrame({10, bottom, 300, rows <= 3 ? kSuggestionRow * rows : kSuggestionMostHeight});
    // A reply may list tens of thousands: only the rows near what the list
    // shows have buttons, made as the rider scrolls to them.
    std::weak_ptr<BusPage> weak = sharedAs<BusPage>();
    const bool station = tag == "Station";
    // The row maker holds the page weakly and returns no row once the page is gone.
    scroll->setRows(rowCount, [weak, station, titleKey](std::size_t i) -> std::shared_ptr<ui::View> {
        auto page = weak.lock();
        return page ? page->makeSuggestionRow(i, station, titleKey) : nullptr;
    });
}

std::shared_ptr<ui::View> BusPage::makeSuggestionRow(std::size_t i, bool station, const std::string& titleKey) {
    // The no-match row carries kNoLine as both ID and name.
    static const Value noMatch = Value::dictionary({{"RouteID", kNoLine}, {"RouteName", kNoLine}});
    // An index past the records yields no row. With no records, index 0 is the no-match row.
    if (!aryAutoList_.empty() && i >= aryAutoList_.size()) return nullptr;
    const Value& record = aryAutoList_.empty() ? noMatch : aryAutoList_[i];
    std::string title = idText(record[titleKey]);
    // A station without a memo has null there: nothing is appended.
    if (station) {
        const Value& memo = record["StationMemo"];
        // The memo is appended straight after the name, with no separator.
        if (memo.isText() || memo.isNumber()) title += idText(memo);
    }
    auto b = lines::suggestionButton(i, title);
    // gongjiaobtn finds the tapped record from the button's tag.
    b->addTarget(sharedAs<BusPage>(), &BusPage::gongjiaobtn, ui::ControlEvent::TouchUpInside);
    return b;
}

void BusPage::removeAutoList() {
    // A reply still on its way would bring back the list the rider closed.
    releaseFormRequest();
    if (auto scroll = autoList()) scroll->removeFromSuperview();
}

void BusPage::backgroundTapped() {
    removeAutoList();
    hideKeyboard();
}

void BusPage::gongjiaobtn(ui::Button& sender) {
    // With no records, the only row is the no-match row, and it opens nothing.
    if (aryAutoList_.empty()) return;
    const std::size_t index = std::size_t(sender.tag() - kFirstSuggestionTag);
    // A tag below kFirstSuggestionTag would wrap the unsigned index, so the tag is checked as
    // well. For example, tag kFirstSuggestionTag + 2 opens record 2.
    if (sender.tag() < kFirstSuggestionTag || index >= aryAutoList_.size()) return;
    const Value record = aryAutoList_[index];
    const std::string title = sender.currentTitle();
    std::shared_ptr<ui::ViewController> next;
    // Station history stores the ID, the name and the row title, which may include the memo. Other
    // modes save route history and skip a row titled kNoLine.
    if (xianLuOrZhanDian_ == 1) {
        const std::string stationID = idText(record["StationID"]);
        const std::string stationName = idText(record["StationName"]);
        PublicMethod::saveStationHistory(stationID, stationName, title);
        auto board = std::make_shared<EveryBusInZhanDianPage>();
        board->setTitle(stationName);
        board->setStationID(stationID);
        next = board;
    } else {
        if (title == kNoLine) return;
        const std::string routeID = idText(record["RouteID"]);
        PublicMethod::saveRouteHistory(routeID, title, "", "");
        auto line = std::make_shared<EachBusListPage>();
        line->setTitle(title);
        line->setRouteID(routeID);
        next = line;
    }
    if (auto nav = navigationController()) nav->pushViewController(next, true);
    removeAutoList();
    hideKeyboard();
    // The suggestions, keyboard and text are cleared, so the page is clean when the rider comes
    // back.
    field_->setText("");
}

// ---- Search

void BusPage::btnSearch_Pressed(ui::Button&) {
    // Trimming makes a field of spaces count as empty, so it gets the mode's prompt instead of a
    // search.
    const std::string text = foundation::trimWhitespace(field_->text());
    const int mode = xianLuOrZhanDian_ >= 0 && xianLuOrZhanDian_ <= 2 ? xianLuOrZhanDian_ : 0;
    if (text.empty()) {
        PublicMethod::setAlertInfo(kEmptyToasts[mode], *view());
        return;
    }
    hideKeyboard();
    std::shared_ptr<ui::ViewController> next;
    if (mode == 0) {
        auto line = std::make_shared<EachBusListPage>();
        line->setTitle(text);
        line->setRouteID(text);  // escaped by the line detail where it reaches its query
        next = line;
    } else if (mode == 1) {
        auto results = std::make_shared<EachBusByZhanDianPage>();
        results->setTitle("相关站点");
        results->setKeyword(text);
        next = results;
    } else {
        auto vehicle = std::make_shared<EachBusInfo>();
        vehicle->setTitle("车辆查询");
        vehicle->setIdString(text);
        // Of the three searches, only the vehicle search records history here.
        PublicMethod::saveBusHistory(text);
        next = vehicle;
    }
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

// ---- Tabs

std::vector<std::shared_ptr<ui::ViewController>> BusPage::visibleChildren() const { return lists_.children(); }

// Hidden tabs count too: both the visible and the full child lists are the same three tab
// controllers.
std::vector<std::shared_ptr<ui::ViewController>> BusPage::allChildren() const { return lists_.children(); }

void BusPage::showFavouriteList() {
    lists_.show(lines::ListTabs::Favourite);
    loadFavouriteData();
}

void BusPage::showHistoryList() {
    lists_.show(lines::ListTabs::History);
    loadHistoryData();
}

void BusPage::showAdvertiseList() { lists_.show(lines::ListTabs::Adverts); }

namespace {
// A stored value that is not an array reads as no records.
Value::Array itemsOf(const Value& list) { return list.isArray() ? list.arrayItems() : Value::Array{}; }
}  // namespace

void BusPage::loadFavouriteData() {
    // Favourites differ by mode: routes with their station, or stations. Vehicle mode keeps none,
    // so its tab stays empty.
    if (xianLuOrZhanDian_ == 0) {
        aryFavourite_ = itemsOf(PublicMethod::getFavouriteRouteStation());
    } else if (xianLuOrZhanDian_ == 1) {
        aryFavourite_ = itemsOf(PublicMethod::getFavouriteStation());
    } else {
        aryFavourite_.clear();
    }
    lists_.favourite->reloadData();
}

void BusPage::loadHistoryData() {
    if (xianLuOrZhanDian_ == 0) {
        aryHistory_ = itemsOf(PublicMethod::getRouteStationHistory());
    } else if (xianLuOrZhanDian_ == 1) {
        aryHistory_ = itemsOf(PublicMethod::getStationHistory());
    } else {
        aryHistory_ = itemsOf(PublicMethod::getBusHistory());
    }
    lists_.history->reloadData();
}

// ---- Voice and QR code

void BusPage::goVoice(ui::Button&) {
    // The dialog is kept in a member while it listens; it reports to onRecognitionEnded.
    recognizerViewController_ = std::make_shared<services::SpeechDialog>(
        lines::stationSpeechSettings(), std::static_pointer_cast<services::SpeechDialogDelegate>(sharedAs<BusPage>()));
    recognizerViewController_->startWithParams();
}

void BusPage::onRecognitionEnded(services::SpeechDialog& dialog, const Value& results) {
    // Tag 5 is the field. Without it, the results are dropped.
    if (!view()->viewWithTag(5)) return;
    // Suggestions still on their way belong to the text the field loses.
    suggestions_.cancelAll();
    field_->setText("");
    std::string text;
    // Input-method results are segments, each a list of candidate dictionaries. The first key of
    // each segment's first candidate is appended, so [[{"12":…}],[{"路":…}]] gives "12路". Other
    // results use their first element as the text.
    if (dialog.currentRecognitionProperty() == services::SpeechDialog::kInputMethodProperty) {
        for (const auto& segment : itemsOf(results)) {
            const Value& candidate = segment.isArray() && !segment.empty() ? segment[std::size_t(0)] : Value();
            if (candidate.isDictionary() && !candidate.empty()) text += candidate.keys().front();
        }
    } else if (results.isArray() && !results.empty()) {
        text = idText(results[std::size_t(0)]);
    }
    field_->setText(text);
    // Empty results start no search. Vehicle mode only fills the field.
    if (text.empty()) return;
    if (xianLuOrZhanDian_ == 1) {
        shaiXuanZhanDian(text);
    } else if (xianLuOrZhanDian_ == 0) {
        shaiXuanBus(text);
    }
}

void BusPage::erweimaPressed(ui::Button&) {
    PublicMethod::setObject(Value("1"), "fromIndex");
    scanner_ = std::make_shared<services::QRScannerViewController>(
        lines::stationScannerSettings(), std::static_pointer_cast<services::QRScannerDelegate>(sharedAs<BusPage>()));
    presentViewController(scanner_, true);
}

void BusPage::qrScannerDidRead(services::QRScannerViewController&, const std::string& text) {
    foundation::log("QR code: " + text);
    dismissViewController(true);
    scanner_.reset();
    const std::string stationID = lines::stationCodeOf(text);
    auto board = std::make_shared<EveryBusInZhanDianPage>();
    // The station page pushed from a scan gets no title, unlike the station pages opened from
    // rows.
    board->setStationID(stationID);
    if (auto nav = navigationController()) nav->pushViewController(board, true);
}

void BusPage::qrScannerDidCancel(services::QRScannerViewController&) {
    dismissViewController(true);
    scanner_.reset();
}

// ---- Text field

bool BusPage::textFieldShouldReturn(ui::TextField&) {
    // Return closes the suggestions and the keyboard without starting a search.
    removeAutoList();
    hideKeyboard();
    return true;
}

// ---- Tables

int BusPage::numberOfRows(ui::TableView& table, int) {
    // Any table other than the favourites list is taken as the history list.
    return int(&table == lists_.favourite.get() ? aryFavourite_.size() : aryHistory_.size());
}

std::string BusPage::rowText(const Value& record) const {
    // A line record shows route name, its "name" and station name, separated by spaces.
    if (xianLuOrZhanDian_ == 0) {
        return foundation::format("%@ %@ %@", idText(record["RouteName"]), idText(record["name"]),
                                  idText(record["StationName"]));
    }
    if (xianLuOrZhanDian_ == 1) return idText(record["name"]);
    return idText(record["idString"]);
}

std::shared_ptr<ui::TableViewCell> BusPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<BusShouCangCell>(table.dequeueReusableCell(BusShouCangCell::kReuseIdentifier));
    if (!cell) cell = BusShouCangCell::initWithStyle(ui::CellStyle::Default, BusShouCangCell::kReuseIdentifier);
    const auto& list = &table == lists_.favourite.get() ? aryFavourite_ : aryHistory_;
    if (ip.row >= 0 && std::size_t(ip.row) < list.size()) cell->setTitle(rowText(list[std::size_t(ip.row)]));
    return cell;
}

void BusPage::commitDelete(ui::TableView& table, ui::IndexPath ip) {
    const bool favourites = &table == lists_.favourite.get();
    auto& list = favourites ? aryFavourite_ : aryHistory_;
    if (ip.row < 0 || std::size_t(ip.row) >= list.size()) return;
    const Value record = list[std::size_t(ip.row)];
    // Each store operation returns the list after the delete. Assigning it first makes
    // numberOfRows already report one row fewer when deleteRows runs.
    if (favourites && xianLuOrZhanDian_ == 0) {
        list = itemsOf(PublicMethod::deleteFavouriteRouteStation(idText(record["RouteID"]), idText(record["SegmentID"]),
                                                                 idText(record["StationID"])));
    } else if (favourites && xianLuOrZhanDian_ == 1) {
        list = itemsOf(PublicMethod::deleteFavouriteStation(idText(record["StationID"])));
    } else if (favourites) {
        return;  // vehicle mode keeps no favourites
    } else if (xianLuOrZhanDian_ == 0) {
        list = itemsOf(PublicMethod::deleteRouteHistory(idText(record["RouteID"])));
    } else if (xianLuOrZhanDian_ == 1) {
        list = itemsOf(PublicMethod::deleteStationHistory(idText(record["StationID"])));
    } else {
        // The store has no operation for vehicle history: the entry with this
        // idString (unique in the list) is taken out here.
        Value::Array kept;
        const std::string id = idText(record["idString"]);
        // The removed flag takes out only the first entry with this idString.
        bool removed = false;
        for (const auto& entry : itemsOf(PublicMethod::getBusHistory())) {
            if (!removed && entry.isDictionary() && idText(entry["idString"]) == id) {
                removed = true;
                continue;
            }
            kept.push_back(entry);
        }
        // The kept list replaces the stored one under "BusHistory" and becomes the shown list.
        PublicMethod::setObject(Value(kept), "BusHistory");
        list = kept;
    }
    table.deleteRows({ip}, ui::RowAnimation::Fade);
}

void BusPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    const auto& list = &table == lists_.favourite.get() ? aryFavourite_ : aryHistory_;
    if (ip.row < 0 || std::size_t(ip.row) >= list.size()) return;
    openRecord(list[std::size_t(ip.row)]);
}

void BusPage::openRecord(const Value& record) {
    std::shared_ptr<ui::ViewController> next;
    // A line record reopens at its saved segment and station, not just the route.
    if (xianLuOrZhanDian_ == 0) {
        auto line = std::make_shared<EachBusListPage>();
        line->setTitle(idText(record["RouteName"]));
        line->setRouteID(idText(record["RouteID"]));
        line->setSegmentID(idText(record["SegmentID"]));
        line->setSegmentName(idText(record["SegmentName"]));
        line->setShowid(idText(record["StationID"]));
        line->setShowTitle(idText(record["StationName"]));
        next = line;
    } else if (xianLuOrZhanDian_ == 1) {
        auto board = std::make_shared<EveryBusInZhanDianPage>();
        board->setTitle(idText(record["StationName"]));
        board->setStationID(idText(record["StationID"]));
        next = board;
    } else {
        auto vehicle = std::make_shared<EachBusInfo>();
        vehicle->setTitle("车辆查询");
        vehicle->setIdString(idText(record["idString"]));
        next = vehicle;
    }
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}
