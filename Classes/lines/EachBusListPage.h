#pragma once

// The line detail: one bus line with its directions (one tab each), the
// shown direction's first and last shift and fare, and its stations in
// travel order, each a section whose header marks the buses that have just
// left it and stand at it. Opening a station fetches its forecasts and shows
// the station panel. The live counts are asked at once after loading and
// after each change of direction, then on every tick of a refresh thread of
// the rider's period, paused while the page is off screen and stopped for
// good when it closes. A failed request falls back to the line's stored reply.
//
// The opener sets the inputs below before the push (the arrival-reminder
// notification opens it at the notified station).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "lines/LiveCountRefresh.h"
#include "lines/QQSectionHeaderView.h"
#include "lines/SubCateViewController.h"
#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "shell/QQList.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class EachBusListPage : public BasePage,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public ui::FanOutMenuDelegate,
                        public ui::AlertViewDelegate,
                        public QQSectionHeaderViewDelegate,
                        public lookImageDelegate {
public:
    ~EachBusListPage() override;

    // ---- Inputs
    void setShowTitle(const std::string& v) { showTitle_ = v; }
    void setShowid(const std::string& v) { showid_ = v; }
    void setRouteID(const std::string& v) { routeID_ = v; }
    void setSegmentID(const std::string& v) { segmentID_ = v; }
    void setSegmentName(const std::string& v) { segmentName_ = v; }
    const std::string& showTitle() const { return showTitle_; }
    const std::string& showid() const { return showid_; }
    const std::string& routeID() const { return routeID_; }
    // The shown direction's SegmentID and SegmentName once a direction is chosen.
    const std::string& segmentID() const { return segmentID_; }
    const std::string& segmentName() const { return segmentName_; }

    // ---- State
    const std::string& routeName() const { return routeName_; }
    const foundation::Value& upInfoDict() const { return *upInfoDict_; }
    const foundation::Value& dowmInfoDict() const { return *dowmInfoDict_; }
    bool huanxing() const { return huanxing_; }
    const std::string& UP_down() const { return UP_down_; }
    const std::vector<std::shared_ptr<QQList>>& infoArray() const { return infoArray_; }
    const foundation::Value::Array& realTimeArray() const { return realTimeArray_; }
    std::shared_ptr<SubCateViewController> subVc() const { return subVc_; }
    std::shared_ptr<ui::TableView> tableView() const { return table_; }
    std::shared_ptr<ui::FanOutMenu> menu() const { return menu_; }
    std::shared_ptr<ui::Button> tab(int tag) const { return tag == 2 ? tab1_ : tab2_; }
    std::shared_ptr<ui::ImageView> indicator() const { return indicator_; }
    std::shared_ptr<ui::Label> shiftLabel() const { return shiftLabel_; }
    std::shared_ptr<ui::Label> fareLabel() const { return fareLabel_; }
    // The refresh thread, once started.
    std::shared_ptr<LiveCountRefresh> refresh() const { return refresh_; }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidClose() override;

    // ---- Line and counts
    // The line reply's models, made where the reply is read: the line's name,
    // its directions (at most two), and the sections of each direction's
    // stations, the station the page opens at already open.
    struct LineRows {
        // The reply was a list: a list without the line is the server's
        // answer that it does not know it.
        bool list = false;
        bool hasLine = false;
        std::string routeName;
        std::vector<std::shared_ptr<const foundation::Value>> segments;
        // The sections of segments[i]'s stations.
        std::vector<std::vector<std::shared_ptr<QQList>>> sections;
        // The direction showing the opener's station, and its position.
        std::optional<std::size_t> openSegment;
        int openStation = -1;
        // Whether a direction has a station: a line that can be shown.
        bool showsStations() const;
    };
    // showid: the station the page opens at ("" for none).
    static LineRows lineRows(foundation::Value reply, const std::string& showid);
    // The live counts of a direction of `stations` stations, made where the
    // reply is read: those the headers show, and their marks.
    struct CountRows {
        bool endOfService = false;
        bool any = false;  // the reply brought counts
        foundation::Value::Array shown;
        QQSectionHeaderView::MarksBySection marks;
    };
    static CountRows countRows(foundation::Value reply, std::size_t stations);

    void requestFinished(net::HttpRequest& request);
    // A line reply, read, and its body: what the line request's reply does
    // to the page (the handler above passes its models here).
    void takeLineReply(foundation::Value reply, std::string body);
    void takeLineRows(LineRows rows, std::string body);
    void requestFailed(net::HttpRequest& request);
    void setSelectedSegment();
    void tabBtnPressed(ui::Button& sender);
    void shishishuaxin();
    void requestRealTimeFinished(net::HttpRequest& request, const std::string& segmentID);
    // A live-count reply of the direction segmentID, read: what each tick's
    // reply does to the page (the handler above passes its models here).
    void takeRealTimeReply(foundation::Value reply, const std::string& segmentID);
    void takeRealTimeRows(CountRows rows, const std::string& segmentID);
    // The immediate refresh's models (none when it failed): the title, with
    // the end of the day's service, and the counts.
    void takeImmediateRefresh(CountRows rows, const std::string& segmentID);

    // ---- Panel and menu
    void subCateBtnAction(ui::Button& sender);
    void lookImageActionWithDic(const foundation::Value& forecast, const std::string& segmentID) override;
    void goSet();
    void goMap();
    void goZiXun();
    void goSchedule();
    void goShare();
    void saveFavourite(ui::FanOutMenu& menu, int index);
    void goAdvice();
    // The text that 文字分享 shares.
    std::string shareText() const;

    // ---- Table
    int numberOfSections(ui::TableView&) override;
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForHeader(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader(ui::TableView&, int section) override;
    void sectionHeaderViewSectionOpened(QQSectionHeaderView& header, int section) override;
    void sectionHeaderViewSectionClosed(QQSectionHeaderView& header, int section) override;

    void menuDidSelectItem(ui::FanOutMenu&, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

private:
    void buildScreen();
    // Steps shared by the line reply and the fall-back: name, directions (at
    // least one) and their sections, moved in.
    void takeLine(LineRows rows);
    // A reply that shows the line (or says the line is not known): shown,
    // stored, and its live counts asked.
    void takeShownLine(LineRows rows, std::string body);
    // The one-line forecast request of a station, synchronous; its forecasts
    // are kept in forecasts_ (made where the reply is read) and its body is
    // stored under "shebidanglangchenzi" (both emptied when it failed).
    void fetchForecasts(const std::string& stationID);
    // Live counts, when the reply brings any.
    void takeCounts(CountRows rows);
    // A live-count request of the shown direction makes its models where it is read.
    void makeCountRows(net::HttpRequest& request) const;
    // The models of the stored reply, handed to then on the main thread: a
    // big stored reply is read on a reply reader (then runs later, and not
    // at all once the page has gone).
    void withStoredLine(std::function<void(EachBusListPage&, LineRows)> then);
    // The failure path: the stored line, if it has one, with the network message.
    void showStoredLine();
    void showStoredLine(LineRows stored);
    // The line's models and the live counts, let go of (many on a reply reader).
    void letGoOfLine();
    void letGoOfCounts();
    void removeOverlay();
    // Scrolls the open station to the top of the list.
    void scrollToStation(int section);
    void releaseFormRequest();
    void releaseRealTimeRequest();

    std::string showTitle_, showid_, routeID_, segmentID_, segmentName_;
    std::string routeName_;
    // The two directions, read-only from the reply on: the section models
    // and the line map share their records instead of copying them.
    std::shared_ptr<const foundation::Value> upInfoDict_ =
        std::make_shared<const foundation::Value>(foundation::Value::dictionary());
    std::shared_ptr<const foundation::Value> dowmInfoDict_ =
        std::make_shared<const foundation::Value>(foundation::Value::dictionary());
    bool huanxing_ = false;
    std::string UP_down_;
    std::vector<std::shared_ptr<QQList>> infoArray_;
    // The sections of each direction, made with the line's models (the
    // shown direction's are infoArray_).
    std::vector<std::vector<std::shared_ptr<QQList>>> sectionsOf_;
    // The direction and position of the opener's station, when it has one.
    std::optional<std::pair<std::size_t, int>> openSegment_;
    foundation::Value::Array realTimeArray_;
    // The count marks of realTimeArray_, worked out once per set of counts.
    QQSectionHeaderView::MarksBySection countMarks_;
    std::shared_ptr<net::HttpRequest> lineRequest_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    // The immediate refresh of the live counts while it runs.
    std::shared_ptr<net::HttpRequest> realTimeRequest_;
    std::shared_ptr<SubCateViewController> subVc_;
    // The station of this page's newest panel (the panel buttons act on it).
    std::string panelStationName_, panelStationID_;
    // The forecasts of this page's last forecast request, none when it failed.
    std::shared_ptr<const SubCateViewController::Forecasts> forecasts_;
    std::shared_ptr<LiveCountRefresh> refresh_;
    bool closed_ = false;
    // This page as the delegate of its section headers.
    std::weak_ptr<QQSectionHeaderViewDelegate> headerDelegate_;

    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::Button> tab1_, tab2_;
    std::shared_ptr<ui::ImageView> indicator_;
    std::shared_ptr<ui::Label> shiftLabel_, fareLabel_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::FanOutMenu> menu_;
};
