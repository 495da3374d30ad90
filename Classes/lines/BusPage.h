#pragma once

// The bus query page: the rider looks up a line (mode 0), a station (1) or a
// vehicle (2). A search field with live suggestions (lines filtered from the
// stored all-routes text, stations asked of the server without holding up
// the typing), a search button, a voice button and, for stations and
// vehicles, a QR-code button; below them three tabs: the mode's favourites,
// its history and the local adverts. The news bar runs along the bottom; a
// hidden locator beneath the controls fixes the rider's position for the
// other pages.
//
// The opener sets the mode before the push; it never changes afterwards.

#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "lines/ListTabs.h"
#include "lines/MapLocationViewController.h"
#include "lines/RouteSuggestions.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "services/QRScannerViewController.h"
#include "services/SpeechDialog.h"
#include "shell/NewsBarPage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/RowListView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

class AdvertiseTableController;

class BusPage : public NewsBarPage,
                public ui::TableViewDataSource,
                public ui::TableViewDelegate,
                public ui::TextFieldDelegate,
                public services::SpeechDialogDelegate,
                public services::QRScannerDelegate {
public:
    static constexpr const char* kNoLine = "暂无此线路信息";
    static constexpr int kSuggestionTag = 101;
    static constexpr int kFirstSuggestionTag = lines::kFirstSuggestionTag;
    static constexpr double kSuggestionRow = lines::kSuggestionRowHeight;
    static constexpr double kSuggestionMostHeight = 160;
    static constexpr double kSuggestionTimeout = 60;

    ~BusPage() override;
    // Made and given its mode at once; nothing in the app opens it this way.
    static std::shared_ptr<BusPage> initWithStartPage(int mode);

    void setXianLuOrZhanDian(int value) { xianLuOrZhanDian_ = value; }
    int xianLuOrZhanDian() const { return xianLuOrZhanDian_; }

    // ---- State, for the tests and the program
    const lines::SuggestionRecords& aryAutoList() const { return aryAutoList_; }
    const foundation::Value::Array& aryFavourite() const { return aryFavourite_; }
    const foundation::Value::Array& aryHistory() const { return aryHistory_; }
    std::shared_ptr<ui::TextField> searchField() const { return field_; }
    std::shared_ptr<ui::TableView> tableViewFavourite() const { return lists_.favourite; }
    std::shared_ptr<ui::TableView> tableViewHistory() const { return lists_.history; }
    std::shared_ptr<ui::View> tableViewAdvertise() const { return lists_.advertView; }
    std::shared_ptr<AdvertiseTableController> advertiseTableController() const { return lists_.adverts; }
    std::shared_ptr<MapLocationViewController> locator() const { return locator_; }
    std::shared_ptr<services::SpeechDialog> recognizerViewController() const { return recognizerViewController_; }
    std::shared_ptr<services::QRScannerViewController> scanner() const { return scanner_; }
    // The suggestion list, while it exists. It holds buttons for the rows
    // near what it shows only (see ui::RowListView).
    std::shared_ptr<ui::RowListView> autoList() const;

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidClose() override;

    // ---- Suggestions
    void initWindow();
    void textFieldChange();
    void shaiXuanBus(const std::string& text);
    void shaiXuanZhanDian(const std::string& text);
    void zhaiDianRequestFinished(net::HttpRequest& request);
    void zhaiDianRequestFailed(net::HttpRequest& request);
    void initAutoList(lines::SuggestionRecords list, const std::string& tag, const std::string& titleKey);
    void removeAutoList();
    void gongjiaobtn(ui::Button& sender);
    // A tap on an empty part of the page.
    void backgroundTapped();

    // ---- Search, tabs, voice and QR code
    void btnSearch_Pressed(ui::Button& sender);
    void showFavouriteList();
    void showHistoryList();
    void showAdvertiseList();
    void loadFavouriteData();
    void loadHistoryData();
    void goVoice(ui::Button& sender);
    void erweimaPressed(ui::Button& sender);
    void onRecognitionEnded(services::SpeechDialog& dialog, const foundation::Value& results) override;
    void qrScannerDidRead(services::QRScannerViewController& scanner, const std::string& text) override;
    void qrScannerDidCancel(services::QRScannerViewController& scanner) override;

    // ---- Text field
    bool textFieldShouldReturn(ui::TextField& field) override;

    // ---- Tables
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 40; }
    bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
    void commitDelete(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    // The row text of a favourite or history record in this page's mode.
    std::string rowText(const foundation::Value& record) const;

protected:
    // The advert list appears, disappears and closes with the page.
    std::vector<std::shared_ptr<ui::ViewController>> visibleChildren() const override;
    std::vector<std::shared_ptr<ui::ViewController>> allChildren() const override;

private:
    void openRecord(const foundation::Value& record);
    // The button of suggestion row i, as the list shows it.
    std::shared_ptr<ui::View> makeSuggestionRow(std::size_t i, bool station, const std::string& titleKey);
    void hideKeyboard();
    void releaseFormRequest();

    int xianLuOrZhanDian_ = 0;
    lines::SuggestionRecords aryAutoList_;
    foundation::Value::Array aryFavourite_, aryHistory_;
    std::shared_ptr<MapLocationViewController> locator_;
    std::shared_ptr<ui::ImageView> fieldBackground_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<ui::Button> searchButton_, voiceButton_, qrButton_;
    lines::ListTabs lists_;
    // The station-suggestion requests: only the newest text's reply shows.
    net::ReplyOrder suggestions_;
    std::shared_ptr<services::SpeechDialog> recognizerViewController_;
    std::shared_ptr<services::QRScannerViewController> scanner_;
    foundation::NotificationCenter::Token textObserver_ = 0;
    bool observing_ = false;
};
