#pragma once

// The trip page ("导乘"): the start and the end of a trip, each a TripPoint
// whose name stands in a text field. The rider fills an end from the
// located position ("我的位置"), the map, a favourite station, a station QR
// code, voice, the name suggestions under the field, or the search
// container that the query opens for a typed name. The query hands the two
// points to the plan list and keeps the trip in the route history; below the
// fields three tabs show the favourite plans, the route history and the
// local adverts. A hidden locator beneath the controls fixes the rider's
// position while the page lives; the news bar runs along the bottom.
//
// Typing into a field drops that end's point (the text no longer names it);
// texts the page sets itself keep it. The station suggestions are asked
// asynchronously, so that typing never waits for the server, and a reply
// shows only while its text is still the field's; the QR station request
// is synchronous on the main thread (5 s).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "lines/ListTabs.h"
#include "lines/RouteSuggestions.h"
#include "lines/MapLocationViewController.h"
#include "net/HttpRequest.h"
#include "services/QRScannerViewController.h"
#include "services/SpeechDialog.h"
#include "shell/NewsBarPage.h"
#include "trip/ChoosePointByListPage.h"
#include "trip/ChoosePointPage.h"
#include "trip/SearchResult.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/RowListView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

class AdvertiseTableController;

class RoadWayPage : public NewsBarPage,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate,
                    public ui::TextFieldDelegate,
                    public ui::ActionSheetDelegate,
                    public services::SpeechDialogDelegate,
                    public services::QRScannerDelegate,
                    public ChoosePointPageDelegate,
                    public ChoosePointByListPageDelegate,
                    public SearchResultDelegate {
public:
    static constexpr const char* kMyPlace = "我的位置";
    static constexpr int kStartField = 11;
    static constexpr int kEndField = 12;
    static constexpr int kStartLocator = 1000;
    static constexpr int kEndLocator = 1001;
    static constexpr int kStartVoice = 120;
    static constexpr int kEndVoice = 121;
    static constexpr int kStartStar = 777;
    static constexpr int kEndStar = 888;
    static constexpr int kSwap = 15;
    static constexpr int kQuery = 16;
    static constexpr int kSuggestionTag = 118;
    static constexpr int kFirstSuggestionTag = lines::kFirstSuggestionTag;
    static constexpr double kSuggestionRow = lines::kSuggestionRowHeight;
    static constexpr double kSuggestionTimeout = 60;

    ~RoadWayPage() override;

    // ---- State, for the tests and the program
    const foundation::Value& sartPointDict() const { return sartPointDict_; }
    const foundation::Value& stopPointDict() const { return stopPointDict_; }
    bool isStart() const { return isStart_; }
    unsigned textFieldTag() const { return textFieldTag_; }
    const foundation::Value::Array& autoArray() const { return autoArray_; }
    const foundation::Value::Array& aryHistory() const { return aryHistory_; }
    const foundation::Value::Array& aryFavorite() const { return aryFavorite_; }
    std::shared_ptr<ui::TextField> startField() const { return startField_; }
    std::shared_ptr<ui::TextField> endField() const { return endField_; }
    std::shared_ptr<ui::TableView> tableViewFavourite() const { return lists_.favourite; }
    std::shared_ptr<ui::TableView> tableViewHistory() const { return lists_.history; }
    std::shared_ptr<ui::View> tableViewAdvertise() const { return lists_.advertView; }
    std::shared_ptr<AdvertiseTableController> advertiseTableController() const { return lists_.adverts; }
    std::shared_ptr<MapLocationViewController> locator() const { return locator_; }
    std::shared_ptr<services::SpeechDialog> recognizerViewController() const { return recognizerViewController_; }
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }
    // The suggestion list, while it is shown. It holds buttons for the rows
    // near what it shows only (see ui::RowListView).
    std::shared_ptr<ui::RowListView> autoList() const;

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidClose() override;

    // ---- Points and fields
    // Empties that end's point, stores the six values as "%@" texts, takes
    // the keyboard from its field and shows the name there.
    void setStartStopPoint(bool isStart, const foundation::Value& hasPoint, const foundation::Value& stationID,
                           const foundation::Value& stationName, const foundation::Value& stationMemo,
                           const foundation::Value& longitude, const foundation::Value& latitude);
    // Shows that end's star (red for a favourite station, else grey) while
    // its point has a StationID, hides it otherwise.
    void checkIsFavouriteStation(bool isStart);
    // The locator buttons: the point-source sheet for that end.
    void ActionSheetbuttonPressed(ui::Button& sender);
    void actionSheet(ui::ActionSheet& sheet, int buttonIndex);
    void actionSheetDidDismiss(ui::ActionSheet& sheet, int index) override { actionSheet(sheet, index); }
    // Swap (15), query (16) and the stars (777, 888).
    void Button_Pressed(ui::Button& sender);
    // A rider's edit of a field's text.
    void textFieldChange(ui::TextField& field);
    void backgroundTapped();

    // ---- The query and the route history
    void query();
    void historyQuery(const foundation::Value& entry);

    // ---- Hand-backs of the picking pages
    void setPoiToField(const mapkit::MBAnnotation& marker) override;
    void setShouCangPoiToField(const foundation::Value& entry) override;
    void setPoiToField(const foundation::Value& station, std::uint64_t number) override;
    void setPoinOnMap(const MapPlace& place, std::uint64_t number) override;

    // ---- Tabs and lists
    void showFavouriteList();
    void showHistoryList();
    void showAdvertiseList();
    void loadFavouriteData();
    void loadHistoryData();

    // ---- Suggestions, voice and QR code
    void shaiXuanZhanDian(const std::string& text);
    void zhaiDianRequestFinished(net::HttpRequest& request);
    void zhaiDianRequestFailed(net::HttpRequest& request);
    // Lists records, which become the page's autoArray.
    void initAutoList(const foundation::Value::Array& records, const std::string& idKey, const std::string& titleKey);
    void removeAutoList();
    void gongjiaobtn(ui::Button& sender);
    void goVoice(ui::Button& sender);
    void onRecognitionEnded(services::SpeechDialog& dialog, const foundation::Value& results) override;
    void erweima();
    void qrScannerDidRead(services::QRScannerViewController& scanner, const std::string& text) override;
    void qrScannerDidCancel(services::QRScannerViewController& scanner) override;
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

    // ---- Text fields
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // ---- Tables
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 40; }
    bool canEditRow(ui::TableView& table, ui::IndexPath) override;
    void commitDelete(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

protected:
    // The advert list appears, disappears and closes with the page.
    std::vector<std::shared_ptr<ui::ViewController>> visibleChildren() const override;
    std::vector<std::shared_ptr<ui::ViewController>> allChildren() const override;

private:
    void addPointRow(double y, bool start);
    foundation::Value& pointOf(bool start) { return start ? sartPointDict_ : stopPointDict_; }
    std::shared_ptr<ui::TextField> fieldOf(bool start) const { return start ? startField_ : endField_; }
    // The field of tag 11 or 12; nothing for any other tag.
    std::shared_ptr<ui::TextField> fieldTagged(unsigned tag) const;
    // The field the suggestions hang under and fill: the one last edited or
    // dictated into, else the end field.
    std::shared_ptr<ui::TextField> suggestionAnchor() const;
    void fillFromRecord(bool start, const foundation::Value& record);
    // The button of suggestion row i, as the list shows it.
    std::shared_ptr<ui::View> makeSuggestionRow(std::size_t i, const std::string& titleKey);
    void toggleStar(bool start);
    void swap();
    void hideKeyboards();
    void openSearch(std::uint64_t number, const std::string& text);
    void releaseFormRequest();
    // The page's one request, in place of the one before, reporting to the
    // given operations; not started yet.
    void prepareRequest(const std::string& url, double timeout, void (RoadWayPage::*finished)(net::HttpRequest&),
                        void (RoadWayPage::*failed)(net::HttpRequest&));
    void stopObserving();
    void toast(const std::string& text);

    foundation::Value sartPointDict_ = foundation::Value::dictionary();
    foundation::Value stopPointDict_ = foundation::Value::dictionary();
    bool isStart_ = false;
    unsigned textFieldTag_ = 0;
    foundation::Value::Array autoArray_, aryHistory_, aryFavorite_;
    std::shared_ptr<MapLocationViewController> locator_;
    std::shared_ptr<ui::TextField> startField_, endField_;
    std::shared_ptr<ui::Button> startStar_, endStar_;
    lines::ListTabs lists_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    std::shared_ptr<services::SpeechDialog> recognizerViewController_;
    std::shared_ptr<services::QRScannerViewController> scanner_;
    foundation::NotificationCenter::Token startObserver_ = 0, endObserver_ = 0;
    bool observing_ = false;
};
