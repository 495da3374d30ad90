#pragma once

// The station board: every line that serves one station, one section per
// line (route name and terminal), and under the one open section that
// line's route panel with its next forecasts. While a section is open a
// refresh thread of the rider's period asks for the whole list again and
// reopens the section its request carried; the timer is paused while the
// board is covered, fires at once when it comes back and stops for good
// when the board closes. Opening a section starts a new thread and ends the
// previous one. A popup menu offers the station's notices, sharing, the
// station as a favourite and feedback.
//
// The opener sets the title (the station's name, may be left unset) and the
// StationID before the push.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "lines/DZTXDetailView.h"
#include "lines/DZZPSectionHeaderView.h"
#include "lines/SXView.h"
#include "lines/ThreadTimer.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/BasePage.h"
#include "shell/QQList.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"
#include "ui/TableView.h"

class EveryBusInZhanDianPage : public BasePage,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::FanOutMenuDelegate,
                               public ui::AlertViewDelegate,
                               public DZZPSectionHeaderViewDelegate,
                               public DZTXDetailViewDelegate,
                               public SXViewDelegate {
public:
    ~EveryBusInZhanDianPage() override;

    // ---- Input
    void setStationID(const std::string& v) { stationID_ = v; }
    const std::string& stationID() const { return stationID_; }

    // ---- State
    const std::string& stationName() const { return stationName_; }
    const foundation::Value& stationMemo() const { return stationMemo_; }
    const foundation::Value& dictStation() const { return dictStation_; }
    const std::vector<std::shared_ptr<QQList>>& infoArray() const { return infoArray_; }
    std::shared_ptr<ui::TableView> tableview() const { return table_; }
    std::shared_ptr<ui::FanOutMenu> menu() const { return menu_; }
    // The open section as the ticks read it ("" when none is open).
    std::string openSection() const;
    // The refresh thread's timer, once a section was opened.
    std::shared_ptr<ThreadTimer> timer() const { return timer_; }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidClose() override;

    // ---- Requests (main thread)
    void stationFinished(net::HttpRequest& request);
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

    // ---- Sections
    void sectionHeaderViewSectionOpened(DZZPSectionHeaderView& header, int section) override;
    void sectionHeaderViewSectionClosed(DZZPSectionHeaderView& header, int section) override;

    // ---- Route panel
    void daoZhanTiXing(const std::string& routeID, const std::string& routeName,
                       const std::string& stationID) override;
    void ChaKanXianLu(const std::string& routeID, const std::string& showTitle, const std::string& showid,
                      const std::string& title) override;
    // Asks for the list again; its reply reopens section.
    void shuaXin(const std::string& section) override;
    void showStationAlert(const std::string& routeID, const std::string& routeName, const std::string& stationID);
    void arriveAlertChanged() override {}

    // ---- Menu
    void goSet();
    void goZiXun();
    void goShare();
    void saveFavourite(ui::FanOutMenu& menu, int index);
    void goAdvice();
    // The text that 文字分享 shares.
    std::string shareText() const;
    void menuDidSelectItem(ui::FanOutMenu& menu, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

    // ---- Table
    int numberOfSections(ui::TableView&) override;
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForHeader(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader(ui::TableView&, int section) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

private:
    struct OpenSection;
    // A list reply as made where it is read: its sections, and its first
    // record's station name.
    struct Lines {
        std::vector<std::shared_ptr<QQList>> sections;
        std::string name;
    };
    void getStationInfo();
    // Shows the sections of a list reply (name: its first record's station name).
    void showLines(std::vector<std::shared_ptr<QQList>> sections, const std::string& name);
    // Starts an asynchronous list request carrying section ("" carries none).
    void startListRequest(const std::string& section);
    void refreshSectionThread();
    void setOpenSection(const std::string& section);
    void removeOverlay();
    // The whole list, asked synchronously for the open row; kept in
    // listReply_ (read) and stored under "shebidanglangchenzi2" (both emptied
    // when it failed).
    void fetchList();
    foundation::Value storedRecord(int section) const;

    std::string stationID_;
    std::string stationName_;
    // The records of this board's last synchronous list request, none when it failed.
    foundation::Value::Array listReply_;
    foundation::Value stationMemo_;
    foundation::Value dictStation_;
    std::vector<std::shared_ptr<QQList>> infoArray_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    // The station's request, and the list requests: a list reply shows only
    // while no later one has shown. Both cancelled when the board closes.
    net::ReplyOrder station_;
    net::ReplyOrder lists_{net::ReplyOrder::Older::Kept};
    std::shared_ptr<ThreadTimer> timer_;
    std::shared_ptr<OpenSection> open_;
    bool closed_ = false;

    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::FanOutMenu> menu_;
};
